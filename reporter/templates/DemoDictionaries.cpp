/*
 * Fills an empty database, inside one transaction, with demonstration dictionaries: examination
 * places, shared report templates, phrases and two term tables with their definitions. Each
 * dictionary is filled only when its table has no rows, so a second run adds nothing to tables
 * already filled. A failure on a statement or an add goes through Fail, which rolls the
 * transaction back. The counts reach the caller only after the commit succeeds.
 */
#include "reporter/templates/DemoDictionaries.h"

#include "database/DbConnection.h"
#include "database/UniqueIdAllocator.h"
#include "reporter/templates/PhraseBook.h"
#include "reporter/templates/ReportTemplates.h"

namespace tolmar::reporter {
namespace {

// One row of T_RPT_PLACE_NAME: place code, modality id, name and order in the dictionary.
struct Place {
  const char* code;
  int modality;
  const char* name;
  int order;
};

constexpr Place kPlaces[] = {
    {"001", 1, "胸部", 1},   {"001001", 1, "肺", 1}, {"001002", 1, "纵隔", 2}, {"002", 1, "头颅", 2},
    {"003", 1, "腹部", 3},   {"101", 2, "头颅", 1},  {"102", 2, "脊柱", 2},    {"201", 5, "腹部", 1},
};

// Filed under a place code from kPlaces; the two texts become the first two memos of the template
// body.
struct Template {
  const char* place;
  const char* name;
  const char* findings;    // column 108
  const char* impression;  // column 109
};

constexpr Template kTemplates[] = {
    {"001", "胸部CT平扫 正常",
     "胸廓对称，两肺纹理清晰，未见明确实质性病变。气管及主支气管通畅。纵隔居中，心影大小形态正常，"
     "纵隔内未见肿大淋巴结，未见胸腔积液。",
     "胸部CT平扫未见明显异常。"},
    {"001001", "肺炎",
     "右肺下叶见斑片状密度增高影，边缘模糊，其内可见支气管充气征。余肺野清晰。纵隔居中，未见胸腔积液。",
     "右肺下叶炎症，建议抗炎治疗后复查。"},
    {"002", "头颅CT平扫 正常",
     "脑实质内未见异常密度影，灰白质分界清楚。脑室系统大小形态正常，脑沟、脑池未见增宽，中线结构居中。",
     "颅脑CT平扫未见明显异常。"},
    {"101", "头颅MR平扫 正常",
     "脑实质内未见异常信号，灰白质分界清楚。脑室系统大小形态正常，中线结构居中。",
     "颅脑MR平扫未见明显异常。"},
    {"201", "腹部超声 正常", "肝脏大小形态正常，包膜光整，实质回声均匀。胆囊不大，壁光滑。胰腺、脾脏未见异常。",
     "肝胆胰脾超声检查未见明显异常。"},
};

// Abbreviation and phrase pairs for the phrase book.
constexpr std::pair<const char*, const char*> kPhrases[] = {
    {"fwlq", "两肺纹理清晰"},     {"wjyc", "未见明显异常"},   {"xyzc", "心影大小形态正常"},
    {"zgjz", "纵隔居中"},         {"wjxqjy", "未见胸腔积液"}, {"jyfc", "建议复查"},
    {"jyzq", "建议增强扫描"},     {"nsz", "脑实质密度均匀"},
};

struct TermRow {
  const char* text;
  int placeIndex;  // diagnoses: the place row (1-based) they belong to
};

// kDiagnosisTerms names these by 1-based position, so 1 is the first entry and 4 the last.
constexpr const char* kPlaceTerms[] = {"胸部", "头颅", "腹部", "脊柱"};
constexpr TermRow kDiagnosisTerms[] = {
    {"两肺未见明显异常。", 1}, {"右肺下叶炎症。", 1},   {"肺结核，请结合临床。", 1},
    {"颅脑未见明显异常。", 2}, {"腔隙性脑梗死。", 2},   {"脂肪肝。", 3},
    {"胆囊结石。", 3},         {"腰椎间盘突出。", 4},
};

// Rolls back any open transaction before reporting, then always gives false so callers can return
// it directly.
bool Fail(db::DbConnection& db, QString* error, const QString& reason) {
  if (db.InTransaction()) db.RollbackTransaction();
  if (error) *error = reason;
  return false;
}

// Counts the table's rows; on a query error the connection's message is reported and `empty` keeps
// its old value.
bool IsEmpty(db::DbConnection& db, const char* table, bool& empty, QString* error) {
  QVariant count;
  if (!db.SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)), {}, count)) {
    if (error) *error = db.LastError();
    return false;
  }
  empty = count.toLongLong() == 0;
  return true;
}

// Creates the two term tables when they are missing, registers them in T_RPT_TAB_DEF and links
// table 109 to table 25 in T_RPT_TAB_COND. The rows are inserted only when the place table is
// empty.
bool SeedTermTables(db::DbConnection& db, int& added, QString* error) {
  const QString statements[] = {
      QStringLiteral("CREATE TABLE IF NOT EXISTS T_TERM_PLACE (F_PLACE_KEY INTEGER PRIMARY KEY, "
                     "F_PLACE_TEXT VARCHAR(40), F_PLACE_ORDER INTEGER)"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS T_TERM_DIAG (F_DIAG_KEY INTEGER PRIMARY KEY, "
                     "F_DIAG_TEXT VARCHAR(200), F_DIAG_ORDER INTEGER, F_PLACE_KEY INTEGER)"),
      // Table 25 serves the examination place; 109 the impression, narrowed by the place.
      QStringLiteral("INSERT INTO T_RPT_TAB_DEF (F_MAIN_TAB_ID,F_TAB_ID,F_TAB_NAME,F_TAB_TITLE,F_COL_NAME_ID,"
                     "F_COL_NAME_CONTENT,F_COL_LEN_CONTENT,F_COL_FLAG,F_COL_NAME_ORDER) VALUES "
                     "(0,25,'T_TERM_PLACE','检查部位','F_PLACE_KEY','F_PLACE_TEXT',40,0,'F_PLACE_ORDER'),"
                     "(0,109,'T_TERM_DIAG','诊断','F_DIAG_KEY','F_DIAG_TEXT',200,0,'F_DIAG_ORDER')"),
      QStringLiteral("INSERT INTO T_RPT_TAB_COND (F_CON_TAB_ID,F_TAB_ID) VALUES (109,25)"),
  };
  for (const QString& statement : statements) {
    if (!db.ExecuteSQL(statement)) return Fail(db, error, db.LastError());
  }
  bool empty = false;
  if (!IsEmpty(db, "T_TERM_PLACE", empty, error)) return false;
  if (empty) {
    // Place keys are kept in insertion order, so a diagnosis finds its place key at placeIndex -
    // 1.
    std::vector<int32_t> placeKeys;
    for (const char* text : kPlaceTerms) {
      // A key of 0 from the allocator counts as a failure, and the key is also stored as the row's
      // order.
      const int32_t key = db::AllocUniqueID(&db, QStringLiteral("T_TERM_PLACE"));
      if (key == 0 || !db.ExecuteSQL(QStringLiteral("INSERT INTO T_TERM_PLACE VALUES (?,?,?)"),
                                     {key, QString::fromUtf8(text), key})) {
        return Fail(db, error, db.LastError());
      }
      placeKeys.push_back(key);
    }
    for (const TermRow& row : kDiagnosisTerms) {
      const int32_t key = db::AllocUniqueID(&db, QStringLiteral("T_TERM_DIAG"));
      if (key == 0 || !db.ExecuteSQL(QStringLiteral("INSERT INTO T_TERM_DIAG VALUES (?,?,?,?)"),
                                     {key, QString::fromUtf8(row.text), key,
                                      placeKeys[static_cast<size_t>(row.placeIndex - 1)]})) {
        return Fail(db, error, db.LastError());
      }
    }
  }
  // Counts the two term tables, whether or not their rows were inserted in this run.
  added = 2;
  return true;
}

}  // namespace

bool SeedDemoDictionaries(db::DbConnection& db, DemoDictionaryCounts* counts, QString* error) {
  DemoDictionaryCounts filed;
  // Everything below runs in one transaction, so a statement that fails rolls back all the rows
  // added before it.
  if (!db.BeginTransaction()) return Fail(db, error, db.LastError());
  bool empty = false;
  // IsEmpty has already set the message; passing it back through Fail adds the rollback.
  if (!IsEmpty(db, "T_RPT_PLACE_NAME", empty, error)) return Fail(db, error, error ? *error : QString());
  if (empty) {
    for (const Place& place : kPlaces) {
      if (!db.ExecuteSQL(QStringLiteral("INSERT INTO T_RPT_PLACE_NAME (F_PLACE_ID,F_MODALITY_ID,F_PLACE_NAME,"
                                        "F_DICT_ORDER) VALUES (?,?,?,?)"),
                         {QString::fromLatin1(place.code), place.modality, QString::fromUtf8(place.name),
                          place.order})) {
        return Fail(db, error, db.LastError());
      }
      ++filed.places;
    }
  }
  if (!IsEmpty(db, "T_RPT_TEMPL_DICT", empty, error)) return Fail(db, error, error ? *error : QString());
  if (empty) {
    // Shared templates, filed by the installation itself.
    const ReportUser installer{QStringLiteral("tolmar"), 0, 0, 0, Right::kSharedTemplates};
    TemplateStore store(db);
    for (const Template& entry : kTemplates) {
      TemplateBody body;
      body.memos[0] = QString::fromUtf8(entry.findings);
      body.memos[1] = QString::fromUtf8(entry.impression);
      // A failed add rolls everything back and reports the store's error.
      const auto result = store.Add(installer, true, QString::fromLatin1(entry.place),
                                    QString::fromUtf8(entry.name), 0, body);
      if (!result.Ok()) return Fail(db, error, result.error);
      ++filed.templates;
    }
  }
  if (!IsEmpty(db, "T_RPT_TERM_DICT", empty, error)) return Fail(db, error, error ? *error : QString());
  if (empty) {
    PhraseBook book;
    for (const auto& [abbreviation, text] : kPhrases) {
      // A fresh reason for each phrase carries the phrase book's own message into Fail.
      QString reason;
      if (!book.Add(db, QString::fromLatin1(abbreviation), QString::fromUtf8(text), nullptr, &reason))
        return Fail(db, error, reason);
      ++filed.phrases;
    }
  }
  if (!IsEmpty(db, "T_RPT_TAB_DEF", empty, error)) return Fail(db, error, error ? *error : QString());
  // Term tables are seeded only when no term-table definitions exist yet.
  if (empty && !SeedTermTables(db, filed.termTables, error)) return false;
  if (!db.CommitTransaction()) return Fail(db, error, db.LastError());
  // Counts are written only after a successful commit, so a failed run leaves the caller's counts
  // unchanged.
  if (counts) *counts = filed;
  return true;
}

}  // namespace tolmar::reporter
