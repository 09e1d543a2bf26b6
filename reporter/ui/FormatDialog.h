#pragma once

#include <QDialog>
#include <functional>

#include "reporter/templates/FormatCatalog.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace tolmar::reporter {

struct DictionaryContext;

// "报告格式": the formats of the report's modality; the chosen one's name and
// text can be edited, stored as a new format or over the chosen one, deleted,
// exported to and imported from a "*.txt" file, and made the report's format.
class FormatDialog : public QDialog {
  Q_OBJECT
 public:
  FormatDialog(const DictionaryContext& context, QWidget* parent = nullptr);

  // Asks for a file to export to (save) or import from; empty: cancelled.
  using FileQuestion = std::function<QString(bool save)>;
  void SetFileQuestion(FileQuestion question) { m_askFile = std::move(question); }

  void Reload(int32_t selectId = 0);
  bool Choose();
  bool Export();
  bool Import();
  bool AddFormat();
  bool DeleteFormat();
  bool UpdateFormat();

  QListWidget& List() { return *m_list; }
  QLineEdit& NameBox() { return *m_name; }
  QPlainTextEdit& TextBox() { return *m_text; }
  int32_t Modality() const { return m_modality; }

 private:
  int32_t SelectedId() const;
  bool Tell(const FormatCatalog::Result& result);

  const DictionaryContext& m_context;
  int32_t m_modality = 0;
  QListWidget* m_list = nullptr;
  QLineEdit* m_name = nullptr;
  QPlainTextEdit* m_text = nullptr;
  FileQuestion m_askFile;
};

}  // namespace tolmar::reporter
