/*
 * Implements the snapshot recordset. Open uses the connection it was given or makes its own, then
 * Requery builds a SELECT from the columns the subclass's DoFieldExchange describes, the table
 * name, the filter and the sort, and copies every row into m_rows. Moving changes m_current and
 * loads that row into the members through a Load exchange. AddNew and Edit set an edit mode that
 * Update uses up to write an INSERT or an UPDATE found by KeyColumns, and Delete removes the keyed
 * row from the database and from the snapshot. Each failing step stores its reason through Fail
 * and returns false, and LastError reports it.
 */
#include "database/CQVRecordset.h"

namespace tolmar::db {

// Close releases a connection the recordset opened itself, so destroying the recordset does not
// keep it open; a borrowed connection is left alone.
CQVRecordset::~CQVRecordset() { Close(); }

bool CQVRecordset::Fail(const QString& reason) {
  m_lastError = reason;
  return false;
}

std::vector<ColumnDef> CQVRecordset::Columns() {
  CFieldExchange fx(CFieldExchange::Operation::Describe);
  DoFieldExchange(fx);
  return fx.Columns();
}

QString CQVRecordset::TableName() const {
  QString text = GetDefaultSQL().trimmed();
  // "[V_STUDY]" gives "V_STUDY". Text with a space, such as a whole SELECT statement, gives an
  // empty name, which SelectStatement wraps as a subquery and CanUpdate refuses.
  if (text.startsWith(u'[') && text.endsWith(u']')) return text.mid(1, text.size() - 2);
  if (text.contains(u' ')) return {};
  return text;
}

QStringList CQVRecordset::KeyColumns() {
  const auto columns = Columns();
  // The default key is the first bound column alone; with no columns there is no key.
  return columns.empty() ? QStringList() : QStringList{columns.front().name};
}

void CQVRecordset::ResetMembers() {
  CFieldExchange fx(CFieldExchange::Operation::Reset);
  DoFieldExchange(fx);
}

// For columns A and B of table T, filter "A=?" and sort "B", this gives SELECT A,B FROM T WHERE
// A=? ORDER BY B, with names quoted by SqlDialect::QuoteIdentifier. The filter goes in as written;
// its "?" marks are bound from m_filterParams by Requery.
QString CQVRecordset::SelectStatement() {
  QStringList names;
  for (const auto& column : Columns()) names << SqlDialect::QuoteIdentifier(column.name);
  const QString table = TableName();
  QString sql;
  if (table.isEmpty()) {
    // A whole statement given as the default SQL: filter and sort apply to its rows.
    sql = QStringLiteral("SELECT %1 FROM (%2) AS q").arg(names.join(u','), GetDefaultSQL());
  } else {
    sql = QStringLiteral("SELECT %1 FROM %2").arg(names.join(u','), SqlDialect::QuoteIdentifier(table));
  }
  if (!m_strFilter.trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + m_strFilter;
  if (!m_strSort.trimmed().isEmpty()) sql += QStringLiteral(" ORDER BY ") + m_strSort;
  return sql;
}

bool CQVRecordset::Open() {
  // A second Open is refused rather than reopening, so the caller must Close first.
  if (m_open) return Fail(QStringLiteral("the recordset is already open"));
  if (!m_pDatabase) {
    // On failure the connection is dropped before returning, so m_pDatabase stays null and the
    // next Open tries again.
    m_ownConnection = std::make_unique<DbConnection>();
    if (!m_ownConnection->Open(GetDefaultConnect())) {
      const QString reason = m_ownConnection->LastError();
      m_ownConnection.reset();
      return Fail(reason);
    }
    m_pDatabase = m_ownConnection.get();
  }
  // m_open must be set before Requery, which refuses a closed recordset. If Requery fails, Close
  // undoes the open and drops any connection the recordset made, and the stored reason is
  // returned.
  m_open = true;
  if (!Requery()) {
    const QString reason = m_lastError;
    Close();
    return Fail(reason);
  }
  return true;
}

// m_pDatabase is cleared only for a connection the recordset made, so a borrowed one is kept for
// the next Open.
void CQVRecordset::Close() {
  m_open = false;
  m_rows.clear();
  m_current = 0;
  m_editMode = EditMode::None;
  if (m_ownConnection) {
    m_ownConnection.reset();
    m_pDatabase = nullptr;
  }
}

bool CQVRecordset::Requery() {
  if (!m_open) return Fail(QStringLiteral("the recordset is not open"));
  std::vector<QVariantList> rows;
  // The snapshot is replaced only after the select succeeds; on failure the old rows, position and
  // edit mode stay.
  if (!m_pDatabase->Select(SelectStatement(), m_filterParams, rows)) return Fail(m_pDatabase->LastError());
  m_rows = std::move(rows);
  // Requery rewinds to the first row and drops any pending AddNew or Edit.
  m_current = 0;
  m_editMode = EditMode::None;
  LoadCurrent();
  return true;
}

void CQVRecordset::LoadCurrent() {
  // Past the last row the members keep the values last loaded; IsEOF tells the caller.
  if (m_current >= m_rows.size()) return;
  CFieldExchange fx(CFieldExchange::Operation::Load, &m_rows[m_current]);
  DoFieldExchange(fx);
}

void CQVRecordset::MoveNext() {
  // m_current stops at one past the last row, which is where IsEOF becomes true.
  if (IsEOF()) return;
  ++m_current;
  LoadCurrent();
}

void CQVRecordset::MoveFirst() {
  m_current = 0;
  LoadCurrent();
}

QVariantList CQVRecordset::StoreMembers() {
  std::vector<bool> nulls;
  if (m_editMode == EditMode::AddNew) {
    // For AddNew every column is reported null to the Store exchange, with m_nFields flags, or 256
    // when m_nFields is not set; for Edit the flags come from the current snapshot row.
    nulls.assign(static_cast<size_t>(m_nFields > 0 ? m_nFields : 256), true);
  } else if (m_current < m_rows.size()) {
    for (const QVariant& value : m_rows[m_current]) nulls.push_back(value.isNull());
  }
  CFieldExchange fx(CFieldExchange::Operation::Store);
  fx.SetNullColumns(&nulls);
  DoFieldExchange(fx);
  return fx.StoredValues();
}

// Keys {F_DEV_ID, F_TAB_ID} over columns F_DEV_ID, F_TAB_ID, F_COL_ID and row (1, 2, 3) give (1,
// 2). A key name that is not among the columns adds no value.
QVariantList CQVRecordset::KeyValues(const QVariantList& row) {
  const auto columns = Columns();
  QVariantList values;
  for (const QString& key : KeyColumns()) {
    for (size_t i = 0; i < columns.size(); ++i) {
      if (columns[i].name == key && static_cast<qsizetype>(i) < row.size()) {
        values.append(row[static_cast<qsizetype>(i)]);
      }
    }
  }
  return values;
}

bool CQVRecordset::CanUpdate() const {
  // Views (V_...) and whole statements are read-only, whatever the engine would allow.
  const QString table = TableName();
  // "V_STUDY" gives false and "T_PATIENT" gives true.
  return !table.isEmpty() && !table.startsWith(QStringLiteral("V_"));
}

bool CQVRecordset::AddNew() {
  if (!m_open) return Fail(QStringLiteral("the recordset is not open"));
  if (!CanUpdate()) return Fail(QStringLiteral("the recordset cannot be updated"));
  // The members are reset before the mode changes, so the new row starts from reset values and not
  // from the current row.
  ResetMembers();
  m_editMode = EditMode::AddNew;
  return true;
}

bool CQVRecordset::Edit() {
  // Edit needs a current row, because Update takes that row's key values from the snapshot.
  if (IsEOF()) return Fail(QStringLiteral("there is no current row to edit"));
  if (!CanUpdate()) return Fail(QStringLiteral("the recordset cannot be updated"));
  m_editMode = EditMode::Edit;
  return true;
}

bool CQVRecordset::Update() {
  if (m_editMode == EditMode::None) return Fail(QStringLiteral("Update without AddNew or Edit"));
  const auto columns = Columns();
  QStringList names;
  for (const auto& column : columns) names << SqlDialect::QuoteIdentifier(column.name);
  const QVariantList values = StoreMembers();
  const QString table = SqlDialect::QuoteIdentifier(TableName());
  // The mode is cleared before the statement runs, so after a failed Update the caller must call
  // AddNew or Edit again before retrying.
  const EditMode mode = m_editMode;
  m_editMode = EditMode::None;
  if (mode == EditMode::AddNew) {
    QStringList marks;
    // There is one "?" per column, matched to the values from StoreMembers in the same binding
    // order. The inserted row is not added to the snapshot until Requery.
    for (qsizetype i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, names.join(u','), marks.join(u','));
    if (!m_pDatabase->ExecuteSQL(sql, values)) return Fail(m_pDatabase->LastError());
    return true;
  }
  QStringList assignments;
  // Every column, key columns too, is assigned. The parameters are the new values followed by the
  // key values of the row as it was read, so the row is found even when the members changed its
  // key: with key A over A, B, C this is "A=?,B=?,C=? WHERE A=?" with four values.
  for (const QString& name : names) assignments << name + QStringLiteral("=?");
  QStringList conditions;
  for (const QString& key : KeyColumns()) conditions << SqlDialect::QuoteIdentifier(key) + QStringLiteral("=?");
  QVariantList params = values;
  params += KeyValues(m_rows[m_current]);
  const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                          .arg(table, assignments.join(u','), conditions.join(QStringLiteral(" AND ")));
  if (!m_pDatabase->ExecuteSQL(sql, params)) return Fail(m_pDatabase->LastError());
  // The snapshot shows what was written.
  m_rows[m_current] = values;
  return true;
}

bool CQVRecordset::Delete() {
  if (IsEOF()) return Fail(QStringLiteral("there is no current row to delete"));
  if (!CanUpdate()) return Fail(QStringLiteral("the recordset cannot be updated"));
  QStringList conditions;
  for (const QString& key : KeyColumns()) conditions << SqlDialect::QuoteIdentifier(key) + QStringLiteral("=?");
  const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2")
                          .arg(SqlDialect::QuoteIdentifier(TableName()), conditions.join(QStringLiteral(" AND ")));
  if (!m_pDatabase->ExecuteSQL(sql, KeyValues(m_rows[m_current]))) return Fail(m_pDatabase->LastError());
  // After the erase, m_current points at the following row, or one past the end when the last row
  // went, and there LoadCurrent changes nothing.
  m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(m_current));
  LoadCurrent();
  return true;
}

bool CQVRecordset::ExecuteSQL(const QString& sql, const QVariantList& params) {
  // A connection exists only when one was given at construction, or between Open and Close for one
  // the recordset made itself.
  if (!m_pDatabase) return Fail(QStringLiteral("the recordset has no open connection"));
  if (!m_pDatabase->ExecuteSQL(sql, params)) return Fail(m_pDatabase->LastError());
  return true;
}

}  // namespace tolmar::db
