#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <vector>

#include "reporter/page/CReportPage.h"

namespace tolmar::db {
class DbConnection;
}

namespace tolmar::reporter {

// One row of V_RPT_TAB_DEF: a table of the data source "Pacs" offered as a
// list of terms. Its id is the report column it serves (25 the examination
// place, 56 the modality, ...).
struct TermTableDef {
  int32_t mainId = 0;
  int32_t id = 0;
  QString name;         // at most 32 bytes
  QString title;        // at most 32 bytes
  QString keyColumn;    // at most 64 bytes each
  QString textColumn;
  int32_t textWidth = 0;  // bytes a text of the table holds; 0 for no limit
  bool keyIsText = false;
  QString orderColumn;  // may be empty
};

// A table whose chosen value narrows another's list: the dependent table
// carries the supplier's key column (same name), and the report column the
// supplier serves holds the text the user chose.
struct TermCondition {
  TermTableDef supplier;
  QString value;  // the report's current text; empty: no narrowing
};

struct TermRow {
  QVariant key;  // a number, or a text when the table's key is text
  QString text;
};

struct TermTable {
  static constexpr uint32_t kTabPage = 0x1;  // a tab page beside the report
  static constexpr uint32_t kMenu = 0x2;     // listed in "数据维护(&A)"

  TermTableDef def;
  int columnId = 0;
  QString title;
  uint32_t flags = kTabPage | kMenu;
  std::vector<TermCondition> conditions;
};

// The report writer's term tables: definitions and conditions read from
// V_RPT_TAB_DEF and V_RPT_TAB_COND, the values the report's columns give the
// conditions, and the reading and maintenance of the tables' rows. Table and
// column names come from the definitions and must be plain SQL names; every
// value is bound.
class TermTables {
 public:
  enum class Outcome {
    Done,
    InUse,            // message 138
    NoSupplierValue,  // a dependent row needs the supplier's value chosen first
    BadDefinition,    // a name that is not a plain SQL name
    DatabaseError,
  };

  bool Load(db::DbConnection& pacs, QString* error = nullptr);
  const std::vector<TermTable>& Tables() const { return m_tables; }
  const TermTable* Find(int32_t id) const;
  const TermTable* ForColumn(int columnId) const;
  void SetFlags(int32_t id, uint32_t flags);

  // A report column now holds the text: the conditions it supplies take it.
  // Answers the tables whose rows depend on it.
  std::vector<int32_t> ColumnChanged(int columnId, const QString& text);

  // The table's rows that pass its conditions and the extra filter (a combo
  // box's `where`), by the order column (else the text).
  bool Rows(db::DbConnection& pacs, const TermTable& table, const QString& where,
            std::vector<TermRow>& out, QString* error = nullptr) const;
  // Adds a row with the text (cut to the table's width): a key from
  // T_UNIQUE_ID (the plain table name), the order column equal to the key,
  // and for each condition the supplier's key of the chosen value.
  Outcome AddRow(db::DbConnection& pacs, const TermTable& table, const QString& text,
                 QString* error = nullptr) const;
  // Deletes a row unless a dependent table still uses it.
  Outcome DeleteRow(db::DbConnection& pacs, const TermTable& table, const QVariant& key,
                    QString* error = nullptr) const;

 private:
  std::vector<TermTable> m_tables;
};

// Fills the report's lists without a fixed list from their column's term table.
class TermTableLists : public ComboListSource {
 public:
  TermTableLists(TermTables& tables, std::function<db::DbConnection*()> pacs)
      : m_tables(tables), m_pacs(std::move(pacs)) {}
  bool ListFor(int columnId, const QString& where, QStringList& texts, QString& error) override;

 private:
  TermTables& m_tables;
  std::function<db::DbConnection*()> m_pacs;
};

// A plain SQL name (letters, digits and "_", not starting with a digit).
bool IsPlainSqlName(const QString& name);

}  // namespace tolmar::reporter
