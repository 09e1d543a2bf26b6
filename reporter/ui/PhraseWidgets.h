#pragma once

#include <QDialog>
#include <QWidget>

#include "reporter/templates/PhraseBook.h"

class QLineEdit;
class QListWidget;

namespace tolmar::reporter {

struct DictionaryContext;

// The phrase bar: typing an abbreviation lists the phrases whose abbreviation
// begins with it (the first selected); Enter or a double-click asks for the
// chosen phrase to go into the report control that had the focus.
class PhraseBar : public QWidget {
  Q_OBJECT
 public:
  PhraseBar(const DictionaryContext& context, QWidget* parent = nullptr);
  // The phrases are read again (whenever the bar is shown or asked to).
  void Reload();
  QString ChosenText() const;
  QLineEdit& Abbreviation() { return *m_abbreviation; }
  QListWidget& List() { return *m_list; }

 signals:
  void InsertRequested(const QString& text);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Refill(const QString& typed);

  const DictionaryContext& m_context;
  PhraseBook m_book;
  QLineEdit* m_abbreviation = nullptr;
  QListWidget* m_list = nullptr;
};

// "诊断词汇": adding, changing and deleting phrases.
class PhraseDialog : public QDialog {
  Q_OBJECT
 public:
  PhraseDialog(const DictionaryContext& context, QWidget* parent = nullptr);
  bool AddPhrase();
  bool ChangePhrase();
  bool DeletePhrase();
  QLineEdit& Abbreviation() { return *m_abbreviation; }
  QLineEdit& Text() { return *m_text; }
  QListWidget& List() { return *m_list; }

 protected:
  void done(int result) override;

 private:
  void Fill();
  int32_t SelectedId() const;

  const DictionaryContext& m_context;
  PhraseBook m_book;
  QLineEdit* m_abbreviation = nullptr;
  QLineEdit* m_text = nullptr;
  QListWidget* m_list = nullptr;
};

}  // namespace tolmar::reporter
