#pragma once

#include <QImage>
#include <QMap>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <variant>
#include <vector>

#include "archive/conditions/SqlCondition.h"
#include "database/ReportRecord.h"
#include "database/StudyRecord.h"

namespace tolmar::archive {

enum class NodeLevel {
  Root = 0,
  Device = 1,
  Patient = 2,
  Study = 3,
  Series = 4,
  Image = 5,
  Report = 6,
  ReportGroup = 7,
};

// What the commands may do with an entry.
namespace Capability {
inline constexpr int kCopy = 0x1;
inline constexpr int kTextWithoutLevel = 0x4;
inline constexpr int kDelete = 0x8;
inline constexpr int kEditDetails = 0x10;
inline constexpr int kView = 0x20;
inline constexpr int kWriteReport = 0x1000;
}  // namespace Capability

// Device types the commands look for.
namespace DeviceType {
inline constexpr int kDiscBuffer = 2;
inline constexpr int kDiscWriter = 5;
inline constexpr int kPatientList = 6;
inline constexpr int kScanning = 16;
inline constexpr int kCapture = 17;
inline constexpr int kDiscBufferAlt = 23;
inline constexpr int kRisLinked = 104;
}  // namespace DeviceType

// Property numbers of rows that are not study records (study and patient rows
// are read by the study record's column ids, reports by the report record's).
namespace Property {
inline constexpr int kDeviceName = 150;
inline constexpr int kDeviceType = 151;
inline constexpr int kDeviceId = 152;
inline constexpr int kSeriesId = 300;
inline constexpr int kSeriesUid = 301;
inline constexpr int kSeriesNumber = 302;
inline constexpr int kSeriesModality = 303;
inline constexpr int kSeriesDescription = 304;
inline constexpr int kSeriesBodyPart = 305;
inline constexpr int kSeriesImageCount = 306;
inline constexpr int kImageId = 400;
inline constexpr int kImageUid = 401;
inline constexpr int kImageNumber = 402;
inline constexpr int kImageFrames = 403;
inline constexpr int kImageFileName = 404;
inline constexpr int kImageSopClass = 405;
}  // namespace Property

// One T_DEVICE row with its T_DEV_PARAM values.
struct DeviceInfo {
  int32_t id = 0;
  QString name;
  int32_t type = 0;
  int32_t owner = 0;
  int32_t flag = 0;
  QMap<QString, QString> params;  // parameter name -> value

  // A DICOM node: its lists come from the Relayhouse's last query of it.
  bool IsRemote() const { return params.contains(QStringLiteral("AETitle")); }
  QString Param(const QString& paramName) const { return params.value(paramName); }
  // The mode the device starts in: its "InfoMode" parameter when that is a
  // known mode, else patients for a DICOM node and studies for an archive.
  int DefaultInfoMode() const;
};

struct SeriesInfo {
  int32_t id = 0;
  int32_t studyId = 0;
  QString uid;
  int32_t number = 0;
  QString modality;
  QString description;
  QString bodyPart;
  int32_t imageCount = 0;
};

struct ImageInfo {
  int32_t id = 0;
  int32_t seriesId = 0;
  QString uid;
  QString sopClassUid;
  int32_t number = 0;
  int32_t frames = 0;
  QString filePath;  // full path of the image file
};

struct ReportInfo {
  db::REPORT_RECORD report;
  db::STUDY_RECORD study;  // the study's columns the list shows
};

// The condition stored on a device node (query bar, condition dialog).
struct DeviceCondition {
  SqlCondition sql;
  QString deviceForm;
  bool save = false;
  bool IsEmpty() const { return sql.IsEmpty() && deviceForm.isEmpty(); }
};

class NodeRegistry;

// One node of the device tree. A node owns its children; every node has a
// serial number that is never reused, by which work done elsewhere (the
// child loader, the thumbnail thread) finds it again or learns it is gone.
class ArchiveNode {
 public:
  using Row =
      std::variant<std::monostate, DeviceInfo, db::STUDY_RECORD, SeriesInfo, ImageInfo, ReportInfo>;

  ArchiveNode(NodeLevel level, Row row);
  ~ArchiveNode();
  ArchiveNode(const ArchiveNode&) = delete;
  ArchiveNode& operator=(const ArchiveNode&) = delete;

  uint64_t Serial() const { return m_serial; }
  NodeLevel Level() const { return m_level; }
  ArchiveNode* Parent() const { return m_parent; }

  // Children.
  ArchiveNode& AddChild(std::unique_ptr<ArchiveNode> child);
  void RemoveChild(const ArchiveNode* child);
  void ClearChildren();
  const std::vector<std::unique_ptr<ArchiveNode>>& Children() const { return m_children; }
  int ChildCount() const { return static_cast<int>(m_children.size()); }
  int IndexOf(const ArchiveNode* child) const;
  // Children shown in the tree (images and reports are list entries only),
  // kept up to date as children come and go, with each one's row among them.
  const std::vector<ArchiveNode*>& TreeChildren() const { return m_treeChildren; }
  int TreeRow() const { return m_treeRow; }
  // Children shown in a list (report groups are tree items only).
  std::vector<ArchiveNode*> ListChildren() const;
  bool BelongsInTree() const;
  bool BelongsInList() const { return m_level != NodeLevel::ReportGroup; }

  // Rows.
  const Row& RowData() const { return m_row; }
  Row& RowData() { return m_row; }
  const DeviceInfo* Device() const { return std::get_if<DeviceInfo>(&m_row); }
  const db::STUDY_RECORD* StudyRecord() const { return std::get_if<db::STUDY_RECORD>(&m_row); }
  db::STUDY_RECORD* StudyRecord() { return std::get_if<db::STUDY_RECORD>(&m_row); }
  const SeriesInfo* Series() const { return std::get_if<SeriesInfo>(&m_row); }
  const ImageInfo* Image() const { return std::get_if<ImageInfo>(&m_row); }
  const ReportInfo* Report() const { return std::get_if<ReportInfo>(&m_row); }

  // The ancestor device (itself for a device); null above the devices.
  ArchiveNode* DeviceNode();
  const ArchiveNode* DeviceNode() const;
  // The ancestor study (itself for a study); null when there is none.
  const ArchiveNode* StudyNode() const;

  // A property by number as text: study and patient rows by study column id,
  // reports by report column id and then by study column id.
  QString Property(int propertyId) const;
  QString Name() const;
  // Tree label: "%s(%ld)" with the number of children once they are loaded.
  QString Label(const QString& rootText, const QString& reportGroupText) const;
  int Icon() const;
  int Capabilities() const;
  bool Has(int capability) const { return (Capabilities() & capability) != 0; }
  // "STUDY", "SERIES", ...; empty for the root, devices and report groups.
  QString LevelName() const;
  // The numeric key of the row (device, patient, study, series, image, report).
  int32_t ObjectId() const;
  // The unique identifier of the row, trimmed; empty when it has none.
  QString ObjectUid() const;

  // State.
  int infoMode = 0;  // devices: how they list their entries
  bool childrenLoaded = false;
  bool loading = false;     // a child load is on its way
  uint64_t loadTicket = 0;  // the child load whose result is awaited
  bool selected = false;    // selected in the list
  bool thumbnailLoaded = false;
  QImage thumbnail;
  bool detailsModified = false;    // patient details edited and not saved
  std::vector<int> editedColumns;  // which study columns, for the save
  void MarkEdited(int columnId) {
    detailsModified = true;
    if (std::find(editedColumns.begin(), editedColumns.end(), columnId) == editedColumns.end()) {
      editedColumns.push_back(columnId);
    }
  }
  bool fullRecord = false;     // the study record holds every column
  DeviceCondition condition;   // devices
  bool discCatalogue = false;  // devices: entries from the catalogue files
  QString discLabel;           // devices: the disc's "DISKID" text

 private:
  friend class NodeRegistry;
  void Register(NodeRegistry* registry);

  uint64_t m_serial;
  NodeLevel m_level;
  Row m_row;
  ArchiveNode* m_parent = nullptr;
  NodeRegistry* m_registry = nullptr;
  std::vector<std::unique_ptr<ArchiveNode>> m_children;
  std::vector<ArchiveNode*> m_treeChildren;
  int m_treeRow = -1;

  void RebuildTreeChildren();
};

// The live nodes of one document by serial number.
class NodeRegistry {
 public:
  ArchiveNode* Find(uint64_t serial) const;
  // Registers a node and everything below it.
  void Adopt(ArchiveNode& node) { node.Register(this); }
  size_t Size() const { return m_nodes.size(); }
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (const auto& [serial, node] : m_nodes) visit(*node);
  }

 private:
  friend class ArchiveNode;
  std::unordered_map<uint64_t, ArchiveNode*> m_nodes;
};

}  // namespace tolmar::archive
