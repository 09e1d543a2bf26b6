/*
 * Tool window that lists either templates by place or the saved phrases, previews the current item
 * and puts the chosen one into the report. Showing the window reloads its data; hiding it stores
 * its frame in the profile, and the constructor reads that frame back. The phrase radio button
 * switches modes through SetPhraseMode. Reload then either loads the phrases and refills, or
 * reloads the place tree, whose selection change refills the template list. Choose inserts a
 * phrase's text into the page widget or applies a template, and then hides the window.
 */
#include "reporter/ui/TermWindow.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "reporter/document/CReporterDoc.h"
#include "reporter/format/ModalityIds.h"
#include "reporter/page/CReportPage.h"
#include "reporter/templates/ReportTemplates.h"
#include "reporter/ui/DictionaryContext.h"
#include "reporter/ui/PageWidget.h"
#include "reporter/ui/PlaceTree.h"
#include "reporter/ui/TemplateDialogs.h"
#include "suite/ProfileStore.h"

namespace tolmar::reporter {
namespace {

// Items hold a phrase id in phrase mode and a template id in template mode, so the mode at read
// time decides what the id means.
constexpr int kIdRole = Qt::UserRole;
const QString kSettings = QStringLiteral("Settings");

}  // namespace

TermWindow::TermWindow(const DictionaryContext& context, QWidget* parent)
    : QWidget(parent, Qt::Tool), m_context(context) {
  setObjectName(QStringLiteral("TermWnd"));
  setWindowTitle(context.Text(144));
  // The mode question is asked on every template choice; the saved apply mode is not read here.
  m_askMode = [this] { return ApplyModeDialog::Ask(m_context, this); };
  m_templateMode = new QRadioButton(context.Text(471), this);
  m_phraseMode = new QRadioButton(context.Text(472), this);
  m_templateMode->setChecked(true);
  // Only the phrase button is connected: the two radio buttons share a parent and are exclusive,
  // so picking the template button also toggles this one, and both directions reach SetPhraseMode.
  connect(m_phraseMode, &QRadioButton::toggled, this, [this](bool on) { SetPhraseMode(on); });
  m_places = new PlaceTree(context, this);
  m_list = new QListWidget(this);
  m_preview = new QPlainTextEdit(this);
  m_preview->setReadOnly(true);
  connect(m_places, &PlaceTree::SelectionChanged, this, &TermWindow::Refill);
  connect(m_list, &QListWidget::currentItemChanged, this, &TermWindow::ShowPreview);
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { Choose(); });
  auto* choose = new QPushButton(context.Text(446), this);
  auto* hideButton = new QPushButton(context.Text(447), this);
  connect(choose, &QPushButton::clicked, this, &TermWindow::Choose);
  connect(hideButton, &QPushButton::clicked, this, &QWidget::hide);
  auto* modes = new QHBoxLayout;
  modes->addWidget(m_templateMode);
  modes->addWidget(m_phraseMode);
  auto* lists = new QHBoxLayout;
  lists->addWidget(m_places, 1);
  lists->addWidget(m_list, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(choose);
  buttons->addWidget(hideButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(modes);
  layout->addLayout(lists, 2);
  layout->addWidget(m_preview, 3);
  layout->addLayout(buttons);
  resize(520, 460);
  if (context.profile) {
    const auto value = [&](const char* name) {
      return context.profile->GetProfileInt(kSettings, QLatin1String(name), -1);
    };
    const int left = value("TermWnd.left");
    const int top = value("TermWnd.top");
    const int right = value("TermWnd.right");
    const int bottom = value("TermWnd.bottom");
    // Missing keys read -1 and fail this check, as does a frame with negative left or top or with
    // no size. Right and bottom are exclusive, so left 100 and right 620 give width 520.
    if (left >= 0 && top >= 0 && right > left && bottom > top) setGeometry(left, top, right - left, bottom - top);
  }
}

void TermWindow::showEvent(QShowEvent* event) {
  // Reloads on every show, so the lists follow the report as it is now.
  Reload();
  QWidget::showEvent(event);
}

void TermWindow::hideEvent(QHideEvent* event) {
  if (m_context.profile) {
    const QRect frame = geometry();
    m_context.profile->WriteProfileInt(kSettings, QStringLiteral("TermWnd.left"), frame.left());
    m_context.profile->WriteProfileInt(kSettings, QStringLiteral("TermWnd.top"), frame.top());
    // Right and bottom are written as left plus width and top plus height, matching the width and
    // height the constructor derives from them.
    m_context.profile->WriteProfileInt(kSettings, QStringLiteral("TermWnd.right"), frame.left() + frame.width());
    m_context.profile->WriteProfileInt(kSettings, QStringLiteral("TermWnd.bottom"), frame.top() + frame.height());
  }
  QWidget::hideEvent(event);
}

void TermWindow::Reload() {
  if (m_phraseMode->isChecked()) {
    if (db::DbConnection* db = m_context.Database()) {
      QString error;
      if (!m_phrases.Load(*db, &error)) m_context.DatabaseMessage(error);
    }
    Refill();
    return;
  }
  if (!m_context.document) return;
  const QStringList modalities = StudyModalities(m_context.document->GetColumn(56));
  // The template list is not filled here; it refills when the tree emits SelectionChanged.
  m_places->Reload(modalities.isEmpty() ? 0 : ModalityId(modalities.front()), m_context.document->GetColumn(25));
}

void TermWindow::SetPhraseMode(bool phrases) {
  if (m_phraseMode->isChecked() != phrases) {
    // The blocker keeps the toggled signal from calling this method again while the buttons are
    // set by code.
    QSignalBlocker blocker(m_phraseMode);
    m_phraseMode->setChecked(phrases);
    m_templateMode->setChecked(!phrases);
  }
  // The place tree is hidden in phrase mode because the phrase list does not use it.
  m_places->setVisible(!phrases);
  Reload();
}

void TermWindow::Refill() {
  m_list->clear();
  m_preview->clear();
  if (m_phraseMode->isChecked()) {
    for (const Phrase& phrase : m_phrases.Phrases()) {
      // A phrase row shows its abbreviation, two spaces, then the text.
      auto* item = new QListWidgetItem(phrase.abbreviation + QStringLiteral("  ") + phrase.text, m_list);
      item->setData(kIdRole, phrase.id);
    }
    return;
  }
  db::DbConnection* db = m_context.Database();
  if (!db || !m_context.document || !m_places->HasSelection()) return;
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
    item->setData(kIdRole, entry.id);
  }
}

void TermWindow::ShowPreview() {
  m_preview->clear();
  const QListWidgetItem* item = m_list->currentItem();
  if (!item) return;
  const int32_t id = item->data(kIdRole).toInt();
  if (m_phraseMode->isChecked()) {
    // An id not found among the loaded phrases leaves the preview empty.
    if (const Phrase* phrase = m_phrases.Find(id)) m_preview->setPlainText(phrase->text);
    return;
  }
  db::DbConnection* db = m_context.Database();
  if (!db || !m_context.document) return;
  std::optional<TemplateEntry> entry;
  QString error;
  // A failed or empty read leaves the preview blank without a message.
  if (TemplateStore(*db).Read(id, m_context.document->User().id, entry, &error) && entry)
    m_preview->setPlainText(TemplatePreview(entry->body));
}

bool TermWindow::Choose() {
  const QListWidgetItem* item = m_list->currentItem();
  // Document and page are required even in phrase mode.
  if (!item || !m_context.document || !m_context.page) return false;
  if (m_phraseMode->isChecked()) {
    // The inserted text is the preview, which ShowPreview filled with the phrase's text; without a
    // page widget, or when insertion fails, the window stays open.
    if (!m_context.pageWidget || !m_context.pageWidget->InsertText(m_preview->toPlainText())) return false;
    hide();
    return true;
  }
  db::DbConnection* db = m_context.Database();
  if (!db) return false;
  std::optional<TemplateEntry> entry;
  QString error;
  if (!TemplateStore(*db).Read(item->data(kIdRole).toInt(), m_context.document->User().id, entry, &error)) {
    m_context.DatabaseMessage(error);
    return false;
  }
  if (!entry) return false;
  // An empty answer returns false without applying or hiding.
  const std::optional<ApplyMode> mode = m_askMode();
  if (!mode) return false;
  ApplyTemplate(*m_context.page, *m_context.document, entry->body, *mode, ApplySource::TemplateWindow);
  hide();
  return true;
}

}  // namespace tolmar::reporter
