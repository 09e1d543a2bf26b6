/*
 * Template tab with a number box, a place tree, a list of the user's templates for the selected
 * place, and buttons to save, rename, delete and reload. Selecting in the tree refills the list
 * from TemplateStore. Double-clicking a row, or pressing Enter in the number box, applies that
 * template to the page through ApplyTemplate. Each store action needs the context's database and
 * document, and the page where it is read or written; when one is missing the action stops early.
 * The mode and name questions go through replaceable function objects that open the real dialogs
 * by default.
 */
#include "reporter/ui/TemplatePage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "reporter/document/CReporterDoc.h"
#include "reporter/format/ModalityIds.h"
#include "reporter/page/CReportPage.h"
#include "reporter/templates/ReportTemplates.h"
#include "reporter/ui/DictionaryContext.h"
#include "reporter/ui/PlaceTree.h"
#include "reporter/ui/TemplateDialogs.h"

namespace tolmar::reporter {
namespace {

// List items keep the template id under this role; the visible text is only the name.
constexpr int kTemplateRole = Qt::UserRole;

// Shows what a template outcome means to the user; true when it was done.
bool Tell(const DictionaryContext& context, const TemplateStore::Result& result) {
  switch (result.outcome) {
    case TemplateStore::Outcome::Done: return true;
    case TemplateStore::Outcome::NoRight: context.Message(153); break;
    case TemplateStore::Outcome::NumberTaken: context.Message(157); break;
    case TemplateStore::Outcome::NotFound: context.Message(459, {QString::number(result.id)}); break;
    case TemplateStore::Outcome::DatabaseError: context.DatabaseMessage(result.error); break;
  }
  return false;
}

}  // namespace

TemplatePage::TemplatePage(const DictionaryContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
  m_askMode = [this] { return ApplyModeDialog::Ask(m_context, this); };
  // Name and number are written back only when the dialog is accepted, so a cancel leaves the
  // caller's values untouched.
  m_askName = [this](QString& name, int32_t& number, bool numberEditable) {
    TemplateNameDialog dialog(m_context, name, number, numberEditable, this);
    if (dialog.exec() != QDialog::Accepted) return false;
    name = dialog.Name();
    number = dialog.Number();
    return true;
  };
  m_number = new QLineEdit(this);
  m_number->setObjectName(QStringLiteral("protocol"));
  m_number->setValidator(new QIntValidator(0, 2147483647, m_number));
  // The hidden "调入": Enter in the number box applies that template.
  auto* load = new QPushButton(context.Text(441), this);
  load->setVisible(false);
  connect(m_number, &QLineEdit::returnPressed, this, [this] {
    // Empty text is ignored; any other text has passed the validator, so toInt gives the template
    // id.
    if (!m_number->text().isEmpty()) Apply(m_number->text().toInt());
  });
  connect(load, &QPushButton::clicked, this, [this] { Apply(m_number->text().toInt()); });
  m_places = new PlaceTree(context, this);
  m_list = new QListWidget(this);
  connect(m_places, &PlaceTree::SelectionChanged, this, &TemplatePage::RefreshList);
  connect(m_list, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { Apply(item->data(kTemplateRole).toInt()); });

  auto* buttons = new QGridLayout;
  // A generic lambda, so each button can take its own lambda type as the click slot.
  const auto button = [&](int text, int row, int column, auto action) {
    auto* b = new QPushButton(context.Text(text), this);
    connect(b, &QPushButton::clicked, this, action);
    buttons->addWidget(b, row, column);
  };
  button(442, 0, 0, [this] { SaveAs(false); });
  button(443, 0, 1, [this] { SaveAs(true); });
  button(427, 1, 0, [this] { ChangeSelected(); });
  button(428, 1, 1, [this] { DeleteSelected(); });
  button(444, 2, 0, [this] { Reload(); });
  button(445, 2, 1, [this] { emit AdvancedRequested(); });

  auto* top = new QHBoxLayout;
  top->addWidget(m_number);
  top->addWidget(load);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(m_places, 2);
  layout->addWidget(m_list, 3);
  layout->addLayout(buttons);
}

void TemplatePage::Reload() {
  const CReporterDoc* doc = m_context.document;
  if (!doc) return;
  // Uses the report's first modality, or 0 when the column yields none.
  const QStringList modalities = StudyModalities(doc->GetColumn(56));
  m_places->Reload(modalities.isEmpty() ? 0 : ModalityId(modalities.front()), doc->GetColumn(25));
}

void TemplatePage::RefreshList() {
  // The list is cleared first, so a missing database, document or place selection, or a failed
  // read, leaves it empty.
  m_list->clear();
  db::DbConnection* db = m_context.Database();
  if (!db || !m_places->HasSelection() || !m_context.document) return;
  TemplateStore store(*db);
  std::vector<TemplateEntry> entries;
  QString error;
  if (!store.List(m_context.document->User().id, m_places->SelectedModality(), m_places->SelectedPlace(),
                  entries, &error)) {
    m_context.DatabaseMessage(error);
    return;
  }
  for (const TemplateEntry& entry : entries) {
    auto* item = new QListWidgetItem(entry.name, m_list);
    item->setData(kTemplateRole, entry.id);
  }
}

// 0 stands for no selection, which the callers treat as nothing to act on.
int32_t TemplatePage::SelectedTemplate() const {
  const QListWidgetItem* item = m_list->currentItem();
  return item ? item->data(kTemplateRole).toInt() : 0;
}

bool TemplatePage::Apply(int32_t templateId) {
  db::DbConnection* db = m_context.Database();
  if (!db || !m_context.document || !m_context.page) return false;
  TemplateStore store(*db);
  std::optional<TemplateEntry> entry;
  QString error;
  if (!store.Read(templateId, m_context.document->User().id, entry, &error)) {
    m_context.DatabaseMessage(error);
    return false;
  }
  if (!entry) {
    m_context.Message(459, {QString::number(templateId)});
    return false;
  }
  // The saved apply mode decides; with no profile, or with Ask saved, the user is asked, and an
  // empty answer returns without touching the page.
  ApplyMode mode = m_context.profile ? ReporterSettings::Read(*m_context.profile).applyMode : ApplyMode::Ask;
  if (mode == ApplyMode::Ask) {
    const std::optional<ApplyMode> answer = m_askMode();
    if (!answer) return false;
    mode = *answer;
  }
  ApplyTemplate(*m_context.page, *m_context.document, entry->body, mode, ApplySource::TabPage);
  return true;
}

bool TemplatePage::SaveAs(bool shared) {
  db::DbConnection* db = m_context.Database();
  if (!db || !m_context.document || !m_context.page) return false;
  const ReportUser& user = m_context.document->User();
  // Refused before anything is asked.
  if (!MayMaintain(user, shared ? 0 : user.id)) {
    m_context.Message(153);
    return false;
  }
  const QString place = m_places->SelectedPlace();
  if (place.isEmpty()) {
    m_context.Message(458);
    return false;
  }
  // The name starts from the page's name column, or empty when the page has none; the number
  // starts at 0.
  QString name = PageValue(*m_context.page, TemplateColumns::kNameColumn).value_or(QString());
  int32_t number = 0;
  if (!m_askName(name, number, true)) return false;
  TemplateStore store(*db);
  if (!Tell(m_context, store.Add(user, shared, place, name, number, BodyFromPage(*m_context.page))))
    return false;
  // Re-reads the list so the new template appears under the selected place.
  RefreshList();
  return true;
}

bool TemplatePage::ChangeSelected() {
  db::DbConnection* db = m_context.Database();
  const int32_t id = SelectedTemplate();
  if (!db || id == 0 || !m_context.document || !m_context.page) return false;
  // A nonzero id from SelectedTemplate means a current item exists.
  QString name = m_list->currentItem()->text();
  // The number shown is the template id and is not editable here, so only the name and the page
  // body are changed.
  int32_t number = id;
  if (!m_askName(name, number, false)) return false;
  TemplateStore store(*db);
  if (!Tell(m_context, store.Change(m_context.document->User(), id, name, BodyFromPage(*m_context.page))))
    return false;
  // Only this row's text is updated; the list is not re-read.
  if (QListWidgetItem* item = m_list->currentItem()) item->setText(name);
  return true;
}

bool TemplatePage::DeleteSelected() {
  db::DbConnection* db = m_context.Database();
  const int32_t id = SelectedTemplate();
  if (!db || id == 0 || !m_context.document) return false;
  // Asks for confirmation before any store call; declining returns false.
  if (!m_context.Confirm(142)) return false;
  TemplateStore store(*db);
  if (!Tell(m_context, store.Delete(m_context.document->User(), id))) return false;
  // Deleting the item also removes it from the list widget.
  delete m_list->currentItem();
  return true;
}

}  // namespace tolmar::reporter
