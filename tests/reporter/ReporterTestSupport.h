#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>

#include "database/DbConnection.h"
#include "database/StudyRecord.h"
#include "MissingOracle.h"

namespace tolmar::reporter::test {

// The data source "TolmarPacs" on a SQLite file of this test process, with the
// suite's schema. unixODBC keeps what it read of odbc.ini, so there is one per
// process; each test empties what it fills.
class ReporterTestDatabase {
 public:
  static ReporterTestDatabase& Instance();

  // Null (the reason in Reason()) when the driver or the schema is missing.
  db::DbConnection* Db() { return m_ready ? &m_db : nullptr; }
  const QString& Reason() const { return m_reason; }
  QString Folder() const { return m_folder.path(); }

  // Empties the patients, studies, reports, formats and counters.
  bool Empty();
  // Files a patient and a study of the modality; answers the study key.
  int32_t AddStudy(const QString& patientName, const QString& modality, const QString& requestKey);
  // The study as the archive manager hands it over (its row of V_STUDY).
  db::STUDY_RECORD StudyRecord(int32_t studyKey);

 private:
  ReporterTestDatabase();

  QTemporaryDir m_folder;
  db::DbConnection m_db;
  bool m_ready = false;
  QString m_reason;
  int32_t m_nextKey = 1000;
};

// An outside program the tests take expected values from (python3, sox).
// Missing, it skips the test, unless CI is set: then the test fails.
#define TOLMAR_REQUIRE_ORACLE(program)                                                  \
  do {                                                                                  \
    if (!::tolmar::reporter::test::HasProgram(program)) {                               \
      if (qEnvironmentVariableIsSet("CI")) FAIL() << "oracle " << program << " missing"; \
      TOLMAR_ORACLE_MISSING() << "oracle " << program << " missing";                               \
    }                                                                                   \
  } while (false)

bool HasProgram(const char* program);
// Runs the program to its end; its standard output (empty when it failed to
// run or exited with an error, which `error` then names).
QString RunProgram(const QString& program, const QStringList& arguments, QString* error = nullptr);

// The child process of the concurrency test: stores `count` new reports of
// the study on the data source and prints each key on its own line.
int StoreReportsChild(const char* dsn, int studyKey, int count);

}  // namespace tolmar::reporter::test
