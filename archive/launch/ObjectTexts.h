#pragma once

#include <QString>
#include <vector>

namespace tolmar::archive {

class ArchiveNode;

// What an object text is for; each asks for its own capability of the entry.
enum class ObjectPurpose {
  Copy,    // kind 257: "|*|", LEVEL, OBJECT_ID, OBJECT_UID, the ancestors' keys, CONTEXT
  Delete,  // kind 3: OBJECT_ID (or OBJECT_UID when the entry has no number)
  View,    // kind 11: an empty first item, then OBJECT_ID or OBJECT_UID
};

// Entries of a DICOM node go by unique identifier (the numbers are this
// database's own); all others by number.
bool IdentifiesByUid(const ArchiveNode& entry);

// The entry's own text for the purpose; empty when it lacks the capability.
QString EntryObjectText(const ArchiveNode& entry, ObjectPurpose purpose);
// The texts of several entries joined in order.
QString EntriesObjectText(const std::vector<ArchiveNode*>& entries, ObjectPurpose purpose);
// A device: the texts of its selected children; any other node: its own.
QString SelectionObjectText(const ArchiveNode& node, ObjectPurpose purpose);

// The device's part of a query-device command: its object text, the device
// form of its condition, then ";~;SQL=" and the SQL condition when there is one.
QString DeviceQueryCommandText(const ArchiveNode& device);
// The level the device lists ("PATIENT", "STUDY" or "REPORT").
QString DeviceQueryLevel(const ArchiveNode& device);

}  // namespace tolmar::archive
