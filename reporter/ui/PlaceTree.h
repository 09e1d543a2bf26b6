#pragma once

#include <QTreeWidget>
#include <cstdint>

namespace tolmar::reporter {

struct DictionaryContext;
struct PlaceNode;

// The examination places under their modalities: the places of level 1 below
// a modality, a place's children read when it is expanded.
class PlaceTree : public QTreeWidget {
  Q_OBJECT
 public:
  PlaceTree(const DictionaryContext& context, QWidget* parent = nullptr);

  // Reads the tree again and selects the modality and, when it has one of
  // that name, the place (the report's columns 56 and 25).
  void Reload(int32_t modalityId, const QString& placeName);
  int32_t SelectedModality() const;
  // The selected place's code; empty when a modality is selected.
  QString SelectedPlace() const;
  bool HasSelection() const { return currentItem() != nullptr; }

 signals:
  void SelectionChanged();

 private:
  void Expand(QTreeWidgetItem* item);
  QTreeWidgetItem* AddPlace(QTreeWidgetItem* parent, const PlaceNode& place);

  const DictionaryContext& m_context;
};

}  // namespace tolmar::reporter
