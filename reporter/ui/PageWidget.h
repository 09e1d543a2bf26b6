#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

#include "reporter/page/CReportPage.h"

namespace tolmar::reporter {

class CReporterDoc;

// The report page on the screen: the page painter draws the paper, labels,
// lines, frames and image boxes; edit fields, lists and buttons are live
// controls on top, bound to the page's items. A control commits its value to
// the report when it loses the focus.
class PageWidget : public QWidget, public PageObserver {
  Q_OBJECT
 public:
  PageWidget(CReportPage& page, CReporterDoc& document, QWidget* parent = nullptr);
  ~PageWidget() override;

  // Makes the live controls for the page as it is built now.
  void Rebuild();
  void SetBackground(const QImage& background) { m_background = background; }
  // The live control of a page item (tests and focus commands).
  QWidget* ControlOf(int windowId) const;
  // Focus to the next or previous control, or back to the current one.
  void MoveFocus(bool forward);
  void FocusCurrent();
  // "Insert Term": the text goes in at the cursor of the current control (the
  // one that last had the focus), which then has the focus again.
  bool InsertText(const QString& text);
  // A term chosen for a column: inserted at the cursor of a multi-line field,
  // otherwise it becomes the field's value; committed either way.
  bool PutTerm(int columnId, const QString& text);
  int CurrentColumn() const;

  // PageObserver.
  void OnPageBuilt() override;
  void OnItemChanged(CReportItem& item) override;
  void OnRepaint() override;
  void OnListError(const QString& error) override;

  QSize sizeHint() const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  // A button with a positive command id.
  void CommandRequested(int command);
  void SubPageRequested(int subPageId);
  // The report may have changed (the commands' states follow).
  void Changed();
  void FirstPainted();
  // A field or list has a new value (it lost the focus, or an entry of a
  // list was picked): term lists that depend on the column follow.
  void ColumnValueChanged(int columnId, const QString& text);
  // The current control now shows this column.
  void CurrentColumnChanged(int columnId);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ClearControls();
  QWidget* MakeControl(CReportItem& item);
  void ShowValue(CReportItem& item);
  void ApplyLock();

  CReportPage& m_page;
  CReporterDoc& m_document;
  QImage m_background;
  std::map<int, QPointer<QWidget>> m_controls;  // by window id
  std::vector<int> m_focusOrder;
  int m_current = 0;
  bool m_showing = false;  // values going into the controls are not the user's
  bool m_painted = false;
  // A marker being dragged: its box and which marker, and where it was grabbed.
  int m_dragBox = 0;
  int m_dragMarker = -1;
  QPoint m_dragOffset;
};

}  // namespace tolmar::reporter
