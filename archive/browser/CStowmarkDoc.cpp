/*
 * Holds the archive tree shown by the browser and keeps its observers in step with it. Nodes are
 * owned through m_root and found by serial in m_registry, so late callbacks (child loads,
 * thumbnails, history steps) look their node up again or learn it is gone. Selecting an unloaded
 * node submits a ChildRequest carrying a fresh ticket; ChildrenLoaded accepts only an answer whose
 * serial and ticket still match. Each structural change is bracketed by about-to-change and
 * changed notifications, and Unload, RemoveEntries and SelectNode move m_current to a node that
 * still exists when its own node disappears.
 */
#include "archive/browser/CStowmarkDoc.h"

#include <algorithm>

#include "suite/StringTable.h"

namespace tolmar::archive {
namespace {

// Column of the study record read as the parent key when loading a patient node's children.
constexpr int kPatientKeyColumn = 1;
constexpr int kStudyKeyColumn = 20;

// The closest ancestor (or the node itself) that the tree shows.
ArchiveNode* TreeNodeOf(ArchiveNode* node) {
  while (node && !node->BelongsInTree()) node = node->Parent();
  // A null node, or one with no ancestor in the tree, gives null.
  return node;
}

}  // namespace

CStowmarkDoc::CStowmarkDoc(const ArchiveReader& reader, ChildLoader& loader, LayoutBook& layouts,
                           const suite::StringTable& strings, DocumentPrompts& prompts)
    : m_reader(reader),
      m_loader(loader),
      m_layouts(layouts),
      m_strings(strings),
      m_prompts(prompts),
      m_root(std::make_unique<ArchiveNode>(NodeLevel::Root, ArchiveNode::Row())) {
  // Registers the initial root so its serial resolves before BuildTree replaces it.
  m_registry.Adopt(*m_root);
  m_loader.SetCompletion([this](const ChildRequest& request, ChildResult result) {
    ChildrenLoaded(request, std::move(result));
  });
}

// Clearing the completion keeps loads that finish later from calling into a destroyed document.
CStowmarkDoc::~CStowmarkDoc() { m_loader.SetCompletion({}); }

void CStowmarkDoc::AddObserver(DocumentObserver* observer) { m_observers.push_back(observer); }

void CStowmarkDoc::RemoveObserver(DocumentObserver* observer) {
  m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer),
                    m_observers.end());
}

void CStowmarkDoc::Notify(UpdateHint hint, ArchiveNode* node) {
  // Iterates a copy, so an observer may add or remove observers inside its callback.
  for (auto* observer : std::vector<DocumentObserver*>(m_observers)) observer->OnUpdate(hint, node);
}

void CStowmarkDoc::NodeChanged(ArchiveNode& node) {
  for (auto* observer : std::vector<DocumentObserver*>(m_observers)) observer->OnNodeChanged(node);
}

QString CStowmarkDoc::LabelOf(const ArchiveNode& node) const {
  return node.Label(m_strings.Text(kRootText), m_strings.Text(kReportGroupText));
}

bool CStowmarkDoc::BuildTree(QString* error) {
  std::vector<std::unique_ptr<ArchiveNode>> devices;
  QString reason;
  const bool read = m_reader.ReadDevices(devices, reason);
  // The tree is rebuilt even when reading fails, then with no devices; the return value reports
  // the read.
  if (error) *error = reason;
  for (auto* observer : std::vector<DocumentObserver*>(m_observers)) observer->OnTreeAboutToReset();
  // Cleared before the old root is destroyed so it never dangles; views have already dropped old
  // nodes in OnTreeAboutToReset.
  m_current = nullptr;
  m_root = std::make_unique<ArchiveNode>(NodeLevel::Root, ArchiveNode::Row());
  m_registry.Adopt(*m_root);
  for (auto& device : devices) m_root->AddChild(std::move(device));
  m_root->childrenLoaded = true;
  for (auto* observer : std::vector<DocumentObserver*>(m_observers)) observer->OnTreeReset();
  Notify(UpdateHint::RebuildTree, m_root.get());
  SelectNode(*m_root);
  // Selecting the first device starts loading its children.
  if (!m_root->Children().empty()) SelectNode(*m_root->Children().front());
  return read;
}

ArchiveNode* CStowmarkDoc::CurrentDevice() const {
  if (!m_current || m_current->Level() != NodeLevel::Device) return nullptr;
  return m_current;
}

ChildRequest CStowmarkDoc::MakeRequest(ArchiveNode& node) const {
  ChildRequest request;
  request.serial = node.Serial();
  // The ticket lets ChildrenLoaded tell this answer from one of an earlier or abandoned load.
  request.ticket = node.loadTicket;
  request.level = node.Level();
  request.today = QDate::currentDate();
  if (const ArchiveNode* device = node.DeviceNode()) {
    request.deviceId = device->ObjectId();
    request.infoMode = device->infoMode;
    request.discCatalogue = device->discCatalogue;
  }
  switch (node.Level()) {
    case NodeLevel::Device:
      request.condition = node.condition.sql;
      break;
    case NodeLevel::Patient:
      request.parentId = node.StudyRecord()->GetInteger(kPatientKeyColumn);
      break;
    case NodeLevel::Study:
      request.parentId = node.StudyRecord()->GetInteger(kStudyKeyColumn);
      break;
    case NodeLevel::Series:
      request.parentId = node.Series()->id;
      break;
    case NodeLevel::ReportGroup:
      // A report group with no study node keeps the request's default parentId.
      if (const ArchiveNode* study = node.StudyNode()) {
        request.parentId = study->StudyRecord()->GetInteger(kStudyKeyColumn);
      }
      break;
    default:
      break;
  }
  // Requested columns follow the layout the node's list uses.
  for (const ListColumn& column : m_layouts.LayoutFor(node).columns) {
    request.studyColumns.push_back(column.propertyId);
  }
  return request;
}

void CStowmarkDoc::StartLoad(ArchiveNode& node) {
  node.loading = true;
  // A new ticket makes any answer still on its way for this node mismatch and be dropped.
  node.loadTicket = m_nextTicket++;
  for (auto* observer : std::vector<DocumentObserver*>(m_observers))
    observer->OnLoading(node, true);
  m_loader.Submit(MakeRequest(node));
}

void CStowmarkDoc::EnsureChildren(ArchiveNode& node) {
  if (node.childrenLoaded || node.loading || node.Level() == NodeLevel::Root) return;
  StartLoad(node);
}

void CStowmarkDoc::SelectNode(ArchiveNode& selected) {
  const uint64_t serial = selected.Serial();
  m_current = &selected;
  // Only unloaded, idle, non-root nodes load; others just become current.
  if (!selected.childrenLoaded && !selected.loading && selected.Level() != NodeLevel::Root) {
    ArchiveNode& node = selected;
    if (!node.Children().empty()) {
      for (auto* observer : std::vector<DocumentObserver*>(m_observers))
        observer->OnChildrenAboutToChange(node);
      node.ClearChildren();
      for (auto* observer : std::vector<DocumentObserver*>(m_observers))
        observer->OnChildrenChanged(node);
    }
    bool load = true;
    // Only a remote device with an id asks the question; a false from m_deviceQuery skips the
    // load, yet the node still becomes current below.
    if (node.Level() == NodeLevel::Device && node.ObjectId() != 0 && node.Device()->IsRemote() &&
        m_deviceQuery && m_prompts.AskYesNo(kRequeryQuestion, m_strings.Text(kRequeryQuestion))) {
      if (!m_deviceQuery(node)) load = false;
    }
    // The question and the wait let events through: the node may have gone.
    if (m_registry.Find(serial) != &node) {
      // If the current pointer is still the vanished node, it falls back to the root.
      if (m_current == &selected) m_current = m_root.get();
      return;
    }
    if (load) StartLoad(node);
  }
  ArchiveNode& node = selected;
  for (auto& child : node.Children()) child->selected = false;
  NodeChanged(node);
  Notify(UpdateHint::CurrentNodeChanged, &node);
  // Back, Forward and Refresh switch recording off so re-selection adds no history step.
  if (m_history.recording) m_history.Push(node.Serial());
}

void CStowmarkDoc::ChildrenLoaded(const ChildRequest& request, ChildResult result) {
  ArchiveNode* node = m_registry.Find(request.serial);
  // Answers for removed nodes, nodes Unload stopped, or superseded tickets are ignored.
  if (!node || !node->loading || node->loadTicket != request.ticket) return;
  node->loading = false;
  for (auto* observer : std::vector<DocumentObserver*>(m_observers))
    observer->OnLoading(*node, false);
  if (!result.ok) {
    // The node stays unloaded, so the next selection tries again.
    for (auto* observer : std::vector<DocumentObserver*>(m_observers))
      observer->OnLoadFailed(*node, result.error);
    // Current-node views are told again so they can show the failure.
    if (node == m_current) Notify(UpdateHint::CurrentNodeChanged, node);
    return;
  }
  for (auto* observer : std::vector<DocumentObserver*>(m_observers))
    observer->OnChildrenAboutToChange(*node);
  // Old children are destroyed and replaced wholesale by the result.
  node->ClearChildren();
  for (auto& child : result.children) node->AddChild(std::move(child));
  node->childrenLoaded = true;
  for (auto* observer : std::vector<DocumentObserver*>(m_observers))
    observer->OnChildrenChanged(*node);
  NodeChanged(*node);
  if (node == m_current) Notify(UpdateHint::CurrentNodeChanged, node);
  Notify(UpdateHint::ListSelectionChanged, node);
}

void CStowmarkDoc::ThumbnailLoaded(uint64_t serial, const QImage& image) {
  ArchiveNode* node = m_registry.Find(serial);
  // An unknown serial means the node was removed; the image is dropped.
  if (!node) return;
  node->thumbnail = image;
  node->thumbnailLoaded = true;
  NodeChanged(*node);
}

void CStowmarkDoc::Unload(ArchiveNode& node) {
  // Kept as a serial because ClearChildren may destroy the current node.
  const uint64_t currentSerial = m_current ? m_current->Serial() : 0;
  for (auto* observer : std::vector<DocumentObserver*>(m_observers))
    observer->OnChildrenAboutToChange(node);
  node.ClearChildren();
  // Image and Report nodes count as loaded with no children; other levels reload on their next
  // selection.
  node.childrenLoaded = node.Level() == NodeLevel::Image || node.Level() == NodeLevel::Report;
  if (node.loading) {
    node.loading = false;
    for (auto* observer : std::vector<DocumentObserver*>(m_observers))
      observer->OnLoading(node, false);
  }
  node.loadTicket = 0;  // a load still on its way is dropped when it arrives
  for (auto* observer : std::vector<DocumentObserver*>(m_observers))
    observer->OnChildrenChanged(node);
  // If current was a descendant just destroyed, the unloaded node becomes current.
  if (currentSerial && !m_registry.Find(currentSerial)) m_current = &node;
  NodeChanged(node);
}

bool CStowmarkDoc::HasUnsavedDetails() const {
  bool unsaved = false;
  // Visits every registered node; there is no early exit.
  m_registry.ForEach([&](const ArchiveNode& node) { unsaved = unsaved || node.detailsModified; });
  return unsaved;
}

bool CStowmarkDoc::SaveAllDetails() {
  std::vector<ArchiveNode*> edited;
  m_registry.ForEach([&](const ArchiveNode& node) {
    // Nodes are collected first and saved afterwards, outside the registry walk.
    if (node.detailsModified) edited.push_back(const_cast<ArchiveNode*>(&node));
  });
  bool saved = true;
  for (ArchiveNode* node : edited) {
    // Without m_detailsSaver every edited node fails and stays modified.
    if (m_detailsSaver && m_detailsSaver(*node)) {
      node->detailsModified = false;
      node->editedColumns.clear();
    } else {
      saved = false;
    }
  }
  return saved;
}

bool CStowmarkDoc::CheckUnsavedDetails() {
  if (!m_current) return false;
  const NodeLevel level = m_current->Level();
  // The question is asked only at Root or Device level; deeper nodes refresh without it.
  if ((level != NodeLevel::Root && level != NodeLevel::Device) || !HasUnsavedDetails()) return true;
  // Whatever the answer, this refresh does not happen: the user sees the
  // question, decides, and refreshes again.
  if (m_prompts.AskYesNoCancel(kUnsavedDetailsQuestion, m_strings.Text(kUnsavedDetailsQuestion)) ==
      DocumentPrompts::Answer::Yes) {
    SaveAllDetails();
  }
  return false;
}

void CStowmarkDoc::Refresh() {
  if (!m_current || !CheckUnsavedDetails()) return;
  // Cleared because the refresh destroys nodes whose serials the history holds.
  m_history.Clear();
  if (m_current == m_root.get()) {
    BuildTree();
    return;
  }
  ArchiveNode& node = *m_current;
  Unload(node);
  m_history.recording = false;
  // Passing through the root makes node a new selection; Unload left it unloaded, so SelectNode
  // starts a fresh load, and a remote device may ask to requery again.
  SelectNode(*m_root);
  SelectNode(node);
  m_history.recording = true;
}

void CStowmarkDoc::RefreshAll() {
  if (!CheckUnsavedDetails()) return;
  m_history.Clear();
  BuildTree();
}

bool CStowmarkDoc::Back() {
  const uint64_t serial = m_history.Back();
  // Serial 0 means there is no step in that direction.
  ArchiveNode* node = serial ? m_registry.Find(serial) : nullptr;
  if (!node) return false;
  m_history.recording = false;
  SelectNode(*node);
  m_history.recording = true;
  return true;
}

bool CStowmarkDoc::Forward() {
  const uint64_t serial = m_history.Forward();
  ArchiveNode* node = serial ? m_registry.Find(serial) : nullptr;
  if (!node) return false;
  m_history.recording = false;
  SelectNode(*node);
  m_history.recording = true;
  return true;
}

bool CStowmarkDoc::Up() {
  // When current is a list-only node, Up starts from its closest tree ancestor and goes to that
  // ancestor's parent.
  ArchiveNode* node = TreeNodeOf(m_current);
  if (!node || !node->Parent()) return false;
  SelectNode(*node->Parent());
  return true;
}

void CStowmarkDoc::SelectAll() {
  if (!m_current) return;
  // Sets flags only; no observer is notified.
  for (ArchiveNode* child : m_current->ListChildren()) child->selected = true;
}

void CStowmarkDoc::ExpandEntry(ArchiveNode& entry) {
  if (!entry.BelongsInTree()) return;
  Notify(UpdateHint::ExpandSelected, &entry);
  SelectNode(entry);
}

void CStowmarkDoc::ListSelectionChanged(ArchiveNode* entry) {
  // A null entry is still reported, as an empty selection.
  if (entry) EnsureChildren(*entry);
  Notify(UpdateHint::ListSelectionChanged, entry);
}

void CStowmarkDoc::SetInfoMode(int mode) {
  ArchiveNode* device = CurrentDevice();
  // Nothing happens when no device is current, the mode is unchanged, or the device is a disc
  // catalogue.
  if (!device || device->infoMode == mode || device->discCatalogue) return;
  device->infoMode = mode;
  // Refresh reloads the device; MakeRequest passes the new mode on.
  Refresh();
}

void CStowmarkDoc::SetCondition(ArchiveNode& device, const DeviceCondition& condition) {
  // Stored only; it takes effect when the device's children next load, since MakeRequest reads
  // condition.sql.
  device.condition = condition;
}

EntryAction CStowmarkDoc::DoubleClickAction(const ArchiveNode& entry, int doubleClickFlag) {
  // Flags 1 to 3 override the level; with flag 0, an Image views images, a Report is written, a
  // tree node expands.
  switch (doubleClickFlag) {
    case 1:
      return EntryAction::ViewImages;
    case 2:
      return EntryAction::WriteReport;
    case 3:
      return EntryAction::ViewImagesThenReport;
    default:
      break;
  }
  if (entry.Level() == NodeLevel::Image) return EntryAction::ViewImages;
  if (entry.Level() == NodeLevel::Report) return EntryAction::WriteReport;
  return entry.BelongsInTree() ? EntryAction::Expand : EntryAction::None;
}

void CStowmarkDoc::RemoveEntries(const std::vector<ArchiveNode*>& entries) {
  uint64_t currentSerial = m_current ? m_current->Serial() : 0;
  std::vector<uint64_t> serials;
  // Serials are taken first because removing one entry can destroy others in the list, so each is
  // looked up again.
  for (ArchiveNode* entry : entries) serials.push_back(entry->Serial());
  for (uint64_t serial : serials) {
    ArchiveNode* entry = m_registry.Find(serial);
    // Entries already gone, or the root, are skipped.
    if (!entry || !entry->Parent()) continue;
    ArchiveNode* parent = entry->Parent();
    for (auto* observer : std::vector<DocumentObserver*>(m_observers))
      observer->OnChildrenAboutToChange(*parent);
    parent->RemoveChild(entry);
    for (auto* observer : std::vector<DocumentObserver*>(m_observers))
      observer->OnChildrenChanged(*parent);
    NodeChanged(*parent);
    if (currentSerial && !m_registry.Find(currentSerial)) {
      m_current = parent;
      // Updating the serial lets a later removal of this parent move current further up.
      currentSerial = parent->Serial();
    }
  }
  // One final notice, even when current did not change.
  if (m_current) Notify(UpdateHint::CurrentNodeChanged, m_current);
}

}  // namespace tolmar::archive
