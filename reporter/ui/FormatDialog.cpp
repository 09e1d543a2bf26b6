/*
 * Lists the formats stored for the report's first study modality and lets the user edit, store,
 * delete, export, import or choose one. Picking a list item copies its stored name and text into
 * the two edit boxes. Each database change opens a FormatCatalog on the context's connection,
 * turns its outcome into a message through Tell, and reloads the list with the added or updated id
 * selected. Export and Import get their path from m_askFile, which SetFileQuestion can replace.
 */
#include "reporter/ui/FormatDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "reporter/document/CReporterDoc.h"
#include "reporter/format/FormatTextFile.h"
#include "reporter/format/ModalityIds.h"
#include "reporter/ui/DictionaryContext.h"

namespace tolmar::reporter {
namespace {

// Each list item keeps its id, name and text under these roles, so a change of selection fills the
// boxes without asking the database.
constexpr int kIdRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;
constexpr int kTextRole = Qt::UserRole + 2;

}  // namespace

FormatDialog::FormatDialog(const DictionaryContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
  setWindowTitle(context.Text(430));
  if (context.document) {
    // Only the first modality of the study counts. No modality, or no document, leaves m_modality
    // at 0.
    const QStringList modalities = StudyModalities(context.document->GetColumn(56));
    m_modality = modalities.isEmpty() ? 0 : ModalityId(modalities.front());
  }
  // The default question opens a file dialog with filter text 473. A cancelled dialog gives an
  // empty path, which Export and Import treat as "do nothing".
  m_askFile = [this](bool save) {
    const QString filter = m_context.Text(473);
    return save ? QFileDialog::getSaveFileName(this, windowTitle(), QString(), filter)
                : QFileDialog::getOpenFileName(this, windowTitle(), QString(), filter);
  };
  m_list = new QListWidget(this);
  m_name = new QLineEdit(this);
  m_name->setObjectName(QStringLiteral("name"));
  m_text = new QPlainTextEdit(this);
  m_text->setObjectName(QStringLiteral("text"));
  m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Overwrites the boxes with the stored values, so unsaved edits are lost when the selection
  // moves. A null item (the list was emptied) leaves the boxes as they are.
  connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (!item) return;
    m_name->setText(item->data(kNameRole).toString());
    m_text->setPlainText(item->data(kTextRole).toString());
  });
  auto* form = new QFormLayout;
  form->addRow(context.Text(455), m_name);
  form->addRow(context.Text(456), m_text);
  auto* buttons = new QGridLayout;
  // Buttons are not auto-default, so Enter typed in the name or text box does not press one of
  // them.
  const auto button = [&](int text, int column, auto action) {
    auto* b = new QPushButton(context.Text(text), this);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, action);
    buttons->addWidget(b, 0, column);
  };
  button(431, 0, [this] { Choose(); });
  button(432, 1, [this] { Export(); });
  button(433, 2, [this] { Import(); });
  button(434, 3, [this] { AddFormat(); });
  button(428, 4, [this] { DeleteFormat(); });
  button(435, 5, [this] { UpdateFormat(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list, 1);
  layout->addLayout(form, 3);
  layout->addLayout(buttons);
  resize(720, 560);
  Reload();
}

void FormatDialog::Reload(int32_t selectId) {
  // With signals blocked, clear and setCurrentItem do not fire the selection handler for each
  // step. The boxes are filled once, after unblock.
  QSignalBlocker blocker(m_list);
  m_list->clear();
  db::DbConnection* db = m_context.Database();
  if (!db) return;
  // Listing needs no template file, so the path stays empty. The changing operations pass the
  // template file in the program folder.
  FormatCatalog catalog(*db, {});
  std::vector<FormatRecord> formats;
  QString error;
  if (!catalog.List(m_modality, formats, &error)) {
    m_context.DatabaseMessage(error);
    return;
  }
  for (const FormatRecord& format : formats) {
    auto* item = new QListWidgetItem(QStringLiteral("%1  %2").arg(format.id).arg(format.name), m_list);
    item->setData(kIdRole, format.id);
    item->setData(kNameRole, format.name);
    item->setData(kTextRole, format.text);
    // An id missing from the new list leaves no current item, and the boxes then keep their old
    // text.
    if (format.id == selectId) m_list->setCurrentItem(item);
  }
  blocker.unblock();
  if (QListWidgetItem* item = m_list->currentItem()) {
    m_name->setText(item->data(kNameRole).toString());
    m_text->setPlainText(item->data(kTextRole).toString());
  }
}

// 0 means nothing is selected. Delete and Update refuse to act on it.
int32_t FormatDialog::SelectedId() const {
  const QListWidgetItem* item = m_list->currentItem();
  return item ? item->data(kIdRole).toInt() : 0;
}

// Done and Unchanged count as success. Unbalanced reports where the text breaks (message 461 with
// line and column), InUse gives 460, and NotFound or DatabaseError pass the catalog's error text
// to message 462.
bool FormatDialog::Tell(const FormatCatalog::Result& result) {
  switch (result.outcome) {
    case FormatCatalog::Outcome::Done:
    case FormatCatalog::Outcome::Unchanged: return true;
    case FormatCatalog::Outcome::Unbalanced:
      m_context.Message(461, {QString::number(result.line), QString::number(result.column)});
      return false;
    case FormatCatalog::Outcome::InUse: m_context.Message(460); return false;
    case FormatCatalog::Outcome::NotFound:
    case FormatCatalog::Outcome::DatabaseError: m_context.DatabaseMessage(result.error); return false;
  }
  return false;
}

bool FormatDialog::Choose() {
  const QListWidgetItem* item = m_list->currentItem();
  CReporterDoc* doc = m_context.document;
  if (!item || !doc) return false;
  // What the page shows goes into the report before the page is made anew.
  doc->UpdateAllViews(UpdateHint::PageToDocument);
  // The stored format is the one the report takes, not the unsaved edits.
  if (!doc->MayChangeFormat() || !doc->ChangeFormat(item->data(kIdRole).toInt(), item->data(kTextRole).toString())) {
    // Any refusal shows message 153 and keeps the dialog open. Only success closes it through
    // accept.
    m_context.Message(153);
    return false;
  }
  accept();
  return true;
}

// Writes the text box as it stands, unsaved edits included, not the stored text.
bool FormatDialog::Export() {
  const QString path = m_askFile(true);
  if (path.isEmpty()) return false;
  QString error;
  if (!FormatTextFile::Write(path, m_text->toPlainText(), &error)) {
    m_context.Message(463, {error});
    return false;
  }
  return true;
}

// Only the text box changes. Nothing is stored until Add or Update.
bool FormatDialog::Import() {
  const QString path = m_askFile(false);
  if (path.isEmpty()) return false;
  QString text;
  QString error;
  if (!FormatTextFile::Read(path, text, &error)) {
    m_context.Message(464, {error});
    return false;
  }
  m_text->setPlainText(text);
  return true;
}

// Stores the boxes as a new format under the dialog's modality, then selects the new id in the
// reloaded list. With no connection it returns false silently.
bool FormatDialog::AddFormat() {
  db::DbConnection* db = m_context.Database();
  if (!db) return false;
  FormatCatalog catalog(*db, QDir(m_context.programFolder).filePath(FormatTemplateFile::kFileName));
  const FormatCatalog::Result result = catalog.Add(m_modality, m_name->text(), m_text->toPlainText());
  if (!Tell(result)) return false;
  Reload(result.id);
  return true;
}

bool FormatDialog::DeleteFormat() {
  db::DbConnection* db = m_context.Database();
  const int32_t id = SelectedId();
  // The confirmation (469) is asked only once a connection and a selection exist.
  if (!db || id == 0 || !m_context.Confirm(469)) return false;
  FormatCatalog catalog(*db, QDir(m_context.programFolder).filePath(FormatTemplateFile::kFileName));
  if (!Tell(catalog.Remove(id))) return false;
  Reload();
  return true;
}

// Overwrites the selected format with the boxes. Unchanged also counts as success and reloads.
bool FormatDialog::UpdateFormat() {
  db::DbConnection* db = m_context.Database();
  const int32_t id = SelectedId();
  if (!db || id == 0) return false;
  FormatCatalog catalog(*db, QDir(m_context.programFolder).filePath(FormatTemplateFile::kFileName));
  if (!Tell(catalog.Update(id, m_name->text(), m_text->toPlainText()))) return false;
  Reload(id);
  return true;
}

}  // namespace tolmar::reporter
