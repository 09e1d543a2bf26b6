/*
 * Gives each page control its definition, window id and rectangle. Buttons take their window id
 * from their command id, so that sub-page buttons fall between 20000 and 20100.
 */
#include "reporter/page/CReportItem.h"

#include <climits>

namespace tolmar::reporter {

CReportItem::CReportItem(ControlDefinition definition, int windowId, PageRect rect)
    : m_definition(std::move(definition)), m_windowId(windowId), m_rect(rect) {}

bool CReportItem::HasWindow() const {
  switch (Kind()) {
    case ItemKind::Static:
    case ItemKind::Edit:
    case ItemKind::Combox:
    case ItemKind::Image:
    case ItemKind::Button:
      return true;
    default:
      return false;
  }
}

bool CReportItem::HitTest(QPoint point) const {
  // Right and bottom are exclusive, so a point on either of those edges is outside.
  return point.x() >= m_rect.left && point.x() < m_rect.right && point.y() >= m_rect.top &&
         point.y() < m_rect.bottom;
}

CReportButton::CReportButton(ControlDefinition definition, PageRect rect)
    : CReportItem(definition, WindowIdFor(definition.commandId), rect) {}

int CReportButton::WindowIdFor(int commandId) {
  if (commandId > 0) return commandId;
  // For example, command id -5 gives window 20005, which OpensSubPage reads as sub-page 5. A very
  // negative id is clamped to INT_MAX instead of overflowing.
  const long long id = static_cast<long long>(kSubPageBase) - commandId;
  return id > INT_MAX ? INT_MAX : static_cast<int>(id);
}

}  // namespace tolmar::reporter
