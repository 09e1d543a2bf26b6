#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "reporter/templates/TemplateApply.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace tolmar::reporter {

struct DictionaryContext;
class PlaceTree;

// The template tab beside the report ("报告模板"): a protocol number box
// (Enter applies that template), the place tree, the templates of the place
// for this user, and the buttons that save the page as a personal or shared
// template, rename and refill one, delete one, reload, and open the place and
// modality term tables.
class TemplatePage : public QWidget {
  Q_OBJECT
 public:
  TemplatePage(const DictionaryContext& context, QWidget* parent = nullptr);

  // The dialogs the page asks (tests answer them).
  using ModeQuestion = std::function<std::optional<ApplyMode>()>;
  using NameQuestion = std::function<bool(QString& name, int32_t& number, bool numberEditable)>;
  void SetModeQuestion(ModeQuestion question) { m_askMode = std::move(question); }
  void SetNameQuestion(NameQuestion question) { m_askName = std::move(question); }

  // Starts with the report's modality and place.
  void Reload();
  void RefreshList();
  bool Apply(int32_t templateId);
  bool SaveAs(bool shared);
  bool ChangeSelected();
  bool DeleteSelected();

  PlaceTree& Places() { return *m_places; }
  QListWidget& List() { return *m_list; }
  QLineEdit& NumberBox() { return *m_number; }

 signals:
  void AdvancedRequested();

 private:
  int32_t SelectedTemplate() const;

  const DictionaryContext& m_context;
  QLineEdit* m_number = nullptr;
  PlaceTree* m_places = nullptr;
  QListWidget* m_list = nullptr;
  ModeQuestion m_askMode;
  NameQuestion m_askName;
};

}  // namespace tolmar::reporter
