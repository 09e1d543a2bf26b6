#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "archive/browser/ArchiveNode.h"
#include "archive/browser/ArchiveReader.h"
#include "archive/browser/ChildLoader.h"
#include "archive/browser/ColumnLayout.h"
#include "archive/browser/NavigationHistory.h"

namespace tolmar::suite {
class StringTable;
}

namespace tolmar::archive {

// What the views are told when the document changes.
enum class UpdateHint {
  CurrentNodeChanged = 0,    // the list shows the current node's children
  ListSelectionChanged = 1,  // the lower pane shows the entry's children
  RebuildTree = 2,
  ExpandSelected = 3,  // select and expand the tree child selected in the list
};

class DocumentObserver {
 public:
  virtual ~DocumentObserver() = default;
  virtual void OnUpdate(UpdateHint /*hint*/, ArchiveNode* /*node*/) {}
  // Around every change of a node's children (the tree keeps its rows in step).
  virtual void OnChildrenAboutToChange(ArchiveNode& /*node*/) {}
  virtual void OnChildrenChanged(ArchiveNode& /*node*/) {}
  // A node's label, thumbnail or row changed.
  virtual void OnNodeChanged(ArchiveNode& /*node*/) {}
  virtual void OnTreeAboutToReset() {}
  virtual void OnTreeReset() {}
  // A child load has started or ended (progress in the status bar).
  virtual void OnLoading(ArchiveNode& /*node*/, bool /*busy*/) {}
  virtual void OnLoadFailed(ArchiveNode& /*node*/, const QString& /*error*/) {}
};

// The questions the document asks the user.
class DocumentPrompts {
 public:
  enum class Answer { Yes, No, Cancel };
  virtual ~DocumentPrompts() = default;
  virtual bool AskYesNo(int messageId, const QString& text) = 0;
  virtual Answer AskYesNoCancel(int messageId, const QString& text) = 0;
};

// What the double-click (or Enter) on a list entry does.
enum class EntryAction { None, ViewImages, WriteReport, ViewImagesThenReport, Expand };

// The archive manager's document: the device tree, the current node, the
// navigation history and the selection rule that loads a node's children.
class CStowmarkDoc {
 public:
  static constexpr int kRootText = 138;
  static constexpr int kReportGroupText = 602;
  static constexpr int kRequeryQuestion = 366;
  static constexpr int kUnsavedDetailsQuestion = 175;

  CStowmarkDoc(const ArchiveReader& reader, ChildLoader& loader, LayoutBook& layouts,
               const suite::StringTable& strings, DocumentPrompts& prompts);
  ~CStowmarkDoc();
  CStowmarkDoc(const CStowmarkDoc&) = delete;
  CStowmarkDoc& operator=(const CStowmarkDoc&) = delete;

  void AddObserver(DocumentObserver* observer);
  void RemoveObserver(DocumentObserver* observer);

  // Asks the Relayhouse for a device's fresh list (code 2) and waits; false
  // when the command failed. Unset: nothing is asked.
  void SetDeviceQuery(std::function<bool(ArchiveNode& device)> query) {
    m_deviceQuery = std::move(query);
  }
  // Saves edited patient details; false when they could not be saved.
  void SetDetailsSaver(std::function<bool(ArchiveNode& entry)> saver) {
    m_detailsSaver = std::move(saver);
  }

  // Builds the tree from the devices: the root, selected, then its first device.
  bool BuildTree(QString* error = nullptr);

  ArchiveNode& Root() { return *m_root; }
  ArchiveNode* Current() const { return m_current; }
  ArchiveNode* Find(uint64_t serial) const { return m_registry.Find(serial); }
  const NodeRegistry& Registry() const { return m_registry; }
  NavigationHistory& History() { return m_history; }
  LayoutBook& Layouts() { return m_layouts; }
  const ArchiveReader& Reader() const { return m_reader; }
  QString LabelOf(const ArchiveNode& node) const;

  // The selection rule: makes the node current and loads its children when
  // they are not loaded (asking first whether a DICOM node is queried again).
  void SelectNode(ArchiveNode& node);
  // Loads a node's children when they are not loaded, without selecting it.
  void EnsureChildren(ArchiveNode& node);
  // True when the node's children are being read.
  bool IsLoading(const ArchiveNode& node) const { return node.loading; }

  // Commands.
  void Refresh();                        // 32776
  void RefreshAll();                     // 32773
  bool Back();                           // 32778
  bool Forward();                        // 32779
  bool Up();                             // 32780
  void SelectAll();                      // 32783
  void ExpandEntry(ArchiveNode& entry);  // 32825 and the double-click "expand"
  void SetInfoMode(int mode);            // 32809 to 32812 on the current device
  // The current device's condition (query bar, condition dialog, 32803).
  ArchiveNode* CurrentDevice() const;
  void SetCondition(ArchiveNode& device, const DeviceCondition& condition);
  void ListSelectionChanged(ArchiveNode* entry);
  // Saves every edited entry (57603); false when one could not be saved.
  bool SaveAllDetails();
  bool HasUnsavedDetails() const;

  // What a double-click on the entry does, by the double-click action (1 to
  // 4; 0 the built-in rule).
  static EntryAction DoubleClickAction(const ArchiveNode& entry, int doubleClickFlag);

  // After a delete: the entries leave the tree and the lists.
  void RemoveEntries(const std::vector<ArchiveNode*>& entries);
  // Makes a node's children load again the next time it is shown.
  void Unload(ArchiveNode& node);

  // Results of child loads arrive here (the loader's completion).
  void ChildrenLoaded(const ChildRequest& request, ChildResult result);
  // A node's thumbnail arrived.
  void ThumbnailLoaded(uint64_t serial, const QImage& image);

 private:
  void Notify(UpdateHint hint, ArchiveNode* node);
  void NodeChanged(ArchiveNode& node);
  void StartLoad(ArchiveNode& node);
  ChildRequest MakeRequest(ArchiveNode& node) const;
  // Yes/No/Cancel on unsaved details; true when the refresh may go on.
  bool CheckUnsavedDetails();

  const ArchiveReader& m_reader;
  ChildLoader& m_loader;
  LayoutBook& m_layouts;
  const suite::StringTable& m_strings;
  DocumentPrompts& m_prompts;
  NodeRegistry m_registry;
  std::unique_ptr<ArchiveNode> m_root;
  ArchiveNode* m_current = nullptr;
  NavigationHistory m_history;
  uint64_t m_nextTicket = 1;
  std::vector<DocumentObserver*> m_observers;
  std::function<bool(ArchiveNode&)> m_deviceQuery;
  std::function<bool(ArchiveNode&)> m_detailsSaver;
};

}  // namespace tolmar::archive
