/*
 * Shows a report page as a widget: PaintPage draws the page, and each edit, list and button item
 * gets a live Qt control over its rectangle, keyed by its window id. Rebuild makes the controls
 * and fills them through ShowValue, whose m_showing flag keeps those fills from counting as user
 * edits. Typing updates the bound item at once and marks the page changed. Losing the focus
 * commits the control to the document through CommitControl and announces the column's new value.
 * The page calls back through the observer methods, and the mouse handlers select image boxes and
 * drag their two markers.
 */
#include "reporter/ui/PageWidget.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include "reporter/document/CReporterDoc.h"
#include "reporter/page/ReportFields.h"
#include "reporter/page/ReportImageBox.h"
#include "reporter/paint/PagePainter.h"
#include "reporter/paint/ReportFonts.h"

namespace tolmar::reporter {
namespace {

// Side of the square grab area of an image marker, in pixels; also the margin repainted around a
// box while a marker moves.
constexpr int kMarkerSize = 11;

// Takes the low byte as red, the next as green and the third as blue; the top byte is ignored.
// Example: 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF.
QColor ColourOf(uint32_t value) {
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

QRect RectOf(const PageRect& rect) {
  return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

// Applies the definition's font and text colour to both text roles; the base colour changes only
// when the definition has a back colour, otherwise the widget keeps its palette default.
void StyleField(QWidget& field, const ControlDefinition& definition) {
  field.setFont(FontOf(definition.font));
  QPalette palette = field.palette();
  palette.setColor(QPalette::Text, ColourOf(definition.EffectiveTextColour()));
  palette.setColor(QPalette::WindowText, ColourOf(definition.EffectiveTextColour()));
  if (definition.backColour) palette.setColor(QPalette::Base, ColourOf(*definition.backColour));
  field.setPalette(palette);
}

// Either the extended client-edge bit or the plain border bit is enough to give the control a
// frame.
bool HasFrame(const ControlDefinition& definition) {
  return (definition.exStyle & ControlStyle::kExClientEdge) != 0 ||
         (definition.style & ControlStyle::kBorder) != 0;
}

// Only the two low style bits choose the alignment; any value other than centre or right falls
// back to left, and text is always centred vertically.
Qt::Alignment AlignmentOf(uint32_t style) {
  if ((style & 0x3) == ControlStyle::kCentre) return Qt::AlignHCenter | Qt::AlignVCenter;
  if ((style & 0x3) == ControlStyle::kRight) return Qt::AlignRight | Qt::AlignVCenter;
  return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

PageWidget::PageWidget(CReportPage& page, CReporterDoc& document, QWidget* parent)
    : QWidget(parent), m_page(page), m_document(document) {
  // Qt does not erase the widget before paintEvent, so the page painter alone decides what
  // appears.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  // The page reports builds, item changes and repaints to this widget from here on; the destructor
  // detaches it again so the page does not call a destroyed widget.
  m_page.SetObserver(this);
  Rebuild();
}

PageWidget::~PageWidget() { m_page.SetObserver(nullptr); }

// The page rectangle's right and bottom edges plus a 10-pixel margin; a page ending at 800, 1100
// asks for 810 by 1110.
QSize PageWidget::sizeHint() const {
  const PageRect& rect = m_page.PageRectangle();
  return QSize(rect.right + 10, rect.bottom + 10);
}

// Each control is detached from this widget's filter and slots and hidden at once, but deleted
// through the event loop, so a control whose own signal or event led here is not destroyed under
// its handler.
void PageWidget::ClearControls() {
  for (auto& [id, control] : m_controls) {
    if (control) {
      control->removeEventFilter(this);
      disconnect(control, nullptr, this, nullptr);
      control->hide();
      control->deleteLater();
    }
  }
  // Window ids may not survive a rebuild, so the focus order and the current control start again
  // empty.
  m_controls.clear();
  m_focusOrder.clear();
  m_current = 0;
}

void PageWidget::Rebuild() {
  ClearControls();
  // Only edit, list and button items get controls; every other item is left to the page painter.
  for (const auto& item : m_page.Items()) {
    if (item->Kind() != ItemKind::Edit && item->Kind() != ItemKind::Combox &&
        item->Kind() != ItemKind::Button) {
      continue;
    }
    QWidget* control = MakeControl(*item);
    control->setGeometry(RectOf(item->Rect()));
    control->setVisible(item->Definition().ShownOnScreen());
    m_controls[item->WindowId()] = control;
    // Buttons stay out of the focus order, so MoveFocus steps only through fields and lists.
    if (item->Kind() != ItemKind::Button) m_focusOrder.push_back(item->WindowId());
    // The control must already be in m_controls here, because ShowValue finds it through
    // ControlOf.
    ShowValue(*item);
  }
  // Lock state is applied once all controls exist, and the widget is fixed to the page size plus
  // margin.
  ApplyLock();
  setFixedSize(sizeHint());
  update();
}

QWidget* PageWidget::MakeControl(CReportItem& item) {
  const ControlDefinition& definition = item.Definition();
  const int id = item.WindowId();
  if (item.Kind() == ItemKind::Button) {
    auto* button = new QPushButton(item.Context(), this);
    button->setFont(FontOf(definition.font));
    button->setFocusPolicy(Qt::TabFocus);
    const auto& reportButton = static_cast<const CReportButton&>(item);
    // The lambda copies the button's target when the control is made, so a later change to the
    // item shows only after the next Rebuild; a click either opens the sub-page or requests the
    // command, never both.
    connect(button, &QPushButton::clicked, this,
            [this, opens = reportButton.OpensSubPage(), sub = reportButton.SubPageId(),
             command = reportButton.CommandId()] {
              if (opens) {
                emit SubPageRequested(sub);
              } else {
                emit CommandRequested(command);
              }
            });
    return button;
  }
  if (item.Kind() == ItemKind::Combox) {
    const auto& list = static_cast<const CReportCombox&>(item);
    auto* combo = new QComboBox(this);
    // Editable, but typed text is never added as a new entry, so the entries are only the item's
    // texts.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(list.Texts());
    StyleField(*combo, definition);
    combo->installEventFilter(this);
    // The line edit inside the combo carries the window id too, so eventFilter sees focus on
    // either part.
    combo->lineEdit()->installEventFilter(this);
    combo->lineEdit()->setProperty("windowId", id);
    // activated fires when an entry is picked; the pick goes into the item and is announced
    // straight away instead of waiting for focus loss.
    connect(combo, &QComboBox::activated, this, [this, id](int index) {
      auto* bound = static_cast<CReportCombox*>(m_page.FindItem(id));
      if (m_showing || !bound) return;
      bound->Select(index);
      m_page.NoteUserChange();
      // A picked entry narrows the lists that depend on this column at once.
      emit ColumnValueChanged(bound->ColumnId(), bound->EditText());
      emit Changed();
    });
    // Typing only updates the item's edit text; the commit to the document waits for the focus to
    // leave.
    connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, id](const QString& text) {
      auto* bound = static_cast<CReportCombox*>(m_page.FindItem(id));
      if (!bound) return;
      bound->SetEditText(text);
      m_page.NoteUserChange();
      emit Changed();
    });
    combo->setProperty("windowId", id);
    return combo;
  }
  const auto& edit = static_cast<const CReportEdit&>(item);
  if (edit.IsMultiLine()) {
    auto* text = new QPlainTextEdit(this);
    text->setFrameShape(HasFrame(definition) ? QFrame::StyledPanel : QFrame::NoFrame);
    text->setTabChangesFocus(true);
    StyleField(*text, definition);
    text->installEventFilter(this);
    text->setProperty("windowId", id);
    // QPlainTextEdit emits textChanged for programmatic text too, so m_showing keeps ShowValue's
    // own updates from being written back as user changes.
    connect(text, &QPlainTextEdit::textChanged, this, [this, text, id] {
      auto* bound = static_cast<CReportEdit*>(m_page.FindItem(id));
      if (m_showing || !bound) return;
      bound->SetShownText(text->toPlainText());
      m_page.NoteUserChange();
      emit Changed();
    });
    return text;
  }
  auto* line = new QLineEdit(this);
  line->setFrame(HasFrame(definition));
  line->setAlignment(AlignmentOf(definition.style));
  StyleField(*line, definition);
  line->installEventFilter(this);
  line->setProperty("windowId", id);
  // textEdited is emitted only for user edits, so unlike the multi-line field no m_showing check
  // is needed.
  connect(line, &QLineEdit::textEdited, this, [this, id](const QString& text) {
    auto* bound = static_cast<CReportEdit*>(m_page.FindItem(id));
    if (!bound) return;
    bound->SetShownText(text);
    m_page.NoteUserChange();
    emit Changed();
  });
  return line;
}

// Copies the item's value into its control without going through the user-edit paths; text that
// already matches is left alone so the cursor does not move.
void PageWidget::ShowValue(CReportItem& item) {
  QWidget* control = ControlOf(item.WindowId());
  if (!control) return;
  m_showing = true;
  if (item.Kind() == ItemKind::Edit) {
    const QString& shown = static_cast<CReportEdit&>(item).ShownText();
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
      if (line->text() != shown) {
        // The cursor stays where it was, as far as the new text allows.
        const int cursor = line->cursorPosition();
        line->setText(shown);
        line->setCursorPosition(std::min(cursor, static_cast<int>(shown.size())));
      }
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
      if (text->toPlainText() != shown) {
        QTextCursor cursor = text->textCursor();
        const int position = cursor.position();
        text->setPlainText(shown);
        cursor = text->textCursor();
        // characterCount includes the closing paragraph separator, so the last valid position is
        // one less: for "abc" the count is 4 and an old position of 10 becomes 3.
        cursor.setPosition(
            std::min(position, static_cast<int>(text->document()->characterCount() - 1)));
        text->setTextCursor(cursor);
        text->ensureCursorVisible();
      }
    }
  } else if (item.Kind() == ItemKind::Combox) {
    auto& list = static_cast<CReportCombox&>(item);
    auto* combo = qobject_cast<QComboBox*>(control);
    // The entries are reloaded only when the number of texts differs from the combo's count.
    if (combo->count() != list.Texts().size()) {
      combo->clear();
      combo->addItems(list.Texts());
    }
    combo->setCurrentIndex(list.SelectedIndex());
    // setCurrentIndex also replaces the edit text, so the item's own edit text is put back
    // afterwards.
    combo->setEditText(list.EditText());
  }
  m_showing = false;
}

// A locked document makes every field read-only; otherwise the definition's read-only bit decides.
// Combos have no read-only mode and are disabled instead, and buttons match none of the casts and
// stay as they are.
void PageWidget::ApplyLock() {
  const bool locked = m_document.IsLocked();
  for (const auto& item : m_page.Items()) {
    QWidget* control = ControlOf(item->WindowId());
    if (!control) continue;
    const bool readOnly = locked || (item->Definition().style & ControlStyle::kReadOnly) != 0;
    if (auto* line = qobject_cast<QLineEdit*>(control)) line->setReadOnly(readOnly);
    if (auto* text = qobject_cast<QPlainTextEdit*>(control)) text->setReadOnly(readOnly);
    if (auto* combo = qobject_cast<QComboBox*>(control)) combo->setEnabled(!readOnly);
  }
}

QWidget* PageWidget::ControlOf(int windowId) const {
  const auto it = m_controls.find(windowId);
  // QPointer yields null if the control has been deleted elsewhere.
  return it == m_controls.end() ? nullptr : it->second.data();
}

// Steps cyclically through m_focusOrder from the current control, or to the first one if none is
// current. With order 3, 5, 8: forward from 8 gives 3, backward from 3 gives 8.
void PageWidget::MoveFocus(bool forward) {
  if (m_focusOrder.empty()) return;
  auto it = std::find(m_focusOrder.begin(), m_focusOrder.end(), m_current);
  if (it == m_focusOrder.end()) {
    it = m_focusOrder.begin();
  } else if (forward) {
    it = std::next(it) == m_focusOrder.end() ? m_focusOrder.begin() : std::next(it);
  } else {
    it = it == m_focusOrder.begin() ? std::prev(m_focusOrder.end()) : std::prev(it);
  }
  if (QWidget* control = ControlOf(*it)) control->setFocus(Qt::TabFocusReason);
}

void PageWidget::FocusCurrent() {
  if (QWidget* control = ControlOf(m_current)) control->setFocus(Qt::OtherFocusReason);
}

// Tracks the current control on focus-in and commits on focus-out; objects without a windowId
// property read as 0 and are ignored.
bool PageWidget::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    const int id = watched->property("windowId").toInt();
    // A focus-out with the popup reason, as when a combo's list opens, does not commit the field.
    if (id != 0) {
      if (event->type() == QEvent::FocusIn) {
        if (m_current != id) {
          m_current = id;
          // CurrentColumnChanged is emitted only when the current control actually changes, not on
          // every refocus.
          if (CReportItem* item = m_page.FindItem(id)) emit CurrentColumnChanged(item->ColumnId());
        }
      } else if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Leaving a field writes it to the report; a refused change comes back at once.
        m_page.CommitControl(id, m_document);
        // Only items bound to a column, id not 0, announce a value; it is read back from the
        // document, so a refused change sends the value the document kept.
        if (CReportItem* item = m_page.FindItem(id); item && item->ColumnId() != 0)
          emit ColumnValueChanged(item->ColumnId(), m_document.GetColumn(item->ColumnId()));
        emit Changed();
      }
    }
  }
  // The event always goes on to the control; the filter only observes.
  return QWidget::eventFilter(watched, event);
}

// 0 when no control is current or its id has no item.
int PageWidget::CurrentColumn() const {
  const CReportItem* item = m_page.FindItem(m_current);
  return item ? item->ColumnId() : 0;
}

// Fails without changing anything when there is no current control or item, the text is empty, the
// document is locked or the field is read-only.
bool PageWidget::InsertText(const QString& text) {
  QWidget* control = ControlOf(m_current);
  CReportItem* item = m_page.FindItem(m_current);
  if (!control || !item || text.isEmpty() || m_document.IsLocked()) return false;
  if ((item->Definition().style & ControlStyle::kReadOnly) != 0) return false;
  if (auto* line = qobject_cast<QLineEdit*>(control)) {
    line->insert(text);
    // The item takes the control's whole text after the insert, so it matches the field including
    // the text around the cursor.
    static_cast<CReportEdit*>(item)->SetShownText(line->text());
  } else if (auto* multi = qobject_cast<QPlainTextEdit*>(control)) {
    multi->insertPlainText(text);  // the model follows through textChanged
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    combo->lineEdit()->insert(text);
    static_cast<CReportCombox*>(item)->SetEditText(combo->lineEdit()->text());
  } else {
    return false;
  }
  m_page.NoteUserChange();
  // The focus goes back to the field; m_current is unchanged, so no column change is announced.
  control->setFocus(Qt::OtherFocusReason);
  emit Changed();
  return true;
}

// Acts only on the first edit or list item bound to columnId and returns true; further items with
// the same column are untouched, and false means there is none. An editable multi-line field gets
// the text at its cursor, with textChanged updating the item; any other field gets SetValue.
// Either way the result is committed at once.
bool PageWidget::PutTerm(int columnId, const QString& text) {
  for (const auto& item : m_page.Items()) {
    if (item->ColumnId() != columnId ||
        (item->Kind() != ItemKind::Edit && item->Kind() != ItemKind::Combox)) {
      continue;
    }
    QWidget* control = ControlOf(item->WindowId());
    if (auto* multi = qobject_cast<QPlainTextEdit*>(control); multi && !multi->isReadOnly()) {
      multi->insertPlainText(text);
      m_page.NoteUserChange();
    } else {
      item->SetValue(text);
    }
    m_page.CommitControl(item->WindowId(), m_document);
    emit ColumnValueChanged(columnId, m_document.GetColumn(columnId));
    emit Changed();
    return true;
  }
  return false;
}

void PageWidget::OnPageBuilt() { Rebuild(); }

// Image boxes have no control, so their rectangle, grown by 2 pixels, is repainted instead.
void PageWidget::OnItemChanged(CReportItem& item) {
  ShowValue(item);
  if (item.Kind() == ItemKind::Image) update(RectOf(item.Rect()).adjusted(-2, -2, 2, 2));
}

// The lock may have changed, so read-only states are refreshed before the repaint.
void PageWidget::OnRepaint() {
  ApplyLock();
  update();
  emit Changed();
}

// List errors are ignored here.
void PageWidget::OnListError(const QString& /*error*/) {}

void PageWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  ScreenPaint options;
  options.background = m_background;
  options.reportFlags = m_document.Flags();
  options.viewSize = size();
  PaintPage(painter, m_page, options);
  // FirstPainted is emitted once, after the first paint in this widget's lifetime.
  if (!m_painted) {
    m_painted = true;
    emit FirstPainted();
  }
}

// A press outside an image box goes to QWidget. On a box it selects the image and, when the box
// has markers and a picture and the document is unlocked, tests both marker squares. The grab
// offset keeps the marker from jumping: a marker at (40,30) grabbed at (45,33) stores (5,3), and a
// move to (60,50) puts it at (55,47).
void PageWidget::mousePressEvent(QMouseEvent* event) {
  CReportItem* item = m_page.ItemAt(event->position().toPoint());
  if (!item || item->Kind() != ItemKind::Image) {
    QWidget::mousePressEvent(event);
    return;
  }
  auto& box = static_cast<CReportImage&>(*item);
  setFocus(Qt::MouseFocusReason);
  m_page.SelectImage(box.WindowId());
  // Positions are made relative to the box's top-left corner, the frame in which the marker points
  // are held.
  const QPoint inBox = event->position().toPoint() - QPoint(box.Rect().left, box.Rect().top);
  if (box.HasMarkers() && box.HasPicture() && !m_document.IsLocked()) {
    // The loop does not stop at a hit, so where both squares contain the point, marker 1 is
    // dragged.
    for (int marker = 0; marker < 2; ++marker) {
      const QRect area(box.Markers()[marker], QSize(kMarkerSize, kMarkerSize));
      if (area.contains(inBox)) {
        m_dragBox = box.WindowId();
        m_dragMarker = marker;
        m_dragOffset = inBox - box.Markers()[marker];
      }
    }
  }
  emit Changed();
}

void PageWidget::mouseMoveEvent(QMouseEvent* event) {
  // Nothing happens unless a press started a drag.
  auto* box = m_dragBox ? static_cast<CReportImage*>(m_page.FindItem(m_dragBox)) : nullptr;
  if (!box) return;
  const QPoint inBox = event->position().toPoint() - QPoint(box->Rect().left, box->Rect().top);
  box->MoveMarker(m_dragMarker, inBox - m_dragOffset);
  // The repaint area is grown by a marker size on each side so a square lying across the box edge
  // is redrawn.
  update(RectOf(box->Rect()).adjusted(-kMarkerSize, -kMarkerSize, kMarkerSize, kMarkerSize));
}

void PageWidget::mouseReleaseEvent(QMouseEvent* /*event*/) {
  // Any drag marks the document modified on release, even if the marker did not move.
  if (m_dragBox != 0) {
    m_document.SetModified(true);
    m_page.NoteUserChange();
    emit Changed();
  }
  m_dragBox = 0;
  m_dragMarker = -1;
}

}  // namespace tolmar::reporter
