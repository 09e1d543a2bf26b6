/*
 * Stores report formats in T_RPT_FORMAT for the format dialog. Add and Update first pass the text
 * through CheckText, which splits it into format items and turns an unclosed offset into a line
 * and column. Remove refuses while a study's report still points at the format. Each change that
 * ends in Done goes through Finish, which rewrites the cache file from the database when a cache
 * path was given. Results are built with Failed and Succeeded: a failure carries its outcome and
 * the database's reason, and a success carries the format's id.
 */
#include "reporter/templates/FormatCatalog.h"

#include "database/CTableRptFormat.h"
#include "database/DbConnection.h"
#include "database/UniqueIdAllocator.h"
#include "reporter/format/FormatLexer.h"
#include "reporter/format/FormatSource.h"
#include "reporter/templates/FieldText.h"

namespace tolmar::reporter {
namespace {

FormatCatalog::Result Failed(FormatCatalog::Outcome outcome, const QString& error = {}) {
  FormatCatalog::Result result;
  result.outcome = outcome;
  result.error = error;
  return result;
}

FormatCatalog::Result Succeeded(FormatCatalog::Outcome outcome, int32_t id) {
  FormatCatalog::Result result;
  result.outcome = outcome;
  result.id = id;
  return result;
}

}  // namespace

FormatCatalog::Result FormatCatalog::CheckText(const QString& text) {
  const FormatItemList items = SplitFormatItems(text);
  // A balanced text yields Done with id 0; callers look only at the outcome.
  if (items.balanced) return Succeeded(Outcome::Done, 0);
  // The unclosed offset is a position in the text; PositionOf turns it into the line and column
  // the dialog shows.
  const TextPosition at = PositionOf(text, items.unclosedOffset);
  Result result = Failed(Outcome::Unbalanced);
  result.line = at.line;
  result.column = at.column;
  return result;
}

FormatCatalog::Result FormatCatalog::Finish(Result result) {
  // Workstations open reports from the file when the database is away: it
  // follows every change at once.
  if (result.outcome == Outcome::Done && !m_cachePath.isEmpty()) {
    QString error;
    // An export failure is kept in error but the outcome stays Done, so Ok() is still true and the
    // stored change stands.
    if (!ExportFormatCache(m_db, m_cachePath, &error)) result.error = error;
  }
  return result;
}

bool FormatCatalog::List(int32_t modalityId, std::vector<FormatRecord>& out, QString* error) {
  db::CTableRptFormat table(&m_db);
  table.m_strFilter = QStringLiteral("F_MODALITY_ID=?");
  table.m_filterParams = {modalityId};
  table.m_strSort = QStringLiteral("F_FMT_ID");
  if (!table.Open()) {
    if (error) *error = table.LastError();
    return false;
  }
  // out is cleared only after Open succeeds, so on failure it keeps what it held; rows come in
  // F_FMT_ID order.
  out.clear();
  for (; !table.IsEOF(); table.MoveNext()) {
    out.push_back({table.m_F_FMT_ID, table.m_F_MODALITY_ID, table.m_F_FMT_NAME, table.m_F_FMT_SYNTAX});
  }
  table.Close();
  return true;
}

FormatCatalog::Result FormatCatalog::Add(int32_t modalityId, const QString& name,
                                         const QString& text) {
  // The text is checked before any transaction opens, so an unbalanced text touches nothing.
  if (Result check = CheckText(text); check.outcome != Outcome::Done) return check;
  if (!m_db.BeginTransaction()) return Failed(Outcome::DatabaseError, m_db.LastError());
  const auto fail = [this](const QString& reason) {
    m_db.RollbackTransaction();
    return Failed(Outcome::DatabaseError, reason);
  };
  db::CTableRptFormat table(&m_db);
  // "1=0" opens an empty recordset that serves only to add the new row.
  table.m_strFilter = QStringLiteral("1=0");
  if (!table.Open()) return fail(table.LastError());
  const int32_t id = db::AllocUniqueID(&m_db, QStringLiteral("[T_RPT_FORMAT]"));
  if (id == 0) return fail(m_db.LastError());
  if (!table.AddNew()) return fail(table.LastError());
  table.m_F_FMT_ID = id;
  table.m_F_MODALITY_ID = modalityId;
  table.m_F_FMT_NAME = CutToFieldBytes(name, FieldBytes::kFormatName);
  table.m_F_FMT_SYNTAX = text;
  if (!table.Update()) return fail(table.LastError());
  table.Close();
  if (!m_db.CommitTransaction()) return Failed(Outcome::DatabaseError, m_db.LastError());
  return Finish(Succeeded(Outcome::Done, id));
}

FormatCatalog::Result FormatCatalog::Update(int32_t id, const QString& name, const QString& text) {
  db::CTableRptFormat table(&m_db);
  table.m_strFilter = QStringLiteral("F_FMT_ID=?");
  table.m_filterParams = {id};
  table.m_strSort = QStringLiteral("F_FMT_ID");
  if (!table.Open()) return Failed(Outcome::DatabaseError, table.LastError());
  if (table.IsEOF()) return Failed(Outcome::NotFound);
  const QString cutName = CutToFieldBytes(name, FieldBytes::kFormatName);
  // Compared with the cut name, since that is what would be stored. This test comes before the
  // balance check, so resubmitting the stored name and text returns Unchanged without a recheck,
  // and Finish is skipped, leaving the cache file alone.
  if (table.m_F_FMT_NAME == cutName && table.m_F_FMT_SYNTAX == text) {
    return Succeeded(Outcome::Unchanged, id);
  }
  if (Result check = CheckText(text); check.outcome != Outcome::Done) return check;
  if (!table.Edit()) return Failed(Outcome::DatabaseError, table.LastError());
  table.m_F_FMT_NAME = cutName;
  table.m_F_FMT_SYNTAX = text;
  if (!table.Update()) return Failed(Outcome::DatabaseError, table.LastError());
  table.Close();
  return Finish(Succeeded(Outcome::Done, id));
}

FormatCatalog::Result FormatCatalog::Remove(int32_t id) {
  if (!m_db.BeginTransaction()) return Failed(Outcome::DatabaseError, m_db.LastError());
  QVariant uses;
  // Only reports of a study count; template bodies live in T_REPORT with F_STU_ID 0.
  if (!m_db.SelectValue(QStringLiteral("SELECT COUNT(*) FROM T_REPORT WHERE F_FMT_ID=? AND F_STU_ID<>0"),
                        {id}, uses)) {
    // The reason is taken before the rollback so the result reports the failed statement's error.
    const QString reason = m_db.LastError();
    m_db.RollbackTransaction();
    return Failed(Outcome::DatabaseError, reason);
  }
  if (uses.toLongLong() > 0) {
    m_db.RollbackTransaction();
    return Failed(Outcome::InUse);
  }
  if (!m_db.ExecuteSQL(QStringLiteral("DELETE FROM T_RPT_FORMAT WHERE F_FMT_ID=?"), {id})) {
    const QString reason = m_db.LastError();
    m_db.RollbackTransaction();
    return Failed(Outcome::DatabaseError, reason);
  }
  if (!m_db.CommitTransaction()) return Failed(Outcome::DatabaseError, m_db.LastError());
  return Finish(Succeeded(Outcome::Done, id));
}

}  // namespace tolmar::reporter
