/*
 * A colour button that paints its current colour inset into the normal push-button face and, when
 * clicked, opens a pop-up. The pop-up has a default entry, a grid of named colours from
 * kPickerColours, and an entry that opens QColorDialog. All three paths, and a pop-up destroyed by
 * an outside click, end in the same reporting: m_popup is cleared before the signals go out, so
 * they are emitted only once per pop-up. SetColour alone changes the colour silently.
 */
#include "viewer/ui/panels/ColourPicker.h"

#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "viewer/panels/PanelModels.h"

namespace tolmar::viewer {
namespace {

// Side of each square colour box in the pop-up grid, in pixels.
constexpr int kBoxSize = 18;
// Boxes per grid row; the box for palette entry i goes to row i / 8, column i % 8.
constexpr int kColumns = 8;

}  // namespace

// m_default starts as the initial colour; the Default entry restores it unless SetDefaultColour
// replaced it.
ColourPicker::ColourPicker(int id, QColor colour, const QString& defaultText,
                           const QString& moreText, QWidget* parent)
    : QPushButton(parent),
      m_id(id),
      m_colour(colour),
      m_default(colour),
      m_defaultText(defaultText),
      m_moreText(moreText) {
  setObjectName(QString::number(id));
  setMinimumSize(48, 22);
  connect(this, &QPushButton::clicked, this, &ColourPicker::OpenPopUp);
}

// Only repaints; no signal is emitted, so callers can set the colour without triggering their own
// handlers.
void ColourPicker::SetColour(const QColor& colour) {
  m_colour = colour;
  update();
}

// The swatch is drawn after the base class so it sits over the button face. The outline is one
// pixel smaller on the right and bottom because a one-pixel pen draws a rectangle one pixel wider
// and taller than its size.
void ColourPicker::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  QPainter painter(this);
  painter.fillRect(rect().adjusted(5, 5, -5, -5), m_colour);
  painter.setPen(palette().color(QPalette::Shadow));
  painter.drawRect(rect().adjusted(5, 5, -6, -6));
}

void ColourPicker::OpenPopUp() {
  // A second click while the pop-up is open does not build another one.
  if (m_popup) return;
  m_popup = new QFrame(this, Qt::Popup);
  m_popup->setObjectName(QStringLiteral("ColourPopUp"));
  // Closing the frame deletes it, which fires the destroyed handler below.
  m_popup->setAttribute(Qt::WA_DeleteOnClose);
  m_popup->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(m_popup);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* byDefault = new QToolButton(m_popup);
  byDefault->setObjectName(QStringLiteral("Default"));
  byDefault->setText(m_defaultText);
  byDefault->setToolButtonStyle(Qt::ToolButtonTextOnly);
  byDefault->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  layout->addWidget(byDefault);
  connect(byDefault, &QToolButton::clicked, this, [this] { Finish(true, m_default); });
  auto* grid = new QGridLayout;
  grid->setSpacing(2);
  for (size_t i = 0; i < kPickerColours.size(); ++i) {
    const NamedColour& named = kPickerColours[i];
    const QColor colour(named.red, named.green, named.blue);
    auto* box = new QToolButton(m_popup);
    box->setObjectName(QString::fromLatin1(named.name));
    box->setFixedSize(kBoxSize, kBoxSize);
    box->setToolTip(QString::fromLatin1(named.name));
    box->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid gray;").arg(colour.name()));
    // For example, entry 10 lands in row 1, column 2.
    grid->addWidget(box, static_cast<int>(i) / kColumns, static_cast<int>(i) % kColumns);
    connect(box, &QToolButton::clicked, this, [this, colour] { Finish(true, colour); });
  }
  layout->addLayout(grid);
  auto* more = new QToolButton(m_popup);
  more->setObjectName(QStringLiteral("More"));
  more->setText(m_moreText);
  more->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  layout->addWidget(more);
  connect(more, &QToolButton::clicked, this, [this] {
    const QColor start = m_colour;
    // Hidden rather than closed, so m_popup stays set and the destroyed handler does not report a
    // cancel while the dialog is open.
    m_popup->hide();
    const QColor chosen = QColorDialog::getColor(start, this);
    // A cancelled dialog returns an invalid colour, which becomes a cancellation that keeps the
    // current colour.
    Finish(chosen.isValid(), chosen.isValid() ? chosen : start);
  });
  // Closed by a click elsewhere: cancelled.
  connect(m_popup, &QObject::destroyed, this, [this] {
    // Finish clears m_popup before closing, so this only runs when the pop-up went away without a
    // choice.
    if (m_popup) {
      m_popup = nullptr;
      emit PopUpClosed(m_colour, m_id);
      emit SelectionCancelled(m_colour, m_id);
    }
  });
  m_popup->adjustSize();
  // Just below the button, moved to stay on the screen.
  QPoint at = mapToGlobal(QPoint(0, height()));
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    // The left edge is kept between the screen's left and right - width. For example, a 200-pixel
    // pop-up at x 1800 on a screen ending at 1919 moves to 1719. The max guards a pop-up wider
    // than the screen.
    at.setX(
        std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - m_popup->width())));
    // If the pop-up would run past the bottom, it is placed above the button instead, then pushed
    // down no further than the screen top.
    if (at.y() + m_popup->height() > area.bottom())
      at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
    at.setY(std::max(at.y(), area.top()));
  }
  m_popup->move(at);
  emit PopUpOpened(m_colour, m_id);
  m_popup->show();
}

void ColourPicker::Finish(bool confirmed, const QColor& colour) {
  // Taken and cleared before close(), so the destroyed handler sees null and stays silent.
  QFrame* popup = m_popup;
  m_popup = nullptr;
  if (popup) popup->close();
  emit PopUpClosed(m_colour, m_id);
  if (!confirmed) {
    emit SelectionCancelled(m_colour, m_id);
    return;
  }
  // Compared before SetColour overwrites m_colour.
  const bool changed = colour != m_colour;
  SetColour(colour);
  if (changed) emit SelectionChanged(colour, m_id);
  emit SelectionConfirmed(colour, m_id);
}

}  // namespace tolmar::viewer
