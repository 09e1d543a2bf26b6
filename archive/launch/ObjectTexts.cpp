/*
 * Builds the object texts that the launch commands pass to other programs, and the parts of a
 * device query command. Each purpose first checks the entry's capability and yields an empty text
 * without it. Several texts are built by simple concatenation, so entries lacking the capability
 * drop out silently. Copy texts list the entry's own number and identifier and then the keys of
 * its study, series, image or report ancestors. Delete and view texts carry a single identity
 * chosen by AddIdentity.
 */
#include "archive/launch/ObjectTexts.h"

#include "archive/browser/ArchiveNode.h"
#include "archive/browser/InformationMode.h"
#include "suite/ObjectText.h"

namespace tolmar::archive {
namespace {

using suite::ObjectKey::kContext;
using suite::ObjectKey::kLevel;
using suite::ObjectKey::kObjectId;
using suite::ObjectKey::kObjectUid;

// An ancestor's own key and value, when its level has one.
bool AncestorKey(const ArchiveNode& ancestor, bool byUid, QString& key, QString& value) {
  using namespace suite::ObjectKey;
  // Only study, series, image and report ancestors contribute a key. Devices and other levels are
  // skipped.
  switch (ancestor.Level()) {
    case NodeLevel::Study:
      key = byUid ? kStudyUid : kStudyId;
      break;
    case NodeLevel::Series:
      key = byUid ? kSeriesUid : kSeriesId;
      break;
    case NodeLevel::Image:
      key = byUid ? kImageUid : kImageId;
      break;
    case NodeLevel::Report:
      key = byUid ? kReportUid : kReportId;
      break;
    default:
      return false;
  }
  value = byUid ? ancestor.ObjectUid() : QString::number(ancestor.ObjectId());
  // With identifiers, an ancestor that has no identifier adds nothing. With numbers,
  // QString::number never gives an empty text, so even number 0 is added as "0".
  return !value.isEmpty();
}

// OBJECT_ID by number, or OBJECT_UID for entries that go by identifier or
// have no number.
void AddIdentity(suite::ObjectTextBuilder& text, const ArchiveNode& entry) {
  // A number of 0 forces the identifier even on a local device. If that identifier is empty too,
  // an empty OBJECT_UID is written.
  if (IdentifiesByUid(entry) || entry.ObjectId() == 0) {
    text.Add(kObjectUid, entry.ObjectUid());
  } else {
    text.Add(kObjectId, static_cast<long>(entry.ObjectId()));
  }
}

}  // namespace

bool IdentifiesByUid(const ArchiveNode& entry) {
  const ArchiveNode* device = entry.DeviceNode();
  // An entry counts as identified by identifier only when it sits under a remote device and
  // actually has an identifier. Otherwise the number is used.
  return device && device->Device()->IsRemote() && !entry.ObjectUid().isEmpty();
}

QString EntryObjectText(const ArchiveNode& entry, ObjectPurpose purpose) {
  suite::ObjectTextBuilder text;
  switch (purpose) {
    case ObjectPurpose::Copy: {
      if (!entry.Has(Capability::kCopy)) return {};
      text.BeginObject();
      if (!entry.Has(Capability::kTextWithoutLevel)) text.Add(kLevel, entry.LevelName());
      text.Add(kObjectId, static_cast<long>(entry.ObjectId()));
      text.Add(kObjectUid, entry.ObjectUid());
      const bool byUid = IdentifiesByUid(entry);
      // The walk goes from the nearest parent up to the root. The ancestor keys therefore appear
      // nearest first, for example series before study for an image.
      for (const ArchiveNode* up = entry.Parent(); up; up = up->Parent()) {
        QString key, value;
        if (AncestorKey(*up, byUid, key, value)) text.Add(key, value);
      }
      // CONTEXT is always the entry's own name, added last.
      text.Add(kContext, entry.Name());
      break;
    }
    case ObjectPurpose::Delete:
      if (!entry.Has(Capability::kDelete)) return {};
      AddIdentity(text, entry);
      break;
    case ObjectPurpose::View:
      if (!entry.Has(Capability::kView)) return {};
      // View texts start with an empty item before the identity.
      text.AddEmptyItem();
      AddIdentity(text, entry);
      break;
  }
  return text.Text();
}

QString EntriesObjectText(const std::vector<ArchiveNode*>& entries, ObjectPurpose purpose) {
  QString text;
  for (const ArchiveNode* entry : entries) text += EntryObjectText(*entry, purpose);
  return text;
}

QString SelectionObjectText(const ArchiveNode& node, ObjectPurpose purpose) {
  if (node.Level() != NodeLevel::Device) return EntryObjectText(node, purpose);
  QString text;
  for (const auto& child : node.Children()) {
    // Only the device's direct children are examined, and only those marked selected. Deeper
    // selected nodes add nothing.
    if (child->selected) text += EntryObjectText(*child, purpose);
  }
  return text;
}

QString DeviceQueryCommandText(const ArchiveNode& device) {
  suite::ObjectTextBuilder text;
  text.Add(kObjectId, static_cast<long>(device.ObjectId()));
  text.Add(kContext, device.Name());
  // The device form of the condition is appended as it stands, right after CONTEXT.
  QString command = text.Text() + device.condition.deviceForm;
  const QString sql = device.condition.sql.Text();
  // The SQL part is added only when the condition has non-blank text. A blank or whitespace-only
  // condition leaves the command without the separator.
  if (!sql.trimmed().isEmpty()) command += QStringLiteral(";~;") + suite::ObjectKey::kSql + sql;
  return command;
}

QString DeviceQueryLevel(const ArchiveNode& device) {
  switch (device.infoMode) {
    case InfoMode::kEnhancedStudy:
      return suite::ObjectLevel::kStudy;
    case InfoMode::kEnhancedReport:
      return suite::ObjectLevel::kReport;
    default:
      // Every information mode other than the enhanced study and enhanced report modes lists
      // patients.
      return suite::ObjectLevel::kPatient;
  }
}

}  // namespace tolmar::archive
