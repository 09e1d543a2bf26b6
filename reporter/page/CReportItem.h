#pragma once

#include <QPoint>
#include <QString>

#include "reporter/format/ControlDefinition.h"

namespace tolmar::reporter {

// One control of a report page, made from its definition in the format. The
// page's model holds what the control shows; the program's widgets show it
// and hand back what the user changed.
class CReportItem {
 public:
  CReportItem(ControlDefinition definition, int windowId, PageRect rect);
  virtual ~CReportItem() = default;
  CReportItem(const CReportItem&) = delete;
  CReportItem& operator=(const CReportItem&) = delete;

  ItemKind Kind() const { return m_definition.kind; }
  const ControlDefinition& Definition() const { return m_definition; }
  int WindowId() const { return m_windowId; }
  int ColumnId() const { return m_definition.columnId; }
  // Where the control sits, in page units (the page's top-left included).
  const PageRect& Rect() const { return m_rect; }
  const QString& Context() const { return m_definition.context; }
  // Statics, edit fields, lists, image boxes and buttons are windows on the screen.
  bool HasWindow() const;

  // The value the control gives its column; controls without one give their text.
  virtual QString GetValue() const { return m_definition.context; }
  virtual void SetValue(const QString& /*value*/) {}
  bool HitTest(QPoint point) const;

 protected:
  ControlDefinition m_definition;
  int m_windowId;
  PageRect m_rect;
};

// A push button: a menu command, or a sub-page when its command id is 0 or less.
class CReportButton : public CReportItem {
 public:
  static constexpr int kSubPageBase = 20000;
  static constexpr int kLastSubPageId = 20100;

  CReportButton(ControlDefinition definition, PageRect rect);
  // The command number the button sends, or the sub-page number it opens.
  int CommandId() const { return m_definition.commandId; }
  bool OpensSubPage() const { return WindowId() >= kSubPageBase && WindowId() <= kLastSubPageId; }
  int SubPageId() const { return WindowId() - kSubPageBase; }
  // Its command id when positive, otherwise 20000 minus the command id.
  static int WindowIdFor(int commandId);
};

}  // namespace tolmar::reporter
