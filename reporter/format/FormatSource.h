#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "reporter/format/FormatTemplateFile.h"

namespace tolmar::db {
class DbConnection;
}

namespace tolmar::reporter {

// T_RPT_FORMAT: the formats of the installation.
bool ReadFormatRecord(db::DbConnection& db, int32_t id, FormatRecord& out, bool& found,
                      QString* error = nullptr);
bool ReadAllFormats(db::DbConnection& db, std::vector<FormatRecord>& out, QString* error = nullptr);
// The format a report of a study without one starts with: the first format
// (lowest id) of the first of the study's modalities that has one, else the
// first format filed for any modality (0). 0 when there is none.
bool DefaultFormatId(db::DbConnection& db, const QString& studyModality, int32_t& id,
                     QString* error = nullptr);
// Writes every T_RPT_FORMAT row into "REPTEMPL.DB" at path.
bool ExportFormatCache(db::DbConnection& db, const QString& path, QString* error = nullptr);

// Where the report writer takes a format from: the database when it can be
// reached (and "REPTEMPL.DB" in the program folder is brought up to date
// with it), else "REPTEMPL.DB" alone.
class FormatSource {
 public:
  using DatabaseProvider = std::function<db::DbConnection*()>;

  enum class Outcome {
    Found,
    NotFound,  // message 156: neither the database nor the file has it
  };
  struct Result {
    Outcome outcome = Outcome::NotFound;
    FormatRecord record;
    QString cachePath;  // the full path message 156 names
    QString detail;     // why it was not found, for logs and tools
  };

  FormatSource(QString programFolder, DatabaseProvider database);
  Result Load(int32_t id) const;
  QString CachePath() const;

 private:
  QString m_programFolder;
  DatabaseProvider m_database;
};

}  // namespace tolmar::reporter
