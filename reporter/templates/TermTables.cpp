/*
 * Reads the term table definitions and their conditions, builds the SELECT that lists a table's
 * terms, and adds or deletes term rows. Load fills m_tables from the two views and carries over
 * earlier flags and chosen values. ColumnChanged feeds report texts into the conditions. Rows,
 * AddRow and DeleteRow build SQL from the stored names only after CheckNames or IsPlainSqlName
 * accepts them; names are quoted and values are passed as parameters. AddRow and DeleteRow each
 * run in one transaction, which every failure path rolls back.
 */
#include "reporter/templates/TermTables.h"

#include <QRegularExpression>

#include "database/CViewRptTabCond.h"
#include "database/CViewRptTabDef.h"
#include "database/DbConnection.h"
#include "database/SqlDialect.h"
#include "database/UniqueIdAllocator.h"
#include "reporter/templates/CTableGenerTerm.h"
#include "reporter/templates/FieldText.h"

namespace tolmar::reporter {
namespace {

QString Q(const QString& name) { return db::SqlDialect::QuoteIdentifier(name); }

// "table"."column"
QString Column(const QString& table, const QString& column) { return Q(table) + u'.' + Q(column); }

bool Report(QString* error, const QString& reason) {
  if (error) *error = reason;
  return false;
}

// Collects each name this table's statements splice into SQL: its own table, key and text columns,
// each part of a qualified order column, and each supplier's table, key and text columns. The
// first name that fails stops the check, and the message carries the table id.
bool CheckNames(const TermTable& table, QString* error) {
  QStringList names{table.def.name, table.def.keyColumn, table.def.textColumn};
  for (const QString& part : table.def.orderColumn.split(u'.', Qt::SkipEmptyParts)) names << part;
  for (const TermCondition& condition : table.conditions) {
    names << condition.supplier.name << condition.supplier.keyColumn << condition.supplier.textColumn;
  }
  for (const QString& name : names) {
    if (!IsPlainSqlName(name)) {
      return Report(error, QStringLiteral("term table %1: \"%2\" is not a plain SQL name")
                               .arg(table.def.id)
                               .arg(name));
    }
  }
  return true;
}

// The order expression: a column without a table prefix belongs to the table.
QString OrderExpression(const TermTable& table) {
  // Example: "T_A.F_SEQ" becomes "T_A"."F_SEQ", "F_SEQ" becomes "table"."F_SEQ", and an empty
  // order falls back to the text column, so rows always have a sort key.
  const QString order = table.def.orderColumn.trimmed();
  if (order.isEmpty()) return Column(table.def.name, table.def.textColumn);
  const qsizetype dot = order.indexOf(u'.');
  if (dot < 0) return Column(table.def.name, order);
  return Column(order.left(dot), order.mid(dot + 1));
}

struct Statement {
  QString sql;
  QVariantList params;
};

Statement SelectStatement(const TermTable& table, const QString& where) {
  Statement statement;
  const QString& name = table.def.name;
  QStringList tables{Q(name)};
  QStringList conditions;
  for (const TermCondition& condition : table.conditions) {
    // A condition with no chosen value does not narrow the list, and one supplied by the table
    // itself adds no join.
    if (condition.value.isEmpty() || condition.supplier.name == name) continue;
    const TermTableDef& supplier = condition.supplier;
    tables << Q(supplier.name);
    // The supplier joins through the key column of the same name in both tables. The LIKE keeps
    // only rows whose supplier text starts with the chosen value: "Chest" becomes its escaped
    // pattern followed by "%".
    conditions << Column(name, supplier.keyColumn) + u'=' + Column(supplier.name, supplier.keyColumn);
    conditions << Column(supplier.name, supplier.textColumn) + QStringLiteral(" LIKE ?") +
                      db::SqlDialect::LikeEscapeClause();
    statement.params << db::SqlDialect::LikePattern(condition.value) + u'%';
  }
  // The caller's filter is wrapped in parentheses so an OR inside it cannot escape the AND of the
  // join conditions.
  if (!where.trimmed().isEmpty()) conditions << u'(' + where + u')';
  // The fixed aliases give CTableGenerTerm the same three result columns for every table, and the
  // sort in Rows uses these names.
  statement.sql = QStringLiteral("SELECT %1 AS \"F_TERM_KEY\", %2 AS \"F_TERM_TEXT\", %3 AS \"F_TERM_ORDER\" FROM %4")
                      .arg(Column(name, table.def.keyColumn), Column(name, table.def.textColumn),
                           OrderExpression(table), tables.join(QStringLiteral(", ")));
  if (!conditions.isEmpty()) statement.sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  return statement;
}

TermTableDef DefinitionOf(const db::CViewRptTabDef& view) {
  TermTableDef def;
  def.mainId = view.m_F_MAIN_TAB_ID;
  def.id = view.m_F_TAB_ID;
  def.name = view.m_F_TAB_NAME.trimmed();
  def.title = view.m_F_TAB_TITLE.trimmed();
  def.keyColumn = view.m_F_COL_NAME_ID.trimmed();
  def.textColumn = view.m_F_COL_NAME_CONTENT.trimmed();
  def.textWidth = view.m_F_COL_LEN_CONTENT;
  // Any non-zero flag marks the key as text.
  def.keyIsText = view.m_F_COL_FLAG != 0;
  def.orderColumn = view.m_F_COL_NAME_ORDER.trimmed();
  return def;
}

}  // namespace

bool IsPlainSqlName(const QString& name) {
  // One leading letter or "_" plus up to 63 more characters, so at most 64 in all; an empty name
  // fails.
  static const QRegularExpression kPlain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
  return kPlain.match(name).hasMatch();
}

// The new list is built apart from m_tables and swapped in only at the end. Find below therefore
// still sees the previous load, and a failure part way leaves the old list in place.
bool TermTables::Load(db::DbConnection& pacs, QString* error) {
  std::vector<TermTable> tables;
  db::CViewRptTabDef defs(&pacs);
  defs.m_strSort = QStringLiteral("F_TAB_ID");
  if (!defs.Open()) return Report(error, defs.LastError());
  for (; !defs.IsEOF(); defs.MoveNext()) {
    TermTable table;
    table.def = DefinitionOf(defs);
    // Each table serves the report column with its own id, which ForColumn relies on.
    table.columnId = table.def.id;
    table.title = table.def.title.isEmpty() ? table.def.name : table.def.title;
    // Flags chosen before survive a reload.
    if (const TermTable* known = Find(table.def.id)) table.flags = known->flags;
    tables.push_back(std::move(table));
  }
  defs.Close();
  // Conditions are read in a second pass, after every definition is known, so a supplier's key
  // type can be looked up among them.
  for (TermTable& table : tables) {
    db::CViewRptTabCond conds(&pacs);
    conds.m_strFilter = QStringLiteral("F_CON_TAB_ID=?");
    conds.m_filterParams = {table.def.id};
    conds.m_strSort = QStringLiteral("F_TAB_ID");
    if (!conds.Open()) return Report(error, conds.LastError());
    for (; !conds.IsEOF(); conds.MoveNext()) {
      TermCondition condition;
      condition.supplier.id = conds.m_F_TAB_ID;
      condition.supplier.name = conds.m_F_TAB_NAME.trimmed();
      condition.supplier.title = conds.m_F_TAB_TITLE.trimmed();
      condition.supplier.keyColumn = conds.m_F_COL_NAME_ID.trimmed();
      condition.supplier.textColumn = conds.m_F_COL_NAME_CONTENT.trimmed();
      condition.supplier.textWidth = conds.m_F_COL_LEN_CONTENT;
      condition.supplier.orderColumn = conds.m_F_COL_NAME_ORDER.trimmed();
      // The condition view carries no key flag, so it is copied from the supplier's own
      // definition; a supplier with no definition keeps a numeric key.
      for (const TermTable& other : tables) {
        if (other.def.id == condition.supplier.id) condition.supplier.keyIsText = other.def.keyIsText;
      }
      // The value chosen before a reload stays chosen.
      if (const TermTable* known = Find(table.def.id)) {
        for (const TermCondition& old : known->conditions) {
          if (old.supplier.id == condition.supplier.id) condition.value = old.value;
        }
      }
      table.conditions.push_back(std::move(condition));
    }
    conds.Close();
  }
  m_tables = std::move(tables);
  return true;
}

// Linear search; the first table with the id wins.
const TermTable* TermTables::Find(int32_t id) const {
  for (const TermTable& table : m_tables) {
    if (table.def.id == id) return &table;
  }
  return nullptr;
}

const TermTable* TermTables::ForColumn(int columnId) const {
  for (const TermTable& table : m_tables) {
    if (table.columnId == columnId) return &table;
  }
  return nullptr;
}

// An unknown id changes nothing.
void TermTables::SetFlags(int32_t id, uint32_t flags) {
  for (TermTable& table : m_tables) {
    if (table.def.id == id) table.flags = flags;
  }
}

std::vector<int32_t> TermTables::ColumnChanged(int columnId, const QString& text) {
  std::vector<int32_t> changed;
  // The text is trimmed before comparing, so "CT " after "CT" counts as no change.
  const QString value = text.trimmed();
  for (TermTable& table : m_tables) {
    for (TermCondition& condition : table.conditions) {
      if (condition.supplier.id != columnId || condition.value == value) continue;
      condition.value = value;
      // Tables are visited one at a time, so checking the last entry lists each table once even
      // when several of its conditions use the column. Example: column 56 set to "MR", with tables
      // 25 and 30 depending on it, returns {25, 30}; setting "MR" again returns nothing.
      if (changed.empty() || changed.back() != table.def.id) changed.push_back(table.def.id);
    }
  }
  return changed;
}

bool TermTables::Rows(db::DbConnection& pacs, const TermTable& table, const QString& where,
                      std::vector<TermRow>& out, QString* error) const {
  // Names are checked before any SQL is built.
  if (!CheckNames(table, error)) return false;
  const Statement statement = SelectStatement(table, where);
  CTableGenerTerm terms(&pacs, table.def.keyIsText);
  terms.SetDefaultSQL(statement.sql);
  terms.m_filterParams = statement.params;
  // Sorts by the aliases that SelectStatement gives.
  terms.m_strSort = QStringLiteral("F_TERM_ORDER,F_TERM_TEXT");
  if (!terms.Open()) return Report(error, terms.LastError());
  // The output is cleared only once the query has opened, so a failed open leaves it untouched.
  out.clear();
  for (; !terms.IsEOF(); terms.MoveNext()) {
    // The key keeps the table's type: a string for text keys, otherwise the numeric key.
    out.push_back({terms.KeyIsText() ? QVariant(terms.m_strKey) : QVariant(terms.m_lKey),
                   terms.m_strText});
  }
  terms.Close();
  return true;
}

TermTables::Outcome TermTables::AddRow(db::DbConnection& pacs, const TermTable& table,
                                       const QString& text, QString* error) const {
  if (!CheckNames(table, error)) return Outcome::BadDefinition;
  // The width counts bytes of the stored text, hence CutToFieldBytes; a width of 0 keeps the whole
  // trimmed text.
  const QString value =
      table.def.textWidth > 0 ? CutToFieldBytes(text.trimmed(), table.def.textWidth) : text.trimmed();
  // An empty text is refused before any transaction starts.
  if (value.isEmpty()) {
    Report(error, QStringLiteral("no text"));
    return Outcome::NoSupplierValue;
  }
  // Every failure after BeginTransaction goes through this lambda, so no partial insert remains.
  const auto fail = [&](Outcome outcome, const QString& reason) {
    if (pacs.InTransaction()) pacs.RollbackTransaction();
    Report(error, reason);
    return outcome;
  };
  if (!pacs.BeginTransaction()) return fail(Outcome::DatabaseError, pacs.LastError());

  QStringList columns{Q(table.def.keyColumn), Q(table.def.textColumn)};
  QVariantList values;
  const QString& order = table.def.orderColumn;
  // The order column gets a value only when it is unqualified and is neither the key nor the text
  // column; otherwise it would be inserted twice or belong to another table.
  const bool ownOrder = !order.isEmpty() && !order.contains(u'.') && order != table.def.keyColumn &&
                        order != table.def.textColumn;
  if (ownOrder) columns << Q(order);
  // Columns that already have a value. A supplier whose key column is among them adds nothing, and
  // the empty third entry stands for "no order column".
  QStringList taken{table.def.keyColumn, table.def.textColumn, ownOrder ? order : QString()};
  QVariantList conditionValues;
  for (const TermCondition& condition : table.conditions) {
    const TermTableDef& supplier = condition.supplier;
    if (supplier.name == table.def.name || taken.contains(supplier.keyColumn)) continue;
    if (condition.value.isEmpty()) {
      // The error names the supplier by its title, or by its table name when it has none, so the
      // user knows which value to choose first.
      return fail(Outcome::NoSupplierValue, supplier.title.isEmpty() ? supplier.name : supplier.title);
    }
    QVariant supplierKey;
    bool found = false;
    // The chosen text is matched exactly here, unlike the prefix match in Rows.
    if (!pacs.SelectValue(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                              .arg(Column(supplier.name, supplier.keyColumn), Q(supplier.name),
                                   Column(supplier.name, supplier.textColumn)),
                          {condition.value}, supplierKey, &found)) {
      return fail(Outcome::DatabaseError, pacs.LastError());
    }
    if (!found) {
      return fail(Outcome::NoSupplierValue, supplier.title.isEmpty() ? supplier.name : supplier.title);
    }
    columns << Q(supplier.keyColumn);
    taken << supplier.keyColumn;
    conditionValues << supplierKey;
  }
  // A returned 0 means the allocator failed.
  const int32_t key = db::AllocUniqueID(&pacs, table.def.name);
  if (key == 0) return fail(Outcome::DatabaseError, pacs.LastError());
  // Values follow the column order: key, text, the key again for the order column, then one
  // supplier key per condition. Example: key 57, text "Lung" and supplier key 3 give (57, "Lung",
  // 57, 3), or ("57", "Lung", 57, 3) when the key is text.
  values << (table.def.keyIsText ? QVariant(QString::number(key)) : QVariant(key)) << value;
  if (ownOrder) values << key;
  values += conditionValues;
  QStringList marks;
  // One placeholder per column, so the count always matches the values.
  for (qsizetype i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
  if (!pacs.ExecuteSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ")
                           .arg(Q(table.def.name), columns.join(u','), marks.join(u',')),
                       values)) {
    return fail(Outcome::DatabaseError, pacs.LastError());
  }
  if (!pacs.CommitTransaction()) return fail(Outcome::DatabaseError, pacs.LastError());
  return Outcome::Done;
}

TermTables::Outcome TermTables::DeleteRow(db::DbConnection& pacs, const TermTable& table,
                                          const QVariant& key, QString* error) const {
  // Only this table's names are checked here; each dependent's table name is checked as the loop
  // reaches it.
  if (!CheckNames(table, error)) return Outcome::BadDefinition;
  const auto fail = [&](Outcome outcome, const QString& reason) {
    if (pacs.InTransaction()) pacs.RollbackTransaction();
    Report(error, reason);
    return outcome;
  };
  if (!pacs.BeginTransaction()) return fail(Outcome::DatabaseError, pacs.LastError());
  // A dependent is any loaded table with a condition supplied by this one; its rows store this
  // table's key under the supplier's key column.
  for (const TermTable& dependent : m_tables) {
    for (const TermCondition& condition : dependent.conditions) {
      if (condition.supplier.id != table.def.id || dependent.def.name == table.def.name) continue;
      if (!IsPlainSqlName(dependent.def.name)) return fail(Outcome::BadDefinition, dependent.def.name);
      QVariant uses;
      if (!pacs.SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=?")
                                .arg(Q(dependent.def.name),
                                     Column(dependent.def.name, condition.supplier.keyColumn)),
                            {key}, uses)) {
        return fail(Outcome::DatabaseError, pacs.LastError());
      }
      // The first dependent that still holds the key stops the delete, and the transaction is
      // rolled back.
      if (uses.toLongLong() > 0) return fail(Outcome::InUse, {});
    }
  }
  // Counting and deleting run in the same transaction, and the commit below makes the delete
  // final.
  if (!pacs.ExecuteSQL(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(Q(table.def.name), Q(table.def.keyColumn)),
                       {key})) {
    return fail(Outcome::DatabaseError, pacs.LastError());
  }
  if (!pacs.CommitTransaction()) return fail(Outcome::DatabaseError, pacs.LastError());
  return Outcome::Done;
}

bool TermTableLists::ListFor(int columnId, const QString& where, QStringList& texts,
                             QString& error) {
  texts.clear();
  const TermTable* table = m_tables.ForColumn(columnId);
  if (!table) return true;  // a list of its own making
  // The connection comes from the callback on every call; an empty callback or a null result is
  // reported as unreachable.
  db::DbConnection* pacs = m_pacs ? m_pacs() : nullptr;
  if (!pacs) {
    error = QStringLiteral("the data source \"Pacs\" cannot be reached");
    return false;
  }
  std::vector<TermRow> rows;
  if (!m_tables.Rows(*pacs, *table, where, rows, &error)) return false;
  // Only the texts go into the list; the keys are dropped.
  for (const TermRow& row : rows) texts << row.text;
  return true;
}

}  // namespace tolmar::reporter
