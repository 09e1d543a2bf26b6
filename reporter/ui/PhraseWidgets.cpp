/*
 * Two views over a PhraseBook read from the dictionary context's database. PhraseBar lists the
 * phrases whose abbreviation starts with what is typed, reads the book again each time it is
 * shown, and emits InsertRequested with the chosen phrase's text. PhraseDialog lists every phrase
 * as abbreviation and text and copies the selected one into its two edit fields. It adds, changes
 * or removes phrases in the database and refills the list after each success. Database errors go
 * to the context's DatabaseMessage.
 */
#include "reporter/ui/PhraseWidgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "reporter/ui/DictionaryContext.h"
#include "suite/ProfileStore.h"

namespace tolmar::reporter {
namespace {

// Item roles: the phrase id, and the phrase text that the bar hands out for insertion.
constexpr int kIdRole = Qt::UserRole;
constexpr int kTextRole = Qt::UserRole + 1;
const QString kSettings = QStringLiteral("Settings");

}  // namespace

PhraseBar::PhraseBar(const DictionaryContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
  m_abbreviation = new QLineEdit(this);
  m_abbreviation->setObjectName(QStringLiteral("abbreviation"));
  m_list = new QListWidget(this);
  connect(m_abbreviation, &QLineEdit::textEdited, this, &PhraseBar::Refill);
  // Enter inserts the current entry, the first match unless the user moved; nothing is emitted
  // when the list is empty.
  connect(m_abbreviation, &QLineEdit::returnPressed, this, [this] {
    if (!ChosenText().isEmpty()) emit InsertRequested(ChosenText());
  });
  connect(m_list, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { emit InsertRequested(item->data(kTextRole).toString()); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(m_abbreviation);
  layout->addWidget(m_list);
}

// Reading the book on each show picks up phrases changed while the bar was hidden.
void PhraseBar::showEvent(QShowEvent* event) {
  Reload();
  QWidget::showEvent(event);
}

void PhraseBar::Reload() {
  // Without a database the book is not read, but the list is still refilled from what it holds.
  if (db::DbConnection* db = m_context.Database()) {
    QString error;
    if (!m_book.Load(*db, &error)) m_context.DatabaseMessage(error);
  }
  Refill(m_abbreviation->text());
}

void PhraseBar::Refill(const QString& typed) {
  m_list->clear();
  for (const Phrase& phrase : m_book.StartingWith(typed)) {
    auto* item = new QListWidgetItem(phrase.text, m_list);
    item->setData(kIdRole, phrase.id);
    item->setData(kTextRole, phrase.text);
    item->setToolTip(phrase.abbreviation);
  }
  // The first match becomes current so Enter takes it without moving through the list.
  if (m_list->count() > 0) m_list->setCurrentRow(0);
}

QString PhraseBar::ChosenText() const {
  const QListWidgetItem* item = m_list->currentItem();
  return item ? item->data(kTextRole).toString() : QString();
}

PhraseDialog::PhraseDialog(const DictionaryContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
  setWindowTitle(context.Text(426));
  m_abbreviation = new QLineEdit(this);
  m_abbreviation->setObjectName(QStringLiteral("abbreviation"));
  m_text = new QLineEdit(this);
  m_text->setObjectName(QStringLiteral("text"));
  m_list = new QListWidget(this);
  // Entries show abbreviation and text joined by a tab, so the phrase is looked up through its id
  // role to fill the fields.
  connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (!item) return;
    if (const Phrase* phrase = m_book.Find(item->data(kIdRole).toInt())) {
      m_abbreviation->setText(phrase->abbreviation);
      m_text->setText(phrase->text);
    }
  });
  auto* form = new QFormLayout;
  form->addRow(context.Text(453), m_abbreviation);
  form->addRow(context.Text(454), m_text);
  auto* buttons = new QHBoxLayout;
  const auto button = [&](int text, auto action) {
    auto* b = new QPushButton(context.Text(text), this);
    // Auto-default is off so none of these buttons becomes the default that Enter in a field would
    // click.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, action);
    buttons->addWidget(b);
  };
  button(424, [this] { AddPhrase(); });
  button(427, [this] { ChangePhrase(); });
  button(428, [this] { DeletePhrase(); });
  button(429, [this] { accept(); });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(m_list);
  layout->addLayout(buttons);
  if (context.profile) {
    const int left = context.profile->GetProfileInt(kSettings, QStringLiteral("DictDlg.left"), -1);
    const int top = context.profile->GetProfileInt(kSettings, QStringLiteral("DictDlg.top"), -1);
    // -1 marks a position never stored; the dialog is moved only when both coordinates were
    // stored.
    if (left >= 0 && top >= 0) move(left, top);
  }
  // The phrases are read whenever the window opens.
  if (db::DbConnection* db = m_context.Database()) {
    QString error;
    if (!m_book.Load(*db, &error)) m_context.DatabaseMessage(error);
  }
  Fill();
}

// Every way of closing passes through done, so the position is stored on accept and reject alike.
void PhraseDialog::done(int result) {
  if (m_context.profile) {
    m_context.profile->WriteProfileInt(kSettings, QStringLiteral("DictDlg.left"), pos().x());
    m_context.profile->WriteProfileInt(kSettings, QStringLiteral("DictDlg.top"), pos().y());
  }
  QDialog::done(result);
}

void PhraseDialog::Fill() {
  // Signals are blocked while the list is rebuilt, so the edit fields follow only selections made
  // afterwards.
  QSignalBlocker blocker(m_list);
  m_list->clear();
  for (const Phrase& phrase : m_book.Phrases()) {
    auto* item = new QListWidgetItem(phrase.abbreviation + QStringLiteral("\t") + phrase.text, m_list);
    item->setData(kIdRole, phrase.id);
  }
}

int32_t PhraseDialog::SelectedId() const {
  const QListWidgetItem* item = m_list->currentItem();
  return item ? item->data(kIdRole).toInt() : 0;
}

bool PhraseDialog::AddPhrase() {
  db::DbConnection* db = m_context.Database();
  // An abbreviation that is empty or only whitespace is refused; the text may be empty.
  if (!db || m_abbreviation->text().trimmed().isEmpty()) return false;
  int32_t id = 0;
  QString error;
  if (!m_book.Add(*db, m_abbreviation->text(), m_text->text(), &id, &error)) {
    m_context.DatabaseMessage(error);
    return false;
  }
  Fill();
  // Ready for the next one: the abbreviation is selected again.
  if (const Phrase* phrase = m_book.Find(id)) m_abbreviation->setText(phrase->abbreviation);
  m_abbreviation->selectAll();
  m_abbreviation->setFocus();
  return true;
}

bool PhraseDialog::ChangePhrase() {
  db::DbConnection* db = m_context.Database();
  const int32_t id = SelectedId();
  // Needs a database and a selected entry; id 0 means nothing is selected.
  if (!db || id == 0) return false;
  QString error;
  if (!m_book.Change(*db, id, m_abbreviation->text(), m_text->text(), &error)) {
    m_context.DatabaseMessage(error);
    return false;
  }
  Fill();
  return true;
}

bool PhraseDialog::DeletePhrase() {
  db::DbConnection* db = m_context.Database();
  const int32_t id = SelectedId();
  if (!db || id == 0) return false;
  QString error;
  if (!m_book.Remove(*db, id, &error)) {
    m_context.DatabaseMessage(error);
    return false;
  }
  Fill();
  return true;
}

}  // namespace tolmar::reporter
