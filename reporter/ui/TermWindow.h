#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "reporter/templates/PhraseBook.h"
#include "reporter/templates/TemplateApply.h"

class QListWidget;
class QPlainTextEdit;
class QRadioButton;

namespace tolmar::reporter {

struct DictionaryContext;
class PageWidget;
class PlaceTree;

// The template window ("TermWnd"): the place tree, the templates of the
// chosen place and a preview of the chosen one; "选中" asks replace or add
// and applies it (adding only the impression texts), then the window hides.
// In its phrase mode it lists the phrases and "选中" inserts the preview's
// text where the report's cursor is. Its place on the screen is kept.
class TermWindow : public QWidget {
  Q_OBJECT
 public:
  TermWindow(const DictionaryContext& context, QWidget* parent = nullptr);

  using ModeQuestion = std::function<std::optional<ApplyMode>()>;
  void SetModeQuestion(ModeQuestion question) { m_askMode = std::move(question); }

  void SetPhraseMode(bool phrases);
  bool Choose();
  void Reload();
  QListWidget& List() { return *m_list; }
  QPlainTextEdit& Preview() { return *m_preview; }
  PlaceTree& Places() { return *m_places; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Refill();
  void ShowPreview();

  const DictionaryContext& m_context;
  PlaceTree* m_places = nullptr;
  QListWidget* m_list = nullptr;
  QPlainTextEdit* m_preview = nullptr;
  QRadioButton* m_templateMode = nullptr;
  QRadioButton* m_phraseMode = nullptr;
  PhraseBook m_phrases;
  ModeQuestion m_askMode;
};

}  // namespace tolmar::reporter
