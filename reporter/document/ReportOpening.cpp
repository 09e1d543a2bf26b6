/*
 * Decides which format a report document uses and loads that format's text, falling back to the
 * default format of the study's modality when the document has none, and looks up a study's device
 * name by its key.
 */
#include "reporter/document/ReportOpening.h"

#include "database/DbConnection.h"
#include "reporter/document/CReporterDoc.h"
#include "reporter/format/FormatSource.h"

namespace tolmar::reporter {

FormatLoad LoadDocumentFormat(CReporterDoc& document, const FormatSource& source,
                              db::DbConnection* db) {
  FormatLoad load;
  load.cachePath = source.CachePath();
  int32_t id = document.FormatId();
  if (id <= 0 && db) {
    QString error;
    int32_t modalityDefault = 0;
    if (DefaultFormatId(*db, document.GetColumn(ReportColumn::kModality), modalityDefault, &error)) {
      id = modalityDefault;
    } else {
      load.detail = error;
    }
  }
  load.formatId = id;
  const FormatSource::Result result = source.Load(id);
  if (result.outcome != FormatSource::Outcome::Found) {
    // A database error found above is kept in preference to the source's own detail.
    if (load.detail.isEmpty()) load.detail = result.detail;
    return load;
  }
  document.SetFormat(id, result.record.text);
  load.outcome = FormatLoad::Outcome::Loaded;
  return load;
}

QString StudyDeviceName(db::DbConnection* db, int32_t deviceId) {
  // Device 0, no connection, a failed query and no matching row all give an empty name.
  if (!db || deviceId == 0) return {};
  QVariant name;
  bool found = false;
  if (!db->SelectValue(QStringLiteral("SELECT F_DEV_NAME FROM T_DEVICE WHERE F_DEV_ID=?"), {deviceId}, name,
                       &found) ||
      !found) {
    return {};
  }
  return name.toString().trimmed();
}

}  // namespace tolmar::reporter
