/*
 * Nodes of an archive browser's tree: root, devices, patients, studies, series, images, reports
 * and report groups, each holding the row alternative for its level. A node owns its children
 * through unique_ptr and keeps a second vector of raw pointers to the children shown in the tree,
 * each with its row among them. Serial numbers come from a process-wide atomic counter, and
 * NodeRegistry maps serials to live nodes. Registration spreads down the subtree and the
 * destructor removes the entry, so Find gives null for a destroyed node. The text, icon,
 * capability and key accessors switch on the level and dereference the matching row, so a node's
 * level and row alternative must agree.
 */
#include "archive/browser/ArchiveNode.h"

#include <QFileInfo>
#include <atomic>

#include "archive/browser/InformationMode.h"

namespace tolmar::archive {
namespace {

// Starts at 1 and is never reset, and the atomic increment keeps serials distinct across threads.
std::atomic<uint64_t> g_nextSerial{1};

QString Utf8(const std::string& text) { return QString::fromUtf8(text).trimmed(); }

// Study record columns the labels use.
constexpr int kPatientNo = 3;
constexpr int kPatientName = 4;
constexpr int kStudyKey = 20;
constexpr int kStudyUid = 21;
constexpr int kStudyDate = 24;
constexpr int kModality = 56;
constexpr int kPatientKey = 1;

}  // namespace

// A missing or non-numeric parameter reads as 0 through toInt, and that is used only if
// IsKnownInfoMode accepts it.
int DeviceInfo::DefaultInfoMode() const {
  const int mode = params.value(QStringLiteral("InfoMode")).trimmed().toInt();
  if (IsKnownInfoMode(mode)) return mode;
  return IsRemote() ? InfoMode::kStandardPatient : InfoMode::kEnhancedStudy;
}

// infoMode is set only for device rows, because Device() is null for every other row.
ArchiveNode::ArchiveNode(NodeLevel level, Row row)
    : m_serial(g_nextSerial.fetch_add(1)), m_level(level), m_row(std::move(row)) {
  if (const DeviceInfo* device = Device()) infoMode = device->DefaultInfoMode();
  // Images and reports are leaves: there is nothing to load below them.
  childrenLoaded = level == NodeLevel::Image || level == NodeLevel::Report;
}

// Clearing the children first lets each descendant's destructor remove its own registry entry
// before this node removes its own. The registry must outlive the nodes registered in it.
ArchiveNode::~ArchiveNode() {
  m_children.clear();
  if (m_registry) m_registry->m_nodes.erase(m_serial);
}

// Moving to another registry, or to null, erases the entry in the old one. Registering again in
// the same registry overwrites the entry. The call reaches every descendant.
void ArchiveNode::Register(NodeRegistry* registry) {
  if (m_registry && m_registry != registry) m_registry->m_nodes.erase(m_serial);
  m_registry = registry;
  if (registry) registry->m_nodes[m_serial] = this;
  for (auto& child : m_children) child->Register(registry);
}

// The child joins this node's registry, or leaves its old one when this node has none. Tree rows
// only grow here, so the new row equals the current tree count.
ArchiveNode& ArchiveNode::AddChild(std::unique_ptr<ArchiveNode> child) {
  child->m_parent = this;
  child->Register(m_registry);
  m_children.push_back(std::move(child));
  ArchiveNode& added = *m_children.back();
  if (added.BelongsInTree()) {
    added.m_treeRow = static_cast<int>(m_treeChildren.size());
    m_treeChildren.push_back(&added);
  }
  return added;
}

// Renumbers the tree rows, because a removal shifts every later tree child up by one.
void ArchiveNode::RebuildTreeChildren() {
  m_treeChildren.clear();
  for (const auto& child : m_children) {
    if (!child->BelongsInTree()) continue;
    child->m_treeRow = static_cast<int>(m_treeChildren.size());
    m_treeChildren.push_back(child.get());
  }
}

// Erasing the unique_ptr destroys the child and its subtree, which unregisters them. A pointer
// that is not a child changes nothing.
void ArchiveNode::RemoveChild(const ArchiveNode* child) {
  for (auto it = m_children.begin(); it != m_children.end(); ++it) {
    if (it->get() == child) {
      m_children.erase(it);
      RebuildTreeChildren();
      return;
    }
  }
}

// The tree pointers are dropped first, so they never refer to destroyed children.
void ArchiveNode::ClearChildren() {
  m_treeChildren.clear();
  m_children.clear();
}

// Gives the index among all children, which can differ from TreeRow, or -1 when the pointer is not
// a child.
int ArchiveNode::IndexOf(const ArchiveNode* child) const {
  for (size_t i = 0; i < m_children.size(); ++i) {
    if (m_children[i].get() == child) return static_cast<int>(i);
  }
  return -1;
}

bool ArchiveNode::BelongsInTree() const {
  return m_level != NodeLevel::Image && m_level != NodeLevel::Report;
}

std::vector<ArchiveNode*> ArchiveNode::ListChildren() const {
  std::vector<ArchiveNode*> children;
  children.reserve(m_children.size());
  for (const auto& child : m_children) {
    if (child->BelongsInList()) children.push_back(child.get());
  }
  return children;
}

ArchiveNode* ArchiveNode::DeviceNode() {
  ArchiveNode* node = this;
  while (node && node->m_level != NodeLevel::Device) node = node->m_parent;
  return node;
}

const ArchiveNode* ArchiveNode::DeviceNode() const {
  return const_cast<ArchiveNode*>(this)->DeviceNode();
}

// The walk stops at a device, so a study is never looked for above the devices.
const ArchiveNode* ArchiveNode::StudyNode() const {
  const ArchiveNode* node = this;
  while (node && node->m_level != NodeLevel::Study) {
    if (node->m_level == NodeLevel::Device) return nullptr;
    node = node->m_parent;
  }
  return node;
}

// Study rows serve both patient and study nodes. For reports, a column the report record has wins,
// except kStudyKey, which always comes from the study record.
QString ArchiveNode::Property(int propertyId) const {
  switch (m_level) {
    case NodeLevel::Device: {
      const DeviceInfo& device = *Device();
      if (propertyId == Property::kDeviceName) return device.name;
      if (propertyId == Property::kDeviceType) return QString::number(device.type);
      if (propertyId == Property::kDeviceId) return QString::number(device.id);
      return {};
    }
    case NodeLevel::Patient:
    case NodeLevel::Study:
      return Utf8(StudyRecord()->GetColumn(propertyId));
    case NodeLevel::Series: {
      const SeriesInfo& series = *Series();
      switch (propertyId) {
        case Property::kSeriesId:
          return QString::number(series.id);
        case Property::kSeriesUid:
          return series.uid;
        case Property::kSeriesNumber:
          return QString::number(series.number);
        case Property::kSeriesModality:
          return series.modality;
        case Property::kSeriesDescription:
          return series.description;
        case Property::kSeriesBodyPart:
          return series.bodyPart;
        case Property::kSeriesImageCount:
          return QString::number(series.imageCount);
        default:
          return {};
      }
    }
    case NodeLevel::Image: {
      const ImageInfo& image = *Image();
      switch (propertyId) {
        case Property::kImageId:
          return QString::number(image.id);
        case Property::kImageUid:
          return image.uid;
        case Property::kImageNumber:
          return QString::number(image.number);
        case Property::kImageFrames:
          return QString::number(image.frames);
        case Property::kImageFileName:
          return QFileInfo(image.filePath).fileName();
        case Property::kImageSopClass:
          return image.sopClassUid;
        default:
          return {};
      }
    }
    case NodeLevel::Report: {
      const ReportInfo& report = *Report();
      if (report.report.HasColumn(propertyId) && propertyId != kStudyKey) {
        return Utf8(report.report.GetColumn(propertyId));
      }
      return Utf8(report.study.GetColumn(propertyId));
    }
    case NodeLevel::Root:
    case NodeLevel::ReportGroup:
      break;
  }
  return {};
}

// Empty parts are dropped, since QString compares empty and null as equal. Example: a study
// without a patient name gives just its date's first 10 characters and its modality. A report with
// neither date nor writer falls back to its id.
QString ArchiveNode::Name() const {
  switch (m_level) {
    case NodeLevel::Device:
      return Device()->name;
    case NodeLevel::Patient: {
      const QString name = Property(kPatientName);
      return name.isEmpty() ? Property(kPatientNo) : name;
    }
    case NodeLevel::Study: {
      QStringList parts{Property(kPatientName), Property(kStudyDate).left(10), Property(kModality)};
      parts.removeAll(QString());
      return parts.join(u' ');
    }
    case NodeLevel::Series: {
      const SeriesInfo& series = *Series();
      QStringList parts{QString::number(series.number), series.description};
      if (!series.modality.isEmpty()) parts << QStringLiteral("(%1)").arg(series.modality);
      parts.removeAll(QString());
      return parts.join(u' ');
    }
    case NodeLevel::Image:
      return QFileInfo(Image()->filePath).fileName();
    case NodeLevel::Report: {
      const db::REPORT_RECORD& report = Report()->report;
      QStringList parts{Utf8(report.F_RPT_WRITE_DATE), Utf8(report.F_RPT_WRITER)};
      parts.removeAll(QString());
      return parts.isEmpty() ? QString::number(report.F_RPT_ID) : parts.join(u' ');
    }
    case NodeLevel::Root:
    case NodeLevel::ReportGroup:
      break;
  }
  return {};
}

// Counts all children, including images and reports that the tree hides. Example: a device
// "Archive" with disc label "D1" and 3 children gives "Archive[D1](3)".
QString ArchiveNode::Label(const QString& rootText, const QString& reportGroupText) const {
  QString name = m_level == NodeLevel::Root          ? rootText
                 : m_level == NodeLevel::ReportGroup ? reportGroupText
                                                     : Name();
  if (m_level == NodeLevel::Device && !discLabel.isEmpty()) {
    name = QStringLiteral("%1[%2]").arg(name, discLabel);
  }
  if (!m_children.empty()) return QStringLiteral("%1(%2)").arg(name).arg(m_children.size());
  return name;
}

// Report flag 0x1000 is checked before 0x2000. Device types outside 0..9 get icon 0.
int ArchiveNode::Icon() const {
  switch (m_level) {
    case NodeLevel::Root:
      return 10;
    case NodeLevel::ReportGroup:
      return 11;
    case NodeLevel::Report: {
      const int32_t flags = Report()->report.F_RPT_FLAG;
      if (flags & 0x1000) return 13;
      if (flags & 0x2000) return 14;
      return 12;
    }
    case NodeLevel::Patient:
      return 15;
    case NodeLevel::Study:
      return 16;
    case NodeLevel::Series:
      return 17;
    case NodeLevel::Image:
      return 18;
    case NodeLevel::Device: {
      const int type = Device()->type;
      return type >= 0 && type < 10 ? type : 0;
    }
  }
  return 0;
}

// A node is read-only when its ancestor device is a disc catalogue. That removes copy, delete and
// editing but keeps viewing and report writing. Root, devices and report groups get no
// capabilities.
int ArchiveNode::Capabilities() const {
  using namespace Capability;
  // The disc catalogue is read-only: its entries are viewed and reported on.
  const ArchiveNode* device = DeviceNode();
  const bool readOnly = device && device->discCatalogue;
  switch (m_level) {
    case NodeLevel::Patient:
      return readOnly ? 0 : kCopy | kDelete | kEditDetails;
    case NodeLevel::Study:
      return (readOnly ? 0 : kCopy | kDelete | kEditDetails) | kView | kWriteReport;
    case NodeLevel::Series:
    case NodeLevel::Image:
      return (readOnly ? 0 : kCopy | kDelete) | kView;
    case NodeLevel::Report:
      return (readOnly ? 0 : kCopy | kDelete) | kWriteReport;
    case NodeLevel::Root:
    case NodeLevel::Device:
    case NodeLevel::ReportGroup:
      break;
  }
  return 0;
}

QString ArchiveNode::LevelName() const {
  switch (m_level) {
    case NodeLevel::Patient:
      return QStringLiteral("PATIENT");
    case NodeLevel::Study:
      return QStringLiteral("STUDY");
    case NodeLevel::Series:
      return QStringLiteral("SERIES");
    case NodeLevel::Image:
      return QStringLiteral("IMAGE");
    case NodeLevel::Report:
      return QStringLiteral("REPORT");
    default:
      return {};
  }
}

// Patients and studies read different integer columns of the same study record.
int32_t ArchiveNode::ObjectId() const {
  switch (m_level) {
    case NodeLevel::Device:
      return Device()->id;
    case NodeLevel::Patient:
      return StudyRecord()->GetInteger(kPatientKey);
    case NodeLevel::Study:
      return StudyRecord()->GetInteger(kStudyKey);
    case NodeLevel::Series:
      return Series()->id;
    case NodeLevel::Image:
      return Image()->id;
    case NodeLevel::Report:
      return Report()->report.F_RPT_ID;
    default:
      return 0;
  }
}

// Patients, devices, report groups and the root have no uid and give an empty string.
QString ArchiveNode::ObjectUid() const {
  switch (m_level) {
    case NodeLevel::Study:
      return Utf8(StudyRecord()->GetColumn(kStudyUid));
    case NodeLevel::Series:
      return Series()->uid.trimmed();
    case NodeLevel::Image:
      return Image()->uid.trimmed();
    case NodeLevel::Report:
      return Utf8(Report()->report.F_RPT_UID);
    default:
      return {};
  }
}

// Null for a serial never registered, or for one whose node has been destroyed or moved to another
// registry.
ArchiveNode* NodeRegistry::Find(uint64_t serial) const {
  const auto it = m_nodes.find(serial);
  return it == m_nodes.end() ? nullptr : it->second;
}

}  // namespace tolmar::archive
