/*
 * Builds the database schema from the recordset classes and creates it. Describe turns each table
 * class into a TableSchema of name, columns and key, and SchemaTables lists twenty such tables.
 * SchemaViews gives five views as SELECT text. SchemaStatements turns the tables, the fixed index
 * list and the views into CREATE statements in that order, so each statement finds what it names.
 * CreateSchema runs all the statements in one transaction, then seeds the default column layout,
 * and rolls back on the first failure.
 */
#include "database/DatabaseSchema.h"

#include <memory>

#include "database/CTableColCfg.h"
#include "database/CTableDevParam.h"
#include "database/CTableDevice.h"
#include "database/CTableImage.h"
#include "database/CTableImgGroup.h"
#include "database/CTablePatient.h"
#include "database/CTablePrintQueue.h"
#include "database/CTableQuickReport.h"
#include "database/CTableRelayQueue.h"
#include "database/CTableReport.h"
#include "database/CTableRptFormat.h"
#include "database/CTableRptPlaceName.h"
#include "database/CTableRptTabCond.h"
#include "database/CTableRptTabDef.h"
#include "database/CTableRptTemplDict.h"
#include "database/CTableRptTermDict.h"
#include "database/CTableSeries.h"
#include "database/CTableStudy.h"
#include "database/CTableUniqueID.h"
#include "database/CTableUser.h"
#include "database/DbConnection.h"
#include "database/StudyColumns.h"

namespace tolmar::db {
namespace {

// The recordset is built with no connection, because only its name, columns and key columns are
// read.
template <typename Table>
TableSchema Describe() {
  Table table;
  return {table.TableName(), table.Columns(), table.KeyColumns()};
}

// Column layouts of the archive manager's lists that the study columns seed, by
// table number (information modes: standard patient, enhanced patient, study).
constexpr int kStudyTableNumbers[] = {1, 100, 101};
// Columns marked listed get bits 0x1, 0x800 and 0x1000 together, which is 0x1801; every other
// column gets only 0x1.
constexpr int kListedFlag = 0x1 | 0x800 | 0x1000;
constexpr int kPresentFlag = 0x1;

// columns is a comma list inserted into the statement as it stands, so it must name real columns
// of table in the engine's syntax.
struct IndexSchema {
  const char* name;
  const char* table;
  const char* columns;
  bool unique;
};

constexpr IndexSchema kIndexes[] = {
    {"I_PATIENT_NO", "T_PATIENT", "F_DEV_ID,F_PAT_NO", false},
    // The importer tells patients apart by ID and name on their device; the key keeps
    // importers that run at once from filing one patient twice.
    {"I_PATIENT_KEY", "T_PATIENT", "F_DEV_ID,F_PAT_NO,F_PAT_NAME", true},
    {"I_STUDY_UID", "T_STUDY", "F_DEV_ID,F_STU_UID", true},
    {"I_STUDY_PATIENT", "T_STUDY", "F_PAT_ID", false},
    {"I_SERIES_UID", "T_SERIES", "F_STU_ID,F_SER_UID", true},
    {"I_IMAGE_UID", "T_IMAGE", "F_SER_ID,F_SOP_UID", true},
    {"I_REPORT_STUDY", "T_REPORT", "F_STU_ID", false},
    {"I_DEV_PARAM", "T_DEV_PARAM", "F_DEV_ID,F_PARAM_NAME", false},
    {"I_RELAY_QUEUE", "T_RELAY_QUEUE", "F_STATION,F_STATUS,F_REQ_ID", false},
};

// Prefixes each StudyColumns name with p. when the entry comes from the patient and with s.
// otherwise. For example, an entry F_MODALITY with fromPatient false becomes s.F_MODALITY.
QString StudyViewSelect() {
  QStringList columns;
  for (const auto& column : StudyColumns()) {
    const QString name = QString::fromLatin1(column.name);
    columns << (column.fromPatient ? QStringLiteral("p.") : QStringLiteral("s.")) + name;
  }
  return QStringLiteral("SELECT %1 FROM T_STUDY s JOIN T_PATIENT p ON p.F_PAT_ID=s.F_PAT_ID")
      .arg(columns.join(u','));
}

// If any T_COL_CFG row with F_DEV_ID 0 exists, returns true without writing. Otherwise it inserts
// one row per study column for each of the three table numbers, inside its own transaction calls.
bool SeedColumnConfiguration(DbConnection& db) {
  QVariant count;
  if (!db.SelectValue(QStringLiteral("SELECT COUNT(*) FROM T_COL_CFG WHERE F_DEV_ID=0"), {}, count)) {
    return false;
  }
  if (count.toLongLong() > 0) return true;  // the installation's own layout stays
  if (!db.BeginTransaction()) return false;
  const QString insert = QStringLiteral(
      "INSERT INTO T_COL_CFG (F_DEV_ID,F_TAB_ID,F_COL_ID,F_COL_NAME,F_COL_TITLE,F_COL_TYPE,F_COL_LEN,"
      "F_COL_FORMAT,F_COL_INDEX,F_COL_WIDTH,F_COL_FLAG) VALUES (0,?,?,?,?,?,?,0,?,?,?)");
  for (int table : kStudyTableNumbers) {
    // The index restarts for each table, so each layout numbers its columns 0, 1, 2 and on.
    int index = 0;
    for (const auto& column : StudyColumns()) {
      // Integer columns get INTEGER, length 4 and width 60; the others get VARCHAR, their own
      // length and width 100. F_COL_FORMAT is fixed at 0 in the statement.
      const QVariantList params{table,
                                column.columnId,
                                QString::fromLatin1(column.name),
                                QString::fromUtf8(column.title),
                                column.isInteger ? QStringLiteral("INTEGER") : QStringLiteral("VARCHAR"),
                                column.isInteger ? 4 : column.length,
                                index++,
                                column.isInteger ? 60 : 100,
                                column.listed ? kListedFlag : kPresentFlag};
      if (!db.ExecuteSQL(insert, params)) {
        // The error text is saved before the rollback and then restored, so the caller reads why
        // the insert failed rather than anything the rollback leaves.
        const QString reason = db.LastError();
        db.RollbackTransaction();
        db.SetLastError(reason);
        return false;
      }
    }
  }
  return db.CommitTransaction();
}

}  // namespace

// This order sets the order of the CREATE TABLE statements. No foreign keys are written, so no
// table depends on an earlier one.
std::vector<TableSchema> SchemaTables() {
  return {Describe<CTableUniqueID>(),    Describe<CTableDevice>(),       Describe<CTableDevParam>(),
          Describe<CTableUser>(),        Describe<CTableRptFormat>(),    Describe<CTableReport>(),
          Describe<CTableRptTemplDict>(), Describe<CTableRptTermDict>(), Describe<CTableRptPlaceName>(),
          Describe<CTableRptTabDef>(),   Describe<CTableRptTabCond>(),   Describe<CTableQuickReport>(),
          Describe<CTableImgGroup>(),    Describe<CTableColCfg>(),       Describe<CTablePrintQueue>(),
          Describe<CTablePatient>(),     Describe<CTableStudy>(),        Describe<CTableSeries>(),
          Describe<CTableImage>(),       Describe<CTableRelayQueue>()};
}

// memoAndSpares collects fifteen names, r.F_MEMO_SPARE1 to 5 and r.F_RPT_SPARE1 to 10, joined with
// commas into the first view's SELECT.
std::vector<ViewSchema> SchemaViews() {
  QStringList memoAndSpares;
  for (int i = 1; i <= 5; ++i) memoAndSpares << QStringLiteral("r.F_MEMO_SPARE%1").arg(i);
  for (int i = 1; i <= 10; ++i) memoAndSpares << QStringLiteral("r.F_RPT_SPARE%1").arg(i);
  return {
      {QStringLiteral("V_RPT_TEMPL_DICT"),
       QStringLiteral("SELECT COALESCE(p.F_MODALITY_ID,0) AS F_MODALITY_ID,d.F_TEMPL_ID,d.F_TEMPL_NAME,"
                      "d.F_USER_ID,d.F_PLACE_ID,d.F_RPT_ID,%1,d.F_DICT_ORDER "
                      "FROM T_RPT_TEMPL_DICT d LEFT JOIN T_REPORT r ON r.F_RPT_ID=d.F_RPT_ID "
                      "LEFT JOIN T_RPT_PLACE_NAME p ON p.F_PLACE_ID=d.F_PLACE_ID")
           .arg(memoAndSpares.join(u','))},
      {QStringLiteral("V_RPT_TAB_DEF"),
       QStringLiteral("SELECT F_MAIN_TAB_ID,F_TAB_ID,F_TAB_NAME,F_TAB_TITLE,F_COL_NAME_ID,"
                      "F_COL_NAME_CONTENT,F_COL_LEN_CONTENT,F_COL_FLAG,F_COL_NAME_ORDER FROM T_RPT_TAB_DEF")},
      {QStringLiteral("V_RPT_TAB_COND"),
       QStringLiteral("SELECT c.F_CON_TAB_ID,d.F_TAB_ID,d.F_TAB_NAME,d.F_TAB_TITLE,d.F_COL_NAME_ID,"
                      "d.F_COL_NAME_CONTENT,d.F_COL_LEN_CONTENT,d.F_COL_NAME_ORDER "
                      "FROM T_RPT_TAB_COND c JOIN T_RPT_TAB_DEF d ON d.F_TAB_ID=c.F_TAB_ID")},
      {QStringLiteral("V_COL_CFG"),
       QStringLiteral("SELECT F_DEV_ID,F_TAB_ID,F_COL_ID,F_COL_NAME,F_COL_TITLE,F_COL_TYPE,F_COL_LEN,"
                      "F_COL_FORMAT,F_COL_INDEX,F_COL_WIDTH,F_COL_FLAG FROM T_COL_CFG")},
      {QStringLiteral("V_STUDY"), StudyViewSelect()},
  };
}

// Each column becomes its quoted name plus the dialect's type for it. A table whose key list is
// empty gets no PRIMARY KEY clause. Index and view SQL passes through dialect.Translate, but table
// statements do not.
QStringList SchemaStatements(const SqlDialect& dialect) {
  QStringList statements;
  for (const auto& table : SchemaTables()) {
    QStringList parts;
    for (const auto& column : table.columns) {
      // Text columns are all as wide as a bound text may be; the widths the programs
      // name are what they produce, not what the engine should refuse.
      parts << SqlDialect::QuoteIdentifier(column.name) + u' ' +
                   dialect.ColumnType(column.type, kTextBindLength);
    }
    QStringList key;
    for (const auto& name : table.primaryKey) key << SqlDialect::QuoteIdentifier(name);
    if (!key.isEmpty()) parts << QStringLiteral("PRIMARY KEY (%1)").arg(key.join(u','));
    statements << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                      .arg(SqlDialect::QuoteIdentifier(table.name), parts.join(u','));
  }
  // IF NOT EXISTS on tables and indexes lets these statements run again on an existing database
  // without error.
  for (const auto& index : kIndexes) {
    statements << dialect.Translate(
        QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
            .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), QString::fromLatin1(index.name),
                 QString::fromLatin1(index.table), QString::fromLatin1(index.columns)));
  }
  for (const auto& view : SchemaViews()) {
    statements << dialect.CreateViewPrefix() + SqlDialect::QuoteIdentifier(view.name) +
                      QStringLiteral(" AS ") + dialect.Translate(view.select);
  }
  return statements;
}

// Stops at the first failing statement and rolls back while keeping that statement's error.
// Seeding runs in the same transaction, so a failed seed rolls that transaction back too.
bool CreateSchema(DbConnection& db) {
  // One transaction: a half-made schema never stays behind, and SQLite writes once.
  if (!db.BeginTransaction()) return false;
  for (const QString& statement : SchemaStatements(db.Dialect())) {
    if (!db.ExecuteSQL(statement)) {
      const QString reason = db.LastError();
      db.RollbackTransaction();
      db.SetLastError(reason);
      return false;
    }
  }
  if (!SeedColumnConfiguration(db)) {
    const QString reason = db.LastError();
    db.RollbackTransaction();
    db.SetLastError(reason);
    return false;
  }
  return db.CommitTransaction();
}

}  // namespace tolmar::db
