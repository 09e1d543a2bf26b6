/*
 * Wraps one named Qt ODBC connection. Open registers a QODBC connection under this object's name,
 * opens it, and records the database name and a dialect chosen from the DBMS name; Close rolls
 * back any open transaction, then closes and unregisters the connection. ExecuteSQL, Select and
 * SelectValue prepare dialect-translated text, bind parameters by position and keep the driver's
 * message on failure. The transaction methods share one real transaction through a depth counter,
 * and an inner rollback marks it so that the outermost commit rolls back instead.
 */
#include "database/DbConnection.h"

#include <sql.h>
#include <sqlext.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>

namespace tolmar::db {
namespace {

// Shared by every instance; fetch_add gives each object a distinct suffix even across threads,
// e.g. the first object is "tolmar-db-0" and the second "tolmar-db-1".
std::atomic<int> g_connectionCounter{0};

QString ErrorText(const QSqlError& error) {
  QString text = error.text().trimmed();
  return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

// Asks the ODBC driver directly through the raw connection handle. It answers an empty string when
// the handle is not a void*, is null, or the call fails.
QString GetInfoText(const QSqlDatabase& db, SQLUSMALLINT infoType) {
  QVariant handle = db.driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "void*") != 0) return {};
  auto hdbc = *static_cast<SQLHDBC*>(handle.data());
  if (!hdbc) return {};
  SQLWCHAR buffer[1024] = {};
  SQLSMALLINT length = 0;
  // sizeof buffer is a byte count (2048), which is what SQLGetInfoW expects; length also comes
  // back in bytes.
  const SQLRETURN rc = SQLGetInfoW(hdbc, infoType, buffer, sizeof buffer, &length);
  if (!SQL_SUCCEEDED(rc)) return {};
  static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));
  // Bytes are halved to characters and capped at 1023, because the reported length can exceed the
  // buffer when the value was truncated, e.g. 3000 bytes gives 1500, which is capped to 1023.
  const qsizetype chars = std::min<qsizetype>(length / 2, 1023);
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), chars);
}

}  // namespace

DbConnection::DbConnection()
    : m_name(QStringLiteral("tolmar-db-%1").arg(g_connectionCounter.fetch_add(1))) {}

// Destruction goes through Close, so an open transaction is rolled back.
DbConnection::~DbConnection() { Close(); }

// Passing false only looks the connection up and does not try to open it; a name that is not
// registered gives an invalid database.
QSqlDatabase DbConnection::Database() const { return QSqlDatabase::database(m_name, false); }

bool DbConnection::IsOpen() const {
  return QSqlDatabase::contains(m_name) && Database().isOpen();
}

bool DbConnection::Open(const QString& connect) {
  // Reopening first drops any earlier connection, rolling back its open transaction.
  Close();
  QString text = connect.trimmed();
  // The prefix is optional and matched without case, e.g. "odbc;DSN=X" becomes "DSN=X".
  if (text.startsWith(QStringLiteral("ODBC;"), Qt::CaseInsensitive)) text = text.mid(5);
  // The Qt ODBC driver puts "DSN=" before anything that names no driver or server.
  QString driverText = text;
  // "DSN=TolmarPacs" becomes "TolmarPacs", which the driver takes as a data source name.
  // "DRIVER=..." text passes unchanged, and "DSN=" alone leaves nothing and is refused.
  if (driverText.startsWith(QStringLiteral("DSN="), Qt::CaseInsensitive)) driverText = driverText.mid(4);
  if (driverText.isEmpty()) {
    m_lastError = QStringLiteral("no data source named in \"%1\"").arg(connect);
    return false;
  }
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
    if (!db.isValid()) {
      m_lastError = QStringLiteral("the Qt ODBC driver (QODBC) is not available");
      QSqlDatabase::removeDatabase(m_name);
      return false;
    }
    db.setDatabaseName(driverText);
    if (!db.open()) {
      m_lastError = ErrorText(db.lastError());
      // The local handle is dropped before removeDatabase, so no copy of that connection is still
      // held when it is removed.
      db = QSqlDatabase();
      QSqlDatabase::removeDatabase(m_name);
      return false;
    }
    // The stored text always carries the "ODBC;" prefix, whether or not the caller wrote it.
    m_connect = QStringLiteral("ODBC;") + text;
    m_databaseName = GetInfoText(db, SQL_DATABASE_NAME);
    // If the info call fails, the dialect is chosen from an empty DBMS name.
    m_dialect = SqlDialect::FromDbmsName(GetInfoText(db, SQL_DBMS_NAME));
  }
  // Only the depth is reset here; the failure flag is reset when the next outermost transaction
  // begins.
  m_transactionDepth = 0;
  m_lastError.clear();
  return true;
}

void DbConnection::Close() {
  if (!QSqlDatabase::contains(m_name)) return;
  {
    // This copy leaves scope before removeDatabase on the last line.
    QSqlDatabase db = Database();
    // A single ROLLBACK ends the one real transaction, whatever the nesting depth.
    if (m_transactionDepth > 0 && db.isOpen()) {
      QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(m_name);
  m_transactionDepth = 0;
}

QString DbConnection::GetDatabaseName() const { return m_databaseName; }

// Judged only by a path separator in the driver's database name; an empty name counts as a server
// source.
bool DbConnection::IsFileDataSource() const {
  return m_databaseName.contains(u'/') || m_databaseName.contains(u'\\');
}

bool DbConnection::ExecuteSQL(const QString& sql, const QVariantList& params, int* rowsAffected) {
  if (!IsOpen()) {
    m_lastError = QStringLiteral("the connection is not open");
    return false;
  }
  QSqlQuery query(Database());
  if (!query.prepare(m_dialect.Translate(sql))) {
    m_lastError = ErrorText(query.lastError());
    return false;
  }
  for (const QVariant& value : params) query.addBindValue(value);
  if (!query.exec()) {
    m_lastError = ErrorText(query.lastError());
    return false;
  }
  // Qt answers -1 when the driver cannot tell how many rows changed.
  if (rowsAffected) *rowsAffected = query.numRowsAffected();
  return true;
}

bool DbConnection::Select(const QString& sql, const QVariantList& params,
                          std::vector<SqlRow>& rows) {
  if (!IsOpen()) {
    m_lastError = QStringLiteral("the connection is not open");
    return false;
  }
  QSqlQuery query(Database());
  query.setForwardOnly(true);
  if (!query.prepare(m_dialect.Translate(sql))) {
    m_lastError = ErrorText(query.lastError());
    return false;
  }
  for (const QVariant& value : params) query.addBindValue(value);
  if (!query.exec()) {
    m_lastError = ErrorText(query.lastError());
    return false;
  }
  // Rows are appended, never cleared, so a fetch error can leave some rows already added.
  while (query.next()) {
    const int count = query.record().count();
    SqlRow row;
    row.reserve(count);
    for (int i = 0; i < count; ++i) row.append(query.value(i));
    rows.push_back(std::move(row));
  }
  // Errors that occur while fetching show up only after the loop.
  if (query.lastError().isValid()) {
    m_lastError = ErrorText(query.lastError());
    return false;
  }
  return true;
}

bool DbConnection::SelectValue(const QString& sql, const QVariantList& params, QVariant& value,
                               bool* found) {
  std::vector<SqlRow> rows;
  if (!Select(sql, params, rows)) return false;
  // With no row, found is false and value is left unchanged.
  if (found) *found = !rows.empty() && !rows.front().isEmpty();
  if (!rows.empty() && !rows.front().isEmpty()) value = rows.front().front();
  return true;
}

bool DbConnection::BeginTransaction() {
  // A nested begin only counts up; it sends no statement and does not check that the connection is
  // open.
  if (m_transactionDepth > 0) {
    ++m_transactionDepth;
    return true;
  }
  if (!IsOpen()) {
    m_lastError = QStringLiteral("the connection is not open");
    return false;
  }
  QSqlQuery query(Database());
  if (!query.exec(m_dialect.BeginWriteTransaction())) {
    m_lastError = ErrorText(query.lastError());
    return false;
  }
  m_transactionDepth = 1;
  m_transactionFailed = false;
  return true;
}

bool DbConnection::CommitTransaction() {
  // An unmatched commit answers false without setting an error.
  if (m_transactionDepth == 0) return false;
  if (--m_transactionDepth > 0) return true;
  QSqlQuery query(Database());
  const QString statement =
      m_transactionFailed ? QStringLiteral("ROLLBACK") : QStringLiteral("COMMIT");
  if (!query.exec(statement)) {
    m_lastError = ErrorText(query.lastError());
    // Depth is already zero, so a failed COMMIT is followed by a ROLLBACK so that no transaction
    // stays open.
    QSqlQuery(Database()).exec(QStringLiteral("ROLLBACK"));
    return false;
  }
  // When an inner rollback marked the transaction, it was rolled back here and the call answers
  // false while leaving LastError unchanged.
  return !m_transactionFailed;
}

bool DbConnection::RollbackTransaction() {
  if (m_transactionDepth == 0) return false;
  // For example, at depth 2 a rollback leaves depth 1 and sets the mark; the final commit then
  // brings depth to 0 and sends ROLLBACK.
  if (--m_transactionDepth > 0) {
    // An inner failure spoils the whole transaction; the outermost end rolls back.
    m_transactionFailed = true;
    return true;
  }
  QSqlQuery query(Database());
  const bool ok = query.exec(QStringLiteral("ROLLBACK"));
  if (!ok) m_lastError = ErrorText(query.lastError());
  return ok;
}

}  // namespace tolmar::db
