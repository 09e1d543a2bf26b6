/*
 * Reads an archive entry's detail fields from its device's configured columns, changes single
 * fields in the entry's study record, and writes the changed ones back to the database. EditDetail
 * records each changed column in the entry, and SavePatientDetails turns only those edited columns
 * into UPDATE statements inside one transaction.
 */
#include "archive/browser/PatientDetails.h"

#include "archive/browser/ArchiveNode.h"
#include "database/DbConnection.h"
#include "database/StudyColumns.h"

namespace tolmar::archive {
namespace {

constexpr int kPatientKey = 1;
constexpr int kStudyKey = 20;

// Keys and counts are not details the user edits.
bool IsEditable(const db::StudyColumn& column) {
  // Integer columns are never editable, whatever their id.
  return column.columnId != kPatientKey && column.columnId != kStudyKey && column.columnId != 2 &&
         column.columnId != 21 && !column.isInteger;
}

}  // namespace

std::vector<DetailField> ReadDetailFields(db::DbConnection& db, const ArchiveNode& entry) {
  std::vector<DetailField> fields;
  const ArchiveNode* device = entry.DeviceNode();
  std::vector<ListColumn> columns;
  // A missing device node or a failed column read gives an empty list rather than an error.
  if (!device || !ReadDatabaseColumns(db, device->ObjectId(), device->infoMode,
                                      ColumnFlag::kQueryItem, columns)) {
    return fields;
  }
  for (const ListColumn& column : columns) {
    fields.push_back({column.propertyId, column.title + u':', entry.Property(column.propertyId)});
  }
  return fields;
}

bool EditDetail(ArchiveNode& entry, int columnId, const QString& value) {
  db::STUDY_RECORD* record = entry.StudyRecord();
  const db::StudyColumn* column = db::FindStudyColumn(columnId);
  if (!record || !column || !IsEditable(*column) || !entry.Has(Capability::kEditDetails))
    return false;
  // An unchanged value succeeds without marking the column, so it is not written back on save.
  if (entry.Property(columnId) == value) return true;
  record->SetColumn(columnId, value.toUtf8().toStdString());
  entry.MarkEdited(columnId);
  return true;
}

bool SavePatientDetails(db::DbConnection& db, const ArchiveNode& entry, QString& error) {
  const db::STUDY_RECORD* record = entry.StudyRecord();
  if (!record) {
    error = QStringLiteral("the entry has no patient details");
    return false;
  }
  QStringList patientSets, studySets;
  QVariantList patientValues, studyValues;
  // Only the columns that were edited: a list row holds some columns only.
  for (int columnId : entry.editedColumns) {
    const db::StudyColumn* found = db::FindStudyColumn(columnId);
    if (!found || !IsEditable(*found)) continue;
    const db::StudyColumn& column = *found;
    // A patient row holds no study columns.
    if (entry.Level() == NodeLevel::Patient && !column.fromPatient) continue;
    const QString value = QString::fromUtf8(record->GetColumn(column.columnId));
    if (column.fromPatient) {
      // Column names go into the SQL text, and every value is bound to a "?" in the same order.
      patientSets << QStringLiteral("%1=?").arg(QLatin1String(column.name));
      patientValues << value;
    } else {
      studySets << QStringLiteral("%1=?").arg(QLatin1String(column.name));
      studyValues << value;
    }
  }
  if (!db.BeginTransaction()) {
    error = db.LastError();
    return false;
  }
  bool ok = true;
  if (!patientSets.isEmpty()) {
    // The patient key is appended last so that it binds to the WHERE clause's "?". With two edited
    // patient columns the statement reads "SET a=?,b=? WHERE F_PAT_ID=?" with three values.
    ok = db.ExecuteSQL(
        QStringLiteral("UPDATE T_PATIENT SET %1 WHERE F_PAT_ID=?").arg(patientSets.join(u',')),
        patientValues << record->GetInteger(kPatientKey));
  }
  // Study columns are written only for a study entry, and only after the patient update succeeded.
  if (ok && !studySets.isEmpty() && entry.Level() == NodeLevel::Study) {
    ok = db.ExecuteSQL(
        QStringLiteral("UPDATE T_STUDY SET %1 WHERE F_STU_ID=?").arg(studySets.join(u',')),
        studyValues << record->GetInteger(kStudyKey));
  }
  if (!ok) {
    error = db.LastError();
    // Either both updates take effect or neither does.
    db.RollbackTransaction();
    return false;
  }
  if (!db.CommitTransaction()) {
    error = db.LastError();
    return false;
  }
  return true;
}

}  // namespace tolmar::archive
