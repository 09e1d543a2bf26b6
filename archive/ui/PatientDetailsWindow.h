#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>

class QFormLayout;

namespace tolmar::archive {
class CStowmarkDoc;
}

namespace tolmar::archive::ui {

// The patient-information window (32784): the selected entry's configured
// fields, labelled "title:", editable for entries whose details may be edited.
// Edits go into the entry at once and are written by "save" (57603).
class PatientDetailsWindow : public QDialog {
  Q_OBJECT

 public:
  // fields: reads the fields of the entry (column id, label, value).
  PatientDetailsWindow(CStowmarkDoc& doc, QWidget* parent = nullptr);
  void ShowEntry(uint64_t serial, const std::vector<std::tuple<int, QString, QString>>& fields,
                 bool editable);
  uint64_t Entry() const { return m_entry; }

 private:
  CStowmarkDoc& m_doc;
  QFormLayout* m_form;
  uint64_t m_entry = 0;
};

}  // namespace tolmar::archive::ui
