/*
 * Shows one entry's fields as line edits in a form and writes each edit back into that entry,
 * found by serial, when editing of a field finishes.
 */
#include "archive/ui/PatientDetailsWindow.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "archive/browser/CStowmarkDoc.h"
#include "archive/browser/PatientDetails.h"
#include "archive/ui/UiText.h"

namespace tolmar::archive::ui {

PatientDetailsWindow::PatientDetailsWindow(CStowmarkDoc& doc, QWidget* parent)
    : QDialog(parent), m_doc(doc) {
  setWindowTitle(Text(UiText::kDetailsTitle));
  auto* layout = new QVBoxLayout(this);
  m_form = new QFormLayout;
  layout->addLayout(m_form);
}

void PatientDetailsWindow::ShowEntry(uint64_t serial,
                                     const std::vector<std::tuple<int, QString, QString>>& fields,
                                     bool editable) {
  m_entry = serial;
  while (m_form->rowCount() > 0) m_form->removeRow(0);
  for (const auto& [columnId, label, value] : fields) {
    auto* edit = new QLineEdit(value, this);
    edit->setObjectName(QString::number(columnId));
    edit->setReadOnly(!editable);
    // The entry is looked up through m_entry when the edit finishes, so an entry removed meanwhile
    // is skipped; columnId is copied because a structured binding cannot be captured directly.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, columnId = columnId] {
      if (ArchiveNode* entry = m_doc.Find(m_entry)) EditDetail(*entry, columnId, edit->text());
    });
    m_form->addRow(label, edit);
  }
}

}  // namespace tolmar::archive::ui
