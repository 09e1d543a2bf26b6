#pragma once

#include <QDialog>
#include <memory>

#include "reporter/page/CReportPage.h"

namespace tolmar::suite {
class StringTable;
}

namespace tolmar::reporter {

class PageWidget;

// A sub-page in a dialog ("输入项目"): a page of its own built from the
// sub-page's items and bound to the same report. OK saves it into the report
// (without constants); Cancel writes nothing.
class SubPageDialog : public QDialog {
  Q_OBJECT
 public:
  SubPageDialog(const QString& subPageText, CReporterDoc& document,
                const PageEnvironment& environment, const suite::StringTable& strings,
                QWidget* parent = nullptr);
  ~SubPageDialog() override;

  CReportPage& Page() { return *m_page; }
  PageWidget& Widget() { return *m_widget; }
  void accept() override;

 signals:
  void CommandRequested(int command);
  void SubPageRequested(int subPageId);

 private:
  CReporterDoc& m_document;
  std::unique_ptr<CReportPage> m_page;
  PageWidget* m_widget = nullptr;
};

}  // namespace tolmar::reporter
