#pragma once

#include <QString>
#include <QVariantList>
#include <functional>
#include <string>
#include <vector>

namespace tolmar::db {
class DbConnection;
}

namespace tolmar::archive {

// How a result column is fetched.
struct BulkColumn {
  enum class Kind { Text, Integer };
  Kind kind = Kind::Text;
  int maxChars = 256;  // texts longer than this make the query fall back to row reading
};

// One fetched row: texts as UTF-16 views valid during the callback.
class BulkRow {
 public:
  virtual ~BulkRow() = default;
  virtual bool IsNull(int column) const = 0;
  virtual QString Text(int column) const = 0;
  // The text as UTF-8 bytes, converted once (study records keep UTF-8).
  virtual std::string Utf8(int column) const = 0;
  virtual qint64 Integer(int column) const = 0;
};

// Runs a query on a connection and reads its rows through ODBC block cursors:
// a few hundred rows per driver call instead of one call per value, which is
// what makes a list of ten thousand studies quick. The statement is written the
// programs' way (the connection's dialect translates it); values are bound.
// When a text is longer than its column allows, onRestart is called and the
// query runs again through plain row reading, delivering every row anew, so
// nothing is ever cut. False with the driver's message.
bool RunBulkQuery(db::DbConnection& db, const QString& sql, const QVariantList& params,
                  const std::vector<BulkColumn>& columns,
                  const std::function<void(const BulkRow&)>& onRow,
                  const std::function<void()>& onRestart, QString& error);

}  // namespace tolmar::archive
