/*
 * Reads and maintains report templates and the examination-place tree. A template is a row of
 * T_RPT_TEMPL_DICT whose F_RPT_ID points at a body row in T_REPORT with F_STU_ID 0.
 * TemplateStore::Add, Change and Delete write both rows inside one transaction, and Fail rolls
 * back any open transaction before returning. Ownership goes through MayMaintain, where owner 0
 * means shared. Place codes grow by three characters per level, so TopPlaces, ChildPlaces and
 * FindPlaceByName pick levels by code length and parents by code prefix, all reading through
 * ReadPlaces.
 */
#include "reporter/templates/ReportTemplates.h"

#include "database/CTableReport.h"
#include "database/CTableRptPlaceName.h"
#include "database/CTableRptTemplDict.h"
#include "database/CViewRptTemplDict.h"
#include "database/DbConnection.h"
#include "database/SqlDialect.h"
#include "database/UniqueIdAllocator.h"
#include "reporter/templates/FieldText.h"

namespace tolmar::reporter {
namespace {

// Goes between preview sections; the first section gets only the dashes and a line break.
const QString kSeparator = QStringLiteral("\r\n--------------\r\n");
// Each place level adds this many characters to the code: top places have codes of 3, their
// children 6.
constexpr int kPlaceLevelLength = 3;
// Protocol numbers a user typed may lie ahead of the counter; allocation
// skips them, but never forever.
constexpr int kMaxAllocationTries = 1000;

// placeCode is not filled from the view; only ReadRow fills it.
TemplateEntry EntryOf(const db::CViewRptTemplDict& view) {
  TemplateEntry entry;
  entry.id = view.m_F_TEMPL_ID;
  entry.name = view.m_F_TEMPL_NAME;
  entry.owner = view.m_F_USER_ID;
  entry.reportId = view.m_F_RPT_ID;
  entry.order = view.m_F_DICT_ORDER;
  entry.modalityId = view.m_F_MODALITY_ID;
  entry.body.memos = {view.m_F_MEMO_SPARE1, view.m_F_MEMO_SPARE2, view.m_F_MEMO_SPARE3,
                      view.m_F_MEMO_SPARE4, view.m_F_MEMO_SPARE5};
  entry.body.spares = {view.m_F_RPT_SPARE1, view.m_F_RPT_SPARE2, view.m_F_RPT_SPARE3,
                       view.m_F_RPT_SPARE4, view.m_F_RPT_SPARE5, view.m_F_RPT_SPARE6,
                       view.m_F_RPT_SPARE7};
  return entry;
}

void PutBody(db::CTableReport& table, const TemplateBody& body) {
  // The loops go by the body's sizes, so memos must not outnumber these five columns, nor spares
  // these seven.
  QString* memos[] = {&table.m_F_MEMO_SPARE1, &table.m_F_MEMO_SPARE2, &table.m_F_MEMO_SPARE3,
                      &table.m_F_MEMO_SPARE4, &table.m_F_MEMO_SPARE5};
  QString* spares[] = {&table.m_F_RPT_SPARE1, &table.m_F_RPT_SPARE2, &table.m_F_RPT_SPARE3,
                       &table.m_F_RPT_SPARE4, &table.m_F_RPT_SPARE5, &table.m_F_RPT_SPARE6,
                       &table.m_F_RPT_SPARE7};
  for (size_t i = 0; i < body.memos.size(); ++i) *memos[i] = body.memos[i];
  for (size_t i = 0; i < body.spares.size(); ++i) *spares[i] = body.spares[i];
}

PlaceNode PlaceOf(const db::CTableRptPlaceName& table) {
  // Stored codes are trimmed so that length and prefix comparisons see the code alone.
  return {table.m_F_PLACE_ID.trimmed(), table.m_F_PLACE_NAME, table.m_F_DICT_ORDER,
          table.m_F_MODALITY_ID};
}

bool ReadPlaces(db::DbConnection& db, const QString& filter, const QVariantList& params,
                std::vector<PlaceNode>& out, QString* error) {
  db::CTableRptPlaceName table(&db);
  table.m_strFilter = filter;
  table.m_filterParams = params;
  table.m_strSort = QStringLiteral("F_DICT_ORDER,F_PLACE_ID");
  if (!table.Open()) {
    if (error) *error = table.LastError();
    return false;
  }
  // Cleared only after Open succeeds; rows come in F_DICT_ORDER, then code order.
  out.clear();
  for (; !table.IsEOF(); table.MoveNext()) out.push_back(PlaceOf(table));
  table.Close();
  return true;
}

// The code goes through the dialect's LikePattern with % added, so it matches every code that
// begins with it.
QString LikePrefix(const QString& code) { return db::SqlDialect::LikePattern(code) + u'%'; }

}  // namespace

QString TemplatePreview(const TemplateBody& body) {
  QString text = QStringLiteral("--------------\r\n") + body.memos[0];
  // Memos follow in the order 0, 1, 3, 2, each after a separator. An empty memo still gets its
  // section, but a spare appears only when it is not empty.
  for (int index : {1, 3, 2}) text += kSeparator + body.memos[static_cast<size_t>(index)];
  for (const QString& spare : body.spares) {
    if (!spare.isEmpty()) text += kSeparator + spare;
  }
  return text;
}

bool MayMaintain(const ReportUser& user, int32_t owner) {
  // A private template belongs to its owner alone. Example: user 7 may maintain owner 7, may
  // maintain owner 0 only with kSharedTemplates, and may never maintain owner 9, whatever the
  // rights.
  if (owner != 0 && owner == user.id) return true;
  return owner == 0 && (user.programRights & Right::kSharedTemplates) != 0;
}

TemplateStore::Result TemplateStore::Fail(Outcome outcome, const QString& error) {
  Result result;
  result.outcome = outcome;
  result.error = error;
  // Rolls back only if a transaction is open, so it serves failures both before and after
  // BeginTransaction.
  if (m_db.InTransaction()) m_db.RollbackTransaction();
  return result;
}

bool TemplateStore::List(int32_t userId, int32_t modalityId, const QString& placeCode,
                         std::vector<TemplateEntry>& out, QString* error) {
  db::CViewRptTemplDict view(&m_db);
  if (placeCode.isEmpty()) {
    // Without a place code, the user's own and the shared templates of the modality are listed.
    // With one, the place prefix selects them and the modality is not in the filter.
    view.m_strFilter = QStringLiteral(" ( F_USER_ID=? OR F_USER_ID=0 ) AND F_MODALITY_ID=?");
    view.m_filterParams = {userId, modalityId};
  } else {
    view.m_strFilter = QStringLiteral(" ( F_USER_ID=? OR F_USER_ID=0 ) AND  F_PLACE_ID LIKE ?") +
                       db::SqlDialect::LikeEscapeClause();
    view.m_filterParams = {userId, LikePrefix(placeCode)};
  }
  view.m_strSort = QStringLiteral("F_DICT_ORDER,F_TEMPL_ID");
  if (!view.Open()) {
    if (error) *error = view.LastError();
    return false;
  }
  out.clear();
  for (; !view.IsEOF(); view.MoveNext()) out.push_back(EntryOf(view));
  view.Close();
  return true;
}

bool TemplateStore::Read(int32_t templateId, int32_t userId, std::optional<TemplateEntry>& out,
                         QString* error) {
  db::CViewRptTemplDict view(&m_db);
  // Another user's own templates are his: a protocol number does not open them.
  view.m_strFilter = QStringLiteral("F_TEMPL_ID=? AND ( F_USER_ID=? OR F_USER_ID=0 )");
  view.m_filterParams = {templateId, userId};
  out.reset();
  if (!view.Open()) {
    if (error) *error = view.LastError();
    return false;
  }
  // A missing template, or one of another user, is not an error: the result is true with out
  // empty.
  if (!view.IsEOF()) out = EntryOf(view);
  view.Close();
  return true;
}

// Unlike Read, this reads the table row with no owner filter, so number checks see every user's
// templates. It gives placeCode but no body.
bool TemplateStore::ReadRow(int32_t templateId, std::optional<TemplateEntry>& out, QString* error) {
  db::CTableRptTemplDict table(&m_db);
  table.m_strFilter = QStringLiteral("F_TEMPL_ID=?");
  table.m_filterParams = {templateId};
  out.reset();
  if (!table.Open()) {
    if (error) *error = table.LastError();
    return false;
  }
  if (!table.IsEOF()) {
    TemplateEntry entry;
    entry.id = table.m_F_TEMPL_ID;
    entry.name = table.m_F_TEMPL_NAME;
    entry.owner = table.m_F_USER_ID;
    entry.placeCode = table.m_F_PLACE_ID;
    entry.reportId = table.m_F_RPT_ID;
    entry.order = table.m_F_DICT_ORDER;
    out = entry;
  }
  table.Close();
  return true;
}

TemplateStore::Result TemplateStore::Add(const ReportUser& user, bool shared,
                                         const QString& placeCode, const QString& name,
                                         int32_t protocolNumber, const TemplateBody& body) {
  // Shared templates are stored with owner 0.
  const int32_t owner = shared ? 0 : user.id;
  // These refusals come before a transaction opens and touch nothing.
  const auto refuse = [](Outcome outcome, const QString& reason = {}) {
    Result result;
    result.outcome = outcome;
    result.error = reason;
    return result;
  };
  if (!MayMaintain(user, owner)) return refuse(Outcome::NoRight);
  if (placeCode.trimmed().isEmpty()) return refuse(Outcome::NotFound, QStringLiteral("no place"));
  if (protocolNumber < 0) return refuse(Outcome::NotFound, QStringLiteral("negative number"));
  if (!m_db.BeginTransaction()) return Fail(Outcome::DatabaseError, m_db.LastError());

  QString error;
  std::optional<TemplateEntry> existing;
  // 0 asks for a number to be allocated. A number that was given must be free among all users'
  // templates, or the result is NumberTaken.
  if (protocolNumber != 0) {
    if (!ReadRow(protocolNumber, existing, &error)) return Fail(Outcome::DatabaseError, error);
    if (existing) return Fail(Outcome::NumberTaken);
  }

  db::CTableReport bodyTable(&m_db);
  bodyTable.m_strFilter = QStringLiteral("1=0");
  if (!bodyTable.Open()) return Fail(Outcome::DatabaseError, bodyTable.LastError());
  const int32_t reportId = bodyTable.GetNewID();
  // GetNewID returns 0 on failure.
  if (reportId == 0) return Fail(Outcome::DatabaseError, m_db.LastError());
  if (!bodyTable.AddNew()) return Fail(Outcome::DatabaseError, bodyTable.LastError());
  bodyTable.m_F_RPT_ID = reportId;
  // STU_ID 0 and FMT_ID 0 mark the row as a template body rather than a study's report.
  bodyTable.m_F_STU_ID = 0;
  bodyTable.m_F_FMT_ID = 0;
  PutBody(bodyTable, body);
  if (!bodyTable.Update()) return Fail(Outcome::DatabaseError, bodyTable.LastError());
  bodyTable.Close();

  int32_t templateId = protocolNumber;
  // Allocated numbers that a typed protocol number already holds are skipped: each candidate is
  // checked with ReadRow, at most 1000 times, and running out is a DatabaseError.
  for (int tries = 0; templateId == 0 && tries < kMaxAllocationTries; ++tries) {
    const int32_t candidate = db::AllocUniqueID(&m_db, QStringLiteral("[T_RPT_TEMPL_DICT]"));
    if (candidate == 0) return Fail(Outcome::DatabaseError, m_db.LastError());
    if (!ReadRow(candidate, existing, &error)) return Fail(Outcome::DatabaseError, error);
    if (!existing) templateId = candidate;
  }
  if (templateId == 0) return Fail(Outcome::DatabaseError, QStringLiteral("no free protocol number"));

  db::CTableRptTemplDict table(&m_db);
  table.m_strFilter = QStringLiteral("1=0");
  if (!table.Open() || !table.AddNew()) return Fail(Outcome::DatabaseError, table.LastError());
  table.m_F_TEMPL_NAME = CutToFieldBytes(name, FieldBytes::kTemplateName);
  table.m_F_USER_ID = owner;
  table.m_F_TEMPL_ID = templateId;
  table.m_F_RPT_ID = reportId;
  table.m_F_PLACE_ID = placeCode.trimmed();
  // The order starts as the number, so List, sorting by F_DICT_ORDER then F_TEMPL_ID, shows a new
  // template at its number's place.
  table.m_F_DICT_ORDER = templateId;
  if (!table.Update()) return Fail(Outcome::DatabaseError, table.LastError());
  table.Close();
  if (!m_db.CommitTransaction()) return Fail(Outcome::DatabaseError, m_db.LastError());
  Result result;
  result.outcome = Outcome::Done;
  result.id = templateId;
  return result;
}

TemplateStore::Result TemplateStore::Change(const ReportUser& user, int32_t templateId,
                                            const QString& name, const TemplateBody& body) {
  if (!m_db.BeginTransaction()) return Fail(Outcome::DatabaseError, m_db.LastError());
  db::CTableRptTemplDict table(&m_db);
  table.m_strFilter = QStringLiteral("F_TEMPL_ID=?");
  table.m_filterParams = {templateId};
  if (!table.Open()) return Fail(Outcome::DatabaseError, table.LastError());
  if (table.IsEOF()) return Fail(Outcome::NotFound);
  // Rights are checked against the owner stored in the row.
  if (!MayMaintain(user, table.m_F_USER_ID)) return Fail(Outcome::NoRight);
  const int32_t reportId = table.m_F_RPT_ID;
  if (!table.Edit()) return Fail(Outcome::DatabaseError, table.LastError());
  table.m_F_TEMPL_NAME = CutToFieldBytes(name, FieldBytes::kTemplateName);
  if (!table.Update()) return Fail(Outcome::DatabaseError, table.LastError());
  table.Close();

  db::CTableReport bodyTable(&m_db);
  // The F_STU_ID 0 condition confines the edit to a template body.
  bodyTable.m_strFilter = QStringLiteral("F_RPT_ID=? AND F_STU_ID=0");
  bodyTable.m_filterParams = {reportId};
  if (!bodyTable.Open()) return Fail(Outcome::DatabaseError, bodyTable.LastError());
  // A template whose body went missing gets a new one rather than failing for good.
  const bool missing = bodyTable.IsEOF();
  if (missing ? !bodyTable.AddNew() : !bodyTable.Edit())
    return Fail(Outcome::DatabaseError, bodyTable.LastError());
  // A new body row takes the id the template already points at, so the link holds.
  if (missing) bodyTable.m_F_RPT_ID = reportId;
  PutBody(bodyTable, body);
  if (!bodyTable.Update()) return Fail(Outcome::DatabaseError, bodyTable.LastError());
  bodyTable.Close();
  if (!m_db.CommitTransaction()) return Fail(Outcome::DatabaseError, m_db.LastError());
  Result result;
  result.outcome = Outcome::Done;
  result.id = templateId;
  return result;
}

TemplateStore::Result TemplateStore::Delete(const ReportUser& user, int32_t templateId) {
  if (!m_db.BeginTransaction()) return Fail(Outcome::DatabaseError, m_db.LastError());
  std::optional<TemplateEntry> entry;
  QString error;
  // Read inside the transaction to learn the owner and the body's id before anything is deleted.
  if (!ReadRow(templateId, entry, &error)) return Fail(Outcome::DatabaseError, error);
  if (!entry) return Fail(Outcome::NotFound);
  if (!MayMaintain(user, entry->owner)) return Fail(Outcome::NoRight);
  if (!m_db.ExecuteSQL(QStringLiteral("DELETE FROM T_RPT_TEMPL_DICT WHERE F_TEMPL_ID=?"),
                       {templateId}) ||
      // Only a template body: a report of a study is never deleted with a template.
      !m_db.ExecuteSQL(QStringLiteral("DELETE FROM T_REPORT WHERE F_RPT_ID=? AND F_STU_ID=0"),
                       {entry->reportId})) {
    // With ||, a failing first delete skips the second; either way Fail rolls the transaction
    // back.
    return Fail(Outcome::DatabaseError, m_db.LastError());
  }
  if (!m_db.CommitTransaction()) return Fail(Outcome::DatabaseError, m_db.LastError());
  Result result;
  result.outcome = Outcome::Done;
  result.id = templateId;
  return result;
}

QString PlaceLabel(const PlaceNode& place) {
  // The order is right-aligned in five characters and followed by a space: order 12 and name
  // "Head" give "   12 Head".
  return QString::asprintf("%5d ", place.order) + place.name;
}

bool PlaceModalities(db::DbConnection& db, std::vector<int32_t>& out, QString* error) {
  std::vector<db::SqlRow> rows;
  if (!db.Select(QStringLiteral("SELECT DISTINCT F_MODALITY_ID FROM T_RPT_PLACE_NAME ORDER BY F_MODALITY_ID"),
                 {}, rows)) {
    if (error) *error = db.LastError();
    return false;
  }
  out.clear();
  // The rows come sorted ascending without repeats; each value is read as a 64-bit integer and
  // narrowed to int32_t.
  for (const db::SqlRow& row : rows) out.push_back(static_cast<int32_t>(row.value(0).toLongLong()));
  return true;
}

bool TopPlaces(db::DbConnection& db, int32_t modalityId, std::vector<PlaceNode>& out,
               QString* error) {
  // Top places are those whose codes are exactly three characters long.
  return ReadPlaces(db, QStringLiteral("F_MODALITY_ID=? AND ( LEN ( F_PLACE_ID ) = ? )"),
                    {modalityId, kPlaceLevelLength}, out, error);
}

bool ChildPlaces(db::DbConnection& db, const QString& parentCode, std::vector<PlaceNode>& out,
                 QString* error) {
  const QString code = parentCode.trimmed();
  // Children of "001" are codes that begin with "001" and are six characters long; the length test
  // leaves out grandchildren.
  return ReadPlaces(db,
                    QStringLiteral(" ( F_PLACE_ID LIKE ?") + db::SqlDialect::LikeEscapeClause() +
                        QStringLiteral(" ) AND ( LEN ( F_PLACE_ID ) = ? )"),
                    {LikePrefix(code), static_cast<int>(code.size()) + kPlaceLevelLength}, out,
                    error);
}

bool FindPlaceByName(db::DbConnection& db, int32_t modalityId, const QString& name,
                     std::optional<PlaceNode>& out, QString* error) {
  out.reset();
  const QString wanted = name.trimmed();
  // An empty or blank name finds nothing and is not an error.
  if (wanted.isEmpty()) return true;
  std::vector<PlaceNode> places;
  if (!ReadPlaces(db, QStringLiteral("F_MODALITY_ID=? AND F_PLACE_NAME=?"), {modalityId, wanted},
                  places, error)) {
    return false;
  }
  // The shallowest place of that name: a body part before its subdivisions.
  for (const PlaceNode& place : places) {
    // Strict < keeps the first of equally short codes in F_DICT_ORDER, then code order.
    if (!out || place.code.size() < out->code.size()) out = place;
  }
  return true;
}

}  // namespace tolmar::reporter
