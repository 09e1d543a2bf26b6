#pragma once

#include <QString>
#include <vector>

#include "archive/browser/ColumnLayout.h"

namespace tolmar::db {
class DbConnection;
}

namespace tolmar::archive {

class ArchiveNode;

// The patient-information window's fields: the device's configured columns
// with bit 0x1000, each labelled with its title and ":".
struct DetailField {
  int columnId = 0;
  QString label;
  QString value;
};

std::vector<DetailField> ReadDetailFields(db::DbConnection& db, const ArchiveNode& entry);

// Changes one field of an entry's record and marks the entry edited.
bool EditDetail(ArchiveNode& entry, int columnId, const QString& value);

// Writes an edited patient or study entry back: the patient's columns to
// T_PATIENT, the study's to T_STUDY, every value bound. False with the
// database's reason.
bool SavePatientDetails(db::DbConnection& db, const ArchiveNode& entry, QString& error);

}  // namespace tolmar::archive
