#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "reporter/document/ReportRights.h"

namespace tolmar::db {
class DbConnection;
}

namespace tolmar::reporter {

// The report columns a template holds: the five long texts (108..112) and
// the seven short fields (98..104).
namespace TemplateColumns {
inline constexpr std::array<int, 5> kMemos = {108, 109, 110, 111, 112};
inline constexpr std::array<int, 7> kSpares = {98, 99, 100, 101, 102, 103, 104};
// The column whose text names a new template (the impression).
inline constexpr int kNameColumn = 110;
}  // namespace TemplateColumns

// A template's texts: its body row of T_REPORT (F_MEMO_SPARE1..5, F_RPT_SPARE1..7).
struct TemplateBody {
  std::array<QString, 5> memos;
  std::array<QString, 7> spares;
  bool operator==(const TemplateBody&) const = default;
};

// One row of V_RPT_TEMPL_DICT.
struct TemplateEntry {
  int32_t id = 0;  // F_TEMPL_ID, also the protocol number the user types
  QString name;
  int32_t owner = 0;  // F_USER_ID; 0 for a template every user shares
  QString placeCode;
  int32_t reportId = 0;  // the body row
  int32_t order = 0;
  int32_t modalityId = 0;
  TemplateBody body;

  bool IsShared() const { return owner == 0; }
};

// The preview the template window shows: the findings, then the other long
// texts and the non-empty short fields, each after a dashed separator line.
QString TemplatePreview(const TemplateBody& body);

// Templates in T_RPT_TEMPL_DICT with their bodies in T_REPORT (F_STU_ID 0,
// F_FMT_ID 0). Every value a user gives is bound; each change touches the
// template row and its body row in one transaction. A template owned by 0 is
// shared, and adding, changing or deleting a shared one needs the program
// right 0x80000; a user without an id of his own (no T_USER row) can only
// make shared templates.
class TemplateStore {
 public:
  enum class Outcome {
    Done,
    NoRight,      // message 153
    NumberTaken,  // message 157
    NotFound,
    DatabaseError,
  };
  struct Result {
    Outcome outcome = Outcome::DatabaseError;
    int32_t id = 0;
    QString error;
    bool Ok() const { return outcome == Outcome::Done; }
  };

  explicit TemplateStore(db::DbConnection& db) : m_db(db) {}

  // The user's and the shared templates of a place and every place below it,
  // or of a whole modality when the place code is empty, by display order.
  bool List(int32_t userId, int32_t modalityId, const QString& placeCode,
            std::vector<TemplateEntry>& out, QString* error = nullptr);
  // The template with that protocol number, if the user may see it.
  bool Read(int32_t templateId, int32_t userId, std::optional<TemplateEntry>& out,
            QString* error = nullptr);

  // Saves the page as a template of the place ("增加[个人]": shared false,
  // "增加[公共]": shared true). A protocol number of 0 gets the next free one.
  Result Add(const ReportUser& user, bool shared, const QString& placeCode, const QString& name,
             int32_t protocolNumber, const TemplateBody& body);
  // "修改": a new name and the page's texts.
  Result Change(const ReportUser& user, int32_t templateId, const QString& name,
                const TemplateBody& body);
  // "删除" (after the user confirmed message 142).
  Result Delete(const ReportUser& user, int32_t templateId);

 private:
  Result Fail(Outcome outcome, const QString& error = {});
  bool ReadRow(int32_t templateId, std::optional<TemplateEntry>& out, QString* error);

  db::DbConnection& m_db;
};

// Whether the user may change templates of that owner.
bool MayMaintain(const ReportUser& user, int32_t owner);

// Examination places: T_RPT_PLACE_NAME codes of 3 characters per level under
// a modality.
struct PlaceNode {
  QString code;
  QString name;
  int32_t order = 0;
  int32_t modalityId = 0;
};

// "%5d %s": the display order and the name, as the place tree shows them.
QString PlaceLabel(const PlaceNode& place);

// The modalities that have places, in number order.
bool PlaceModalities(db::DbConnection& db, std::vector<int32_t>& out, QString* error = nullptr);
// The top level of a modality (codes of 3 characters), by display order.
bool TopPlaces(db::DbConnection& db, int32_t modalityId, std::vector<PlaceNode>& out,
               QString* error = nullptr);
// The children of a place: codes that begin with it and are 3 characters longer.
bool ChildPlaces(db::DbConnection& db, const QString& parentCode, std::vector<PlaceNode>& out,
                 QString* error = nullptr);
// The place of a modality with that name (the report's column 25), if any.
bool FindPlaceByName(db::DbConnection& db, int32_t modalityId, const QString& name,
                     std::optional<PlaceNode>& out, QString* error = nullptr);

}  // namespace tolmar::reporter
