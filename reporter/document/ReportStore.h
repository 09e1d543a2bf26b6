#pragma once

#include <QString>
#include <cstdint>

#include "database/ReportRecord.h"
#include "database/StudyRecord.h"

namespace tolmar::db {
class DbConnection;
}

namespace tolmar::reporter {

class CReporterDoc;
class PictureFiles;

struct StoreResult {
  enum class Outcome {
    Stored,
    NoStudy,        // a report without a study would read as a template body
    DatabaseError,  // nothing was written; the report stays as it is in memory
  };
  Outcome outcome = Outcome::DatabaseError;
  QString error;
  int32_t reportId = 0;
  bool Stored() const { return outcome == Outcome::Stored; }
};

// Stores the document's report record in T_REPORT in one transaction: a new
// report (key 0) gets a key from T_UNIQUE_ID through CTableReport::PutRecord
// and becomes a new row, an existing one is updated in place; the study's
// copy of the report identifier follows. On success the document takes the
// key and is no longer modified, and the picture files the report no longer
// names (and that this process made) are deleted. On failure nothing changes.
// The caller has moved the page's values into the document (update hint 1).
StoreResult StoreReport(db::DbConnection& db, CReporterDoc& document, PictureFiles* pictures);

// A study row and its newest report (zero-filled, keyed to the study, when it
// has none). False when the study does not exist or the database fails.
struct StudyReport {
  db::STUDY_RECORD study;
  db::REPORT_RECORD report;
  bool hasReport = false;
};
bool ReadStudyReport(db::DbConnection& db, int32_t studyKey, StudyReport& out, QString* error);

}  // namespace tolmar::reporter
