#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "reporter/format/FormatTemplateFile.h"

namespace tolmar::db {
class DbConnection;
}

namespace tolmar::reporter {

// The format dialog's work on T_RPT_FORMAT: the formats of a modality, adding,
// updating and deleting one, and "REPTEMPL.DB" brought up to date after every
// change. Names are cut to 50 bytes of the code page on a character boundary.
// A format whose parentheses do not balance is not stored (every report using
// it would fail to open), nor is a format deleted while a stored report uses it.
class FormatCatalog {
 public:
  enum class Outcome {
    Done,
    Unchanged,     // "更新" with the name and text as stored
    Unbalanced,    // the text's parentheses do not balance (at line, column)
    InUse,         // a stored report uses the format
    NotFound,
    DatabaseError,
  };
  struct Result {
    Outcome outcome = Outcome::DatabaseError;
    int32_t id = 0;
    int line = 0;  // where an unbalanced text stops
    int column = 0;
    QString error;
    bool Ok() const { return outcome == Outcome::Done || outcome == Outcome::Unchanged; }
  };

  // `cachePath` is "REPTEMPL.DB" of the program folder; empty leaves it alone.
  FormatCatalog(db::DbConnection& db, QString cachePath) : m_db(db), m_cachePath(std::move(cachePath)) {}

  bool List(int32_t modalityId, std::vector<FormatRecord>& out, QString* error = nullptr);
  Result Add(int32_t modalityId, const QString& name, const QString& text);
  Result Update(int32_t id, const QString& name, const QString& text);
  Result Remove(int32_t id);

 private:
  Result Finish(Result result);
  static Result CheckText(const QString& text);

  db::DbConnection& m_db;
  QString m_cachePath;
};

}  // namespace tolmar::reporter
