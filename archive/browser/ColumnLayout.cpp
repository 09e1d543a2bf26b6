/*
 * Decides the column layouts of the list views from three sources: fixed-offset records of the
 * COLCFG catalogue file, rows of V_COL_CFG read through a database connection, and built-in column
 * sets. LayoutBook::LayoutFor tries these sources in that order for the table of a node's
 * children. It keeps each result per device and table, so later calls return the same object with
 * its sort key. The sort key packs a column index and a descending bit into one int.
 */
#include "archive/browser/ColumnLayout.h"

#include <QFile>
#include <span>

#include "archive/browser/ArchiveNode.h"
#include "archive/browser/InformationMode.h"
#include "database/DbConnection.h"
#include "database/StudyColumns.h"
#include "dicom/ByteReader.h"
#include "dicom/CatalogueTable.h"
#include "suite/Gb18030.h"

namespace tolmar::archive {
namespace {

// Record offsets of "COLCFG".
constexpr size_t kTableOffset = 4;
// Byte offsets inside one COLCFG record. kRecordMinimum covers the 4-byte flag at 128, so a file
// whose records are shorter is not read at all.
constexpr size_t kColumnIdOffset = 8;
constexpr size_t kTitleOffset = 77;
constexpr size_t kTitleSize = 17;
constexpr size_t kTypeOffset = 94;
constexpr size_t kTypeSize = 22;  // up to the format field
constexpr size_t kFormatOffset = 116;
constexpr size_t kWidthOffset = 124;
constexpr size_t kFlagOffset = 128;
constexpr size_t kRecordMinimum = 132;

// Reads a fixed-size text field up to its first zero byte, decodes it from GB18030 and trims it. A
// field that runs past the record's end is cut to what is there.
QString ReadText(std::span<const uint8_t> record, size_t offset, size_t size) {
  const auto field = record.subspan(offset, std::min(size, record.size() - offset));
  size_t length = 0;
  while (length < field.size() && field[length] != 0) ++length;
  return suite::FromGb18030(QByteArray(reinterpret_cast<const char*>(field.data()),
                                       static_cast<qsizetype>(length)))
      .trimmed();
}

// Every built-in column is flagged as shown in lists; format 1 right-aligns it.
ListColumn Column(const char* title, int width, int propertyId, bool integer, int format = 0) {
  ListColumn column;
  column.title = QString::fromUtf8(title);
  column.width = width;
  column.propertyId = propertyId;
  column.type = integer ? QStringLiteral("INTEGER") : QStringLiteral("VARCHAR");
  column.format = format;
  column.flag = ColumnFlag::kInLists;
  return column;
}

}  // namespace

// Example: from sortKey -1, a click on column 2 gives 2 (ascending), a second click gives 0x1002
// (descending), and a third gives 2 again. A click on column 3 while the key is 0x1002 gives 3,
// ascending.
void ColumnLayout::ClickColumn(int column) {
  if (SortColumn() == column) {
    sortKey ^= kDescending;
  } else {
    sortKey = column;
  }
}

std::vector<ListColumn> ReadCatalogueColumns(const QString& programFolder, int tableNumber) {
  std::vector<ListColumn> columns;
  CatalogueTable table;
  if (!table.Open(QFile::encodeName(programFolder + QStringLiteral("COLCFG")).toStdString())) {
    return columns;
  }
  if (table.RecordSize() < static_cast<int>(kRecordMinimum)) return columns;
  std::vector<uint8_t> record;
  for (table.First(); !table.AtEnd(); table.Move(1)) {
    // A failed read ends the scan and keeps the columns read so far.
    if (!table.ReadRecord(record)) break;
    const std::span<const uint8_t> bytes(record);
    if (ReadI32At(bytes, kTableOffset) != tableNumber) continue;
    const int32_t flag = ReadI32At(bytes, kFlagOffset);
    if ((flag & ColumnFlag::kInLists) == 0) continue;
    ListColumn column;
    column.propertyId = ReadI32At(bytes, kColumnIdOffset);
    column.title = ReadText(bytes, kTitleOffset, kTitleSize);
    column.type = ReadText(bytes, kTypeOffset, kTypeSize);
    column.format = ReadI32At(bytes, kFormatOffset);
    column.width = ReadI32At(bytes, kWidthOffset);
    column.flag = flag;
    // Only columns whose id is a known study column get an SQL name.
    if (const auto* study = db::FindStudyColumn(column.propertyId)) {
      column.name = QString::fromLatin1(study->name);
    }
    columns.push_back(column);
  }
  return columns;
}

bool ReadDatabaseColumns(db::DbConnection& db, int deviceId, int tableNumber, int flagBit,
                         std::vector<ListColumn>& columns, int* fromDevice) {
  columns.clear();
  if (fromDevice) *fromDevice = -1;
  const QString select = QStringLiteral(
      "SELECT F_COL_ID,F_COL_NAME,F_COL_TITLE,F_COL_TYPE,F_COL_LEN,F_COL_FORMAT,F_COL_WIDTH,"
      "F_COL_FLAG FROM V_COL_CFG WHERE F_DEV_ID=? AND F_TAB_ID=? AND F_COL_FLAG<>0 "
      "ORDER BY F_COL_INDEX");
  // Tries the device's own rows, then device 0's. A device that has any rows ends the search, even
  // if none of them has flagBit. When deviceId is 0 an empty first result breaks out, so device 0
  // is never asked twice.
  for (const int device : {deviceId, 0}) {
    std::vector<db::SqlRow> rows;
    if (!db.Select(select, {device, tableNumber}, rows)) return false;
    if (rows.empty()) {
      if (device == 0) break;
      continue;
    }
    if (fromDevice) *fromDevice = device;
    for (const auto& row : rows) {
      const int flag = row.value(7).toInt();
      // Device 0's layout is the default one: only positive flags count there.
      if (device == 0 && device != deviceId && flag <= 0) continue;
      if ((flag & flagBit) == 0) continue;
      ListColumn column;
      column.propertyId = row.value(0).toInt();
      column.name = row.value(1).toString().trimmed();
      column.title = row.value(2).toString().trimmed();
      column.type = row.value(3).toString().trimmed();
      column.length = row.value(4).toInt();
      column.format = row.value(5).toInt();
      column.width = row.value(6).toInt();
      column.flag = flag;
      columns.push_back(column);
    }
    break;
  }
  return true;
}

bool ReadQueryItems(db::DbConnection& db, int deviceId, int tableNumber,
                    std::vector<QueryItem>& items) {
  std::vector<ListColumn> columns;
  if (!ReadDatabaseColumns(db, deviceId, tableNumber, ColumnFlag::kQueryItem, columns)) {
    return false;
  }
  items.clear();
  for (const auto& column : columns) {
    // Rows without an SQL column name cannot become query items.
    if (column.name.isEmpty()) continue;
    items.push_back({column.title, column.name, column.type, column.length});
  }
  return true;
}

// Fixed layouts cover the devices, series, images and reports tables. Every other table number,
// including the studies table and the device information modes, gets the listed study columns.
std::vector<ListColumn> BuiltInColumns(int tableNumber) {
  switch (tableNumber) {
    case LayoutTable::kDevices:
      return {Column("设备名称", 200, Property::kDeviceName, false),
              Column("设备号", 60, Property::kDeviceId, true, 1),
              Column("设备类型", 60, Property::kDeviceType, true, 1)};
    case LayoutTable::kSeries:
      return {Column("序列号", 60, Property::kSeriesNumber, true, 1),
              Column("序列描述", 180, Property::kSeriesDescription, false),
              Column("设备类型", 60, Property::kSeriesModality, false),
              Column("检查部位", 100, Property::kSeriesBodyPart, false),
              Column("图像数", 60, Property::kSeriesImageCount, true, 1)};
    case LayoutTable::kImages:
      return {Column("图像号", 60, Property::kImageNumber, true, 1),
              Column("文件名", 160, Property::kImageFileName, false),
              Column("帧数", 50, Property::kImageFrames, true, 1),
              Column("图像UID", 260, Property::kImageUid, false)};
    case LayoutTable::kReports:
      return {Column("病人姓名", 120, 4, false),  Column("检查日期", 100, 24, false),
              Column("书写日期", 100, 94, false), Column("报告医生", 80, 96, false),
              Column("审核日期", 100, 95, false), Column("审核医生", 80, 97, false)};
    default:
      break;
  }
  // A study table: every listed study column.
  std::vector<ListColumn> columns;
  for (const auto& study : db::StudyColumns()) {
    if (!study.listed) continue;
    // Integer study columns are 60 wide and right-aligned; text columns are 100 wide and
    // left-aligned.
    ListColumn column = Column(study.title, study.isInteger ? 60 : 100, study.columnId,
                               study.isInteger, study.isInteger ? 1 : 0);
    column.name = QString::fromLatin1(study.name);
    columns.push_back(column);
  }
  return columns;
}

// A device's children list takes the device's information mode as its table number. Image and
// report nodes fall back to the images table.
int LayoutBook::ChildTable(const ArchiveNode& node) {
  switch (node.Level()) {
    case NodeLevel::Root:
      return LayoutTable::kDevices;
    case NodeLevel::Device:
      return node.infoMode;
    case NodeLevel::Patient:
      return LayoutTable::kStudies;
    case NodeLevel::Study:
      return LayoutTable::kSeries;
    case NodeLevel::Series:
      return LayoutTable::kImages;
    case NodeLevel::ReportGroup:
      return LayoutTable::kReports;
    case NodeLevel::Image:
    case NodeLevel::Report:
      break;
  }
  return LayoutTable::kImages;
}

ColumnLayout& LayoutBook::LayoutFor(const ArchiveNode& node) {
  const int table = ChildTable(node);
  const ArchiveNode* device = node.DeviceNode();
  // Nodes outside any device, such as the root, share the layouts of device id 0.
  const int deviceId = device ? device->ObjectId() : 0;
  for (Entry& entry : m_layouts) {
    if (entry.deviceId == deviceId && entry.table == table) return entry.layout;
  }
  ColumnLayout layout;
  layout.tableNumber = table;
  // The devices list skips the configuration and always gets the built-in device columns.
  if (table != LayoutTable::kDevices) {
    layout.columns = ReadCatalogueColumns(m_programFolder, table);
    if (layout.columns.empty() && m_db) {
      // The database is asked only when the catalogue file gave nothing. A failure there is
      // ignored and leads to the built-in layout.
      ReadDatabaseColumns(*m_db, deviceId, table, ColumnFlag::kInLists, layout.columns);
    }
  }
  if (layout.columns.empty()) layout.columns = BuiltInColumns(table);
  m_layouts.push_back({deviceId, table, std::move(layout)});
  // Callers may keep this reference across later LayoutFor calls, but not across Forget.
  return m_layouts.back().layout;
}

}  // namespace tolmar::archive
