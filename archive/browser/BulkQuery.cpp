/*
 * Runs a read-only query and hands each result row to a callback through the BulkRow interface.
 * When the connection exposes an ODBC handle, RunBlocks prepares and binds the statement itself
 * and fetches blocks of kRowsPerFetch rows into column-wise buffers that a BlockRow reads in
 * place. Without a handle, or when a text does not fit its buffer, the query runs through
 * DbConnection::Select and a VariantRow wraps each row. The caller's onRestart runs before that
 * second pass, because rows from earlier blocks were already delivered.
 */
#include "archive/browser/BulkQuery.h"

#include <sql.h>
#include <sqlext.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <memory>

#include "database/DbConnection.h"

namespace tolmar::archive {
namespace {

// Rows per driver call: enough to make the calls few, few enough that each
// column's buffer stays below the allocator's mmap threshold and is reused
// from one query to the next instead of being faulted in afresh.
constexpr SQLULEN kRowsPerFetch = 100;

// The ODBC connection handle under the Qt connection. It is null when the driver gives no handle,
// or a handle of another type, and the query then takes the plain path.
SQLHDBC ConnectionHandle(db::DbConnection& db) {
  QSqlDatabase database = db.Database();
  if (!database.isValid() || !database.driver()) return nullptr;
  QVariant handle = database.driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "void*") != 0) return nullptr;
  return *static_cast<SQLHDBC*>(handle.data());
}

// Message of the handle's first diagnostic record. The buffer holds 1023 characters plus a
// terminator, and the reported length is capped to that, since a longer message reports its full
// length.
QString Diagnostic(SQLSMALLINT type, SQLHANDLE handle) {
  SQLWCHAR state[6] = {};
  SQLWCHAR message[1024] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, 1, state, &native, message, 1023, &length))) {
    return QStringLiteral("the ODBC driver gave no reason");
  }
  static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(message),
                            std::min<qsizetype>(length, 1023));
}

// Frees the statement handle when the unique_ptr goes, on every return path of RunBlocks.
struct StatementDeleter {
  void operator()(void* statement) const { SQLFreeHandle(SQL_HANDLE_STMT, statement); }
};
using StatementHandle = std::unique_ptr<void, StatementDeleter>;

// Bytes one text value may take in a block: UTF-8 takes at most four bytes a
// character, UTF-16 two units; one more for the terminator the driver writes.
size_t TextStride(const BulkColumn& column, bool utf8) {
  // Example: maxChars 256 gives 1025 bytes for UTF-8 and 514 bytes for UTF-16.
  const auto chars = static_cast<size_t>(column.maxChars);
  return utf8 ? chars * 4 + 1 : (chars + 1) * sizeof(char16_t);
}

// Column-wise buffers of one block of rows.
class BlockRow : public BulkRow {
 public:
  // Reads the block's buffers in place, keeping references to them; SetRow picks the row within
  // the current block.
  BlockRow(const std::vector<BulkColumn>& columns, const std::vector<std::unique_ptr<char[]>>& buffers,
           const std::vector<std::vector<SQLLEN>>& indicators, bool utf8)
      : m_columns(columns), m_buffers(buffers), m_indicators(indicators), m_utf8(utf8) {}

  void SetRow(SQLULEN row) { m_row = row; }

  bool IsNull(int column) const override {
    return m_indicators[static_cast<size_t>(column)][m_row] == SQL_NULL_DATA;
  }
  QString Text(int column) const override {
    const auto c = static_cast<size_t>(column);
    const SQLLEN indicator = m_indicators[c][m_row];
    // In UTF-16 mode the indicator counts bytes, so halving it gives the code units.
    if (indicator == SQL_NULL_DATA) return {};
    // Integer columns come back as decimal text.
    if (m_columns[c].kind == BulkColumn::Kind::Integer) return QString::number(Integer(column));
    if (m_utf8) return QString::fromUtf8(Bytes(c), static_cast<qsizetype>(indicator));
    const auto* text = reinterpret_cast<const char16_t*>(Bytes(c));
    return QString::fromUtf16(text, static_cast<qsizetype>(indicator) / 2);
  }
  std::string Utf8(int column) const override {
    const auto c = static_cast<size_t>(column);
    const SQLLEN indicator = m_indicators[c][m_row];
    if (indicator == SQL_NULL_DATA) return {};
    if (m_columns[c].kind == BulkColumn::Kind::Integer) return std::to_string(Integer(column));
    if (m_utf8) return std::string(Bytes(c), static_cast<size_t>(indicator));
    const auto* text = reinterpret_cast<const char16_t*>(Bytes(c));
    const QByteArray bytes = QStringView(text, static_cast<qsizetype>(indicator) / 2).toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
  }
  qint64 Integer(int column) const override {
    const auto c = static_cast<size_t>(column);
    if (m_indicators[c][m_row] == SQL_NULL_DATA) return 0;
    // A text column is trimmed and parsed; NULL or non-numeric text gives 0.
    if (m_columns[c].kind == BulkColumn::Kind::Text) return Text(column).trimmed().toLongLong();
    // Integer buffers hold one SQLBIGINT per row of the block.
    return reinterpret_cast<const SQLBIGINT*>(m_buffers[c].get())[m_row];
  }

 private:
  const char* Bytes(size_t c) const {
    // Text buffers hold one TextStride-wide slot per row.
    return m_buffers[c].get() + TextStride(m_columns[c], m_utf8) * m_row;
  }

  const std::vector<BulkColumn>& m_columns;
  const std::vector<std::unique_ptr<char[]>>& m_buffers;
  const std::vector<std::vector<SQLLEN>>& m_indicators;
  bool m_utf8;
  SQLULEN m_row = 0;
};

// A row read the plain way.
class VariantRow : public BulkRow {
 public:
  // Keeps a reference to the row; here each one lives only for a single onRow call.
  explicit VariantRow(const db::SqlRow& row) : m_row(row) {}
  bool IsNull(int column) const override { return m_row.value(column).isNull(); }
  QString Text(int column) const override { return m_row.value(column).toString(); }
  std::string Utf8(int column) const override { return Text(column).toUtf8().toStdString(); }
  qint64 Integer(int column) const override { return m_row.value(column).toLongLong(); }

 private:
  const db::SqlRow& m_row;
};

// Truncated means a text did not fit its buffer, and the query must be read again the plain way.
enum class BulkOutcome { Done, Failed, Truncated };

BulkOutcome RunBlocks(SQLHDBC connection, bool utf8, const QString& sql, const QVariantList& params,
                      const std::vector<BulkColumn>& columns,
                      const std::function<void(const BulkRow&)>& onRow, QString& error) {
  SQLHSTMT raw = nullptr;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &raw))) {
    error = Diagnostic(SQL_HANDLE_DBC, connection);
    return BulkOutcome::Failed;
  }
  StatementHandle statement(raw);
  const auto fail = [&] {
    error = Diagnostic(SQL_HANDLE_STMT, raw);
    return BulkOutcome::Failed;
  };

  // Kept in text until SQLPrepareW returns.
  const std::u16string text = sql.toStdU16String();
  if (!SQL_SUCCEEDED(SQLPrepareW(
          raw, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.c_str())), SQL_NTS))) {
    return fail();
  }
  // Parameters stay alive until the statement has run.
  std::vector<std::u16string> texts(static_cast<size_t>(params.size()));
  // The vectors are sized once, up front, so the addresses bound below never move before
  // SQLExecute.
  std::vector<SQLBIGINT> numbers(static_cast<size_t>(params.size()));
  std::vector<SQLLEN> lengths(static_cast<size_t>(params.size()));
  for (qsizetype i = 0; i < params.size(); ++i) {
    const auto p = static_cast<size_t>(i);
    const QVariant& value = params[i];
    SQLRETURN rc;
    const int type = value.typeId();
    // Integer-typed values bind as 64-bit integers; everything else binds as UTF-16 text.
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
        type == QMetaType::Long) {
      numbers[p] = value.toLongLong();
      lengths[p] = 0;
      rc = SQLBindParameter(raw, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_SBIGINT,
                            SQL_BIGINT, 0, 0, &numbers[p], 0, &lengths[p]);
    } else {
      texts[p] = value.toString().toStdU16String();
      lengths[p] = static_cast<SQLLEN>(texts[p].size() * sizeof(char16_t));
      // The column size is at least 1, so an empty string still binds with a positive size.
      const SQLULEN size = std::max<SQLULEN>(1, texts[p].size());
      rc = SQLBindParameter(raw, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR,
                            SQL_WVARCHAR, size, 0, texts[p].data(), lengths[p], &lengths[p]);
    }
    if (!SQL_SUCCEEDED(rc)) return fail();
  }
  if (!SQL_SUCCEEDED(SQLExecute(raw))) return fail();

  SQLSMALLINT resultColumns = 0;
  if (!SQL_SUCCEEDED(SQLNumResultCols(raw, &resultColumns))) return fail();
  // The caller's columns must match the select list one for one; a mismatch fails instead of
  // falling back.
  if (resultColumns != static_cast<SQLSMALLINT>(columns.size())) {
    error = QStringLiteral("the query gives %1 columns, %2 were expected")
                .arg(resultColumns)
                .arg(columns.size());
    return BulkOutcome::Failed;
  }

  SQLULEN fetched = 0;
  std::vector<SQLUSMALLINT> status(kRowsPerFetch);
  // Column-wise binding of up to kRowsPerFetch rows per SQLFetch; the driver writes the fetched
  // count into fetched and each row's status into status.
  if (!SQL_SUCCEEDED(SQLSetStmtAttr(raw, SQL_ATTR_ROW_BIND_TYPE,
                                    reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0)) ||
      !SQL_SUCCEEDED(SQLSetStmtAttr(raw, SQL_ATTR_ROW_ARRAY_SIZE,
                                    reinterpret_cast<SQLPOINTER>(kRowsPerFetch), 0)) ||
      !SQL_SUCCEEDED(SQLSetStmtAttr(raw, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0)) ||
      !SQL_SUCCEEDED(SQLSetStmtAttr(raw, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0))) {
    return fail();
  }
  std::vector<std::unique_ptr<char[]>> buffers(columns.size());
  std::vector<std::vector<SQLLEN>> indicators(columns.size());
  for (size_t c = 0; c < columns.size(); ++c) {
    // One length indicator per row, for each column.
    indicators[c].assign(kRowsPerFetch, 0);
    SQLRETURN rc;
    if (columns[c].kind == BulkColumn::Kind::Integer) {
      buffers[c].reset(new char[kRowsPerFetch * sizeof(SQLBIGINT)]);
      rc = SQLBindCol(raw, static_cast<SQLUSMALLINT>(c + 1), SQL_C_SBIGINT, buffers[c].get(), 0,
                      indicators[c].data());
    } else {
      const size_t stride = TextStride(columns[c], utf8);
      buffers[c].reset(new char[kRowsPerFetch * stride]);
      rc = SQLBindCol(raw, static_cast<SQLUSMALLINT>(c + 1), utf8 ? SQL_C_CHAR : SQL_C_WCHAR,
                      buffers[c].get(), static_cast<SQLLEN>(stride), indicators[c].data());
    }
    if (!SQL_SUCCEEDED(rc)) return fail();
  }

  // One BlockRow over all the buffers, moved from row to row within each block.
  BlockRow row(columns, buffers, indicators, utf8);
  for (;;) {
    const SQLRETURN rc = SQLFetch(raw);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) return fail();
    // A value longer than its buffer (or one whose length the driver cannot
    // tell) is read again the plain way; check the whole block first.
    for (SQLULEN r = 0; r < fetched; ++r) {
      for (size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].kind != BulkColumn::Kind::Text) continue;
        const SQLLEN indicator = indicators[c][r];
        // A UTF-16 slot holds maxChars units, or 2 * maxChars bytes; with maxChars 256, any
        // indicator above 512, or an unknown length, ends the block read.
        if (indicator == SQL_NO_TOTAL || indicator > static_cast<SQLLEN>(columns[c].maxChars) * 2) {
          return BulkOutcome::Truncated;
        }
      }
    }
    for (SQLULEN r = 0; r < fetched; ++r) {
      // Rows the driver marks as failed or absent are skipped.
      if (status[r] == SQL_ROW_ERROR || status[r] == SQL_ROW_NOROW) continue;
      row.SetRow(r);
      onRow(row);
    }
  }
  return BulkOutcome::Done;
}

}  // namespace

bool RunBulkQuery(db::DbConnection& db, const QString& sql, const QVariantList& params,
                  const std::vector<BulkColumn>& columns,
                  const std::function<void(const BulkRow&)>& onRow,
                  const std::function<void()>& onRestart, QString& error) {
  // A closed connection fails before either path is tried.
  if (!db.IsOpen()) {
    error = QStringLiteral("the connection is not open");
    return false;
  }
  // The block path runs the dialect's translation of the SQL.
  const QString translated = db.Dialect().Translate(sql);
  if (SQLHDBC connection = ConnectionHandle(db)) {
    // The SQLite driver keeps texts as UTF-8 and hands them over as they are;
    // other drivers convert to the client's code page unless asked for UTF-16.
    const bool utf8 = db.Dialect().Engine() == db::SqlEngine::Sqlite;
    const BulkOutcome outcome =
        RunBlocks(connection, utf8, translated, params, columns, onRow, error);
    // Failed ends the call with the driver's message; only Truncated falls through to the plain
    // read.
    if (outcome == BulkOutcome::Done) return true;
    if (outcome == BulkOutcome::Failed) return false;
    // Lets the caller drop rows from earlier blocks before the plain pass delivers every row
    // again.
    if (onRestart) onRestart();
  }
  // Reached with no ODBC handle or after a truncation. All rows are read into memory first, then
  // handed over one by one.
  std::vector<db::SqlRow> rows;
  if (!db.Select(sql, params, rows)) {
    error = db.LastError();
    return false;
  }
  for (const auto& values : rows) onRow(VariantRow(values));
  return true;
}

}  // namespace tolmar::archive
