/*
 * Shows a sub-page in a modal dialog. The constructor builds a separate CReportPage from the
 * sub-page text, bound to the report document, and wraps it in a PageWidget inside a scroll area.
 * The widget's command and sub-page requests are passed on as the dialog's own signals. OK first
 * commits the focused field and then saves the page into the document; Cancel only closes.
 */
#include "reporter/ui/SubPageDialog.h"

#include <QDialogButtonBox>
#include <QScrollArea>
#include <QVBoxLayout>

#include "reporter/document/CReporterDoc.h"
#include "reporter/document/ReportCommands.h"
#include "reporter/ui/PageWidget.h"
#include "suite/StringTable.h"

namespace tolmar::reporter {

SubPageDialog::SubPageDialog(const QString& subPageText, CReporterDoc& document,
                             const PageEnvironment& environment, const suite::StringTable& strings,
                             QWidget* parent)
    : QDialog(parent), m_document(document), m_page(std::make_unique<CReportPage>(environment)) {
  setWindowTitle(strings.Text(410));
  m_page->Build(subPageText, &document);
  m_widget = new PageWidget(*m_page, document);
  auto* scroll = new QScrollArea(this);
  scroll->setWidget(m_widget);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_widget, &PageWidget::CommandRequested, this, &SubPageDialog::CommandRequested);
  connect(m_widget, &PageWidget::SubPageRequested, this, &SubPageDialog::SubPageRequested);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(scroll);
  layout->addWidget(buttons);
  const QSize page = m_widget->sizeHint();
  // Sizes the scroll area to the page plus a small margin, capped at 900 by 700; a page hinting
  // 500 by 1000 gets a minimum of 504 by 700 and scrolls vertically.
  scroll->setMinimumSize(std::min(page.width() + 4, 900), std::min(page.height() + 4, 700));
}

SubPageDialog::~SubPageDialog() {
  // The widget observes the page; it goes first.
  delete m_widget;
  m_widget = nullptr;
}

void SubPageDialog::accept() {
  // The field being edited still has the focus: take what it shows.
  if (QWidget* focused = focusWidget()) {
    // Only widgets with a nonzero "windowId" property are page controls; any other focused widget,
    // such as a dialog button, reads 0 and is skipped.
    const int id = focused->property("windowId").toInt();
    if (id != 0) m_page->CommitControl(id, m_document);
  }
  m_page->SaveToDocument(m_document, false);
  QDialog::accept();
}

}  // namespace tolmar::reporter
