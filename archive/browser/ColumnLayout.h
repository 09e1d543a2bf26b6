#pragma once

#include <QString>
#include <deque>
#include <vector>

#include "archive/conditions/FormulaBuilder.h"

namespace tolmar::db {
class DbConnection;
}

namespace tolmar::archive {

class ArchiveNode;

// Column flags of the configuration.
namespace ColumnFlag {
inline constexpr int kInLists = 0x800;     // shown by the list views
inline constexpr int kQueryItem = 0x1000;  // offered by the formula builder and
                                           // the patient-information window
}  // namespace ColumnFlag

struct ListColumn {
  QString title;
  int width = 100;
  int format = 0;      // 0 left, 1 right, 2 centre
  int propertyId = 0;  // the property the column shows
  QString type;        // "INTEGER" sorts as numbers
  QString name;        // the SQL column, where the row has one
  int length = 0;
  int flag = 0;

  bool IsInteger() const { return type.toUpper().contains(QStringLiteral("INTEGER")); }
  bool operator==(const ListColumn& other) const = default;
};

// Table numbers of the lists that no device mode names.
namespace LayoutTable {
inline constexpr int kDevices = 0;
inline constexpr int kSeries = 4;
inline constexpr int kImages = 5;
inline constexpr int kReports = 102;
inline constexpr int kStudies = 101;
}  // namespace LayoutTable

// The columns of one list with the sort key it remembers: the column index,
// with bit 0x1000 set for descending; -1 when unsorted.
struct ColumnLayout {
  static constexpr int kDescending = 0x1000;

  int tableNumber = 0;
  std::vector<ListColumn> columns;
  int sortKey = -1;

  bool SameColumns(const ColumnLayout& other) const { return columns == other.columns; }
  int SortColumn() const { return sortKey < 0 ? -1 : (sortKey & ~kDescending); }
  bool SortDescending() const { return sortKey >= 0 && (sortKey & kDescending) != 0; }
  // A click on column c: ascending first, then toggling.
  void ClickColumn(int column);
};

// The "COLCFG" catalogue file of the program folder: rows of the table number
// whose flag has bit 0x800, in file order. Empty when the file is missing.
std::vector<ListColumn> ReadCatalogueColumns(const QString& programFolder, int tableNumber);

// V_COL_CFG: the device's own rows of the table number, or device 0's when the
// device has none, ordered by F_COL_INDEX, keeping rows with flagBit.
// fromDevice tells whose rows were used (-1 when none were found).
bool ReadDatabaseColumns(db::DbConnection& db, int deviceId, int tableNumber, int flagBit,
                         std::vector<ListColumn>& columns, int* fromDevice = nullptr);

// The formula builder's query items for a device and information mode.
bool ReadQueryItems(db::DbConnection& db, int deviceId, int tableNumber,
                    std::vector<QueryItem>& items);

// The layout a list built-in when the configuration names none.
std::vector<ListColumn> BuiltInColumns(int tableNumber);

// Decides and remembers the layouts of the lists: for the table of a node's
// children, the catalogue file first, then the database configuration of the
// node's device, then the built-in layout. Sort keys and widths the user set
// stay with the layout for the rest of the session.
class LayoutBook {
 public:
  LayoutBook(QString programFolder, db::DbConnection* db)
      : m_programFolder(std::move(programFolder)), m_db(db) {}

  // The table number of the list of a node's children.
  static int ChildTable(const ArchiveNode& node);
  ColumnLayout& LayoutFor(const ArchiveNode& node);
  void Forget() { m_layouts.clear(); }

 private:
  struct Entry {
    int deviceId;
    int table;
    ColumnLayout layout;
  };
  QString m_programFolder;
  db::DbConnection* m_db;
  std::deque<Entry> m_layouts;  // references stay valid as it grows
};

}  // namespace tolmar::archive
