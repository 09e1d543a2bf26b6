/*
 * Builds the pages of the tool panel bar. Most buttons and switches on them run one of the main
 * frame's commands, found as a QAction child whose object name is the command number, so a page
 * button does what that command does elsewhere. Edits go either to the view model (window, zoom,
 * layout, merge format) or to the shared annotation and display settings; the view is then
 * repainted and the page's Refresh reads the state back into its controls. Pages that listen to
 * their own controls' change signals set m_filling while Refresh fills them, so that filling does
 * not send values straight back to the model. The cine page only emits a period for other code to
 * connect, and the filter page creates its buttons the first time it is shown and lays them out
 * again on every show and resize.
 */
#include "viewer/ui/panels/ToolPages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "annotation/AnnotationStyle.h"
#include "image/DisplaySettings.h"
#include "image/FilterRecord.h"
#include "suite/ProfileStore.h"
#include "suite/StringTable.h"
#include "viewer/ImageOperations.h"
#include "viewer/SettingsSheetModel.h"
#include "viewer/ui/MagnifierWindow.h"
#include "viewer/ui/MainFrame.h"
#include "viewer/ui/PictoriumView.h"
#include "viewer/ui/panels/ColourPicker.h"

namespace tolmar::viewer {
namespace {

// The view's private messages the pages send.
void SendWindow(PictoriumViewModel& model, double width, double centre) {  // 1026
  // Packs both numbers into one argument and hands it to ApplyToSelection; the sign of width is
  // part of the message (the sliders send it negated).
  OperationArgument window;
  window.width = width;
  window.centre = centre;
  model.ApplyToSelection(operation::kSetWindow, window);
}

void SendZoom(PictoriumViewModel& model, int zoom) {  // 1031
  OperationArgument argument;
  argument.value = zoom;
  model.ApplyToSelection(operation::kSetZoom, argument);
}

QColor FromColorRef(uint32_t value) { return ColourFromColorRef(value); }

// Red goes in the low byte, green in bits 8–15 and blue in bits 16–23, and alpha is dropped: red
// 255, green 128, blue 0 gives 0x0080FF.
uint32_t ToColorRef(const QColor& colour) {
  return static_cast<uint32_t>(colour.red()) | (static_cast<uint32_t>(colour.green()) << 8) |
         (static_cast<uint32_t>(colour.blue()) << 16);
}

// Each item carries its style value as user data; Apply reads it back with currentData, and
// Refresh finds it with findData.
QComboBox* PenStyleBox(QWidget* parent, int id) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::number(id));
  for (const PenStyleEntry& entry : kPenStyles)
    box->addItem(QString::fromUtf8(entry.name), entry.style);
  return box;
}

// QSpinBox clamps setValue to this range, so a stored width outside it is shown as the nearest
// limit.
QSpinBox* WidthBox(QWidget* parent, int id) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(QString::number(id));
  box->setRange(kPenWidthMinimum, kPenWidthMaximum);
  return box;
}

// List entries drawn as small grids.
class GridEntryDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // Rows come from UserRole and columns from UserRole + 1, the roles Fill stores them under; the
    // items have no text, so the delegate draws everything.
    const GridFormat format{index.data(Qt::UserRole).toInt(), index.data(Qt::UserRole + 1).toInt()};
    PaintGridEntry(*painter, option.rect, format, option.state & QStyle::State_Selected,
                   option.palette);
  }
  // A fixed cell size; the list also sets uniform item sizes, so every entry takes this box.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(48, 40);
  }
};

}  // namespace

ToolPage::ToolPage(MainFrame& frame, int dialogId, QWidget* parent)
    : QWidget(parent), m_frame(frame) {
  // The page is known by its dialog number, in the same way as its controls.
  setObjectName(QString::number(dialogId));
}

// The object name is the command number, which the Refresh methods use to look up the matching
// QAction and enable the button.
QPushButton* ToolPage::CommandButton(int id, const QString& text) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(QString::number(id));
  connect(button, &QPushButton::clicked, this, [this, id] { RunCommand(id); });
  m_commandButtons.push_back(button);
  return button;
}

void ToolPage::RunCommand(int id) {
  // Searches the frame's children for an action named with the decimal id and triggers it; the
  // view is repainted only when such an action exists.
  if (QAction* action = m_frame.findChild<QAction*>(QString::number(id))) {
    action->trigger();
  } else {
    // Without a command of its own the page does nothing.
    return;
  }
  m_frame.View().update();
}

// --- window page -----------------------------------------------------------

WindowToolPage::WindowToolPage(MainFrame& frame, QWidget* parent) : ToolPage(frame, 266, parent) {
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_width = new QLineEdit(this);
  m_width->setObjectName(QStringLiteral("Width"));
  m_centre = new QLineEdit(this);
  m_centre->setObjectName(QStringLiteral("Centre"));
  form->addRow(QStringLiteral("窗宽:"), m_width);
  form->addRow(QStringLiteral("窗位:"), m_centre);
  m_presets = new QComboBox(this);
  m_presets->setObjectName(QStringLiteral("Presets"));
  form->addRow(QStringLiteral("标准:"), m_presets);
  layout->addLayout(form);
  m_widthSlider = new QSlider(Qt::Horizontal, this);
  m_widthSlider->setObjectName(QStringLiteral("WidthSlider"));
  m_widthSlider->setSingleStep(2);
  m_widthSlider->setPageStep(20);
  m_centreSlider = new QSlider(Qt::Horizontal, this);
  m_centreSlider->setObjectName(QStringLiteral("CentreSlider"));
  m_centreSlider->setSingleStep(1);
  m_centreSlider->setPageStep(20);
  layout->addWidget(m_widthSlider);
  layout->addWidget(m_centreSlider);
  auto* buttons = new QGridLayout;
  // Buttons fill a two-column grid, row n / 2 and column n % 2: the five command buttons take rows
  // 0 to 2, and refresh lands at n = 5, row 2, column 1.
  int n = 0;
  for (const auto& [id, text] :
       {std::pair{32943, "设置(&S)"}, std::pair{32905, "默认(&D)"}, std::pair{32773, "反白(&N)"},
        std::pair{32901, "伪彩(C)"}, std::pair{32917, "调窗(&D)"}}) {
    buttons->addWidget(CommandButton(id, QString::fromUtf8(text)), n / 2, n % 2);
    ++n;
  }
  auto* refresh = new QPushButton(QStringLiteral("刷新(&R)"), this);
  // Not made with CommandButton, so it is not in m_commandButtons and Refresh never disables it;
  // it repaints at full quality instead of running a command.
  refresh->setObjectName(QStringLiteral("1154"));
  buttons->addWidget(refresh, n / 2, n % 2);
  layout->addLayout(buttons);
  layout->addStretch(1);

  // Both edits must parse as numbers and the width must be nonzero; "abc" or "0" is dropped
  // without a message. The width sent here is positive, which separates it from the slider path.
  auto sendEdits = [this] {
    bool okWidth = false, okCentre = false;
    const double width = m_width->text().toDouble(&okWidth);
    const double centre = m_centre->text().toDouble(&okCentre);
    if (!okWidth || !okCentre || width == 0) return;
    SendWindow(m_frame.Model(), width, centre);
    m_frame.View().update();
    // Refresh rewrites the edits and moves the sliders to the new window; m_filling keeps those
    // slider moves from sending a second window.
    Refresh();
  };
  connect(m_width, &QLineEdit::returnPressed, this, sendEdits);
  connect(m_centre, &QLineEdit::returnPressed, this, sendEdits);
  connect(m_widthSlider, &QSlider::valueChanged, this, &WindowToolPage::SlidersMoved);
  connect(m_centreSlider, &QSlider::valueChanged, this, &WindowToolPage::SlidersMoved);
  // activated fires only for a choice the user makes, not for Refresh's clear or addItem. The list
  // is rebuilt whether or not ApplyPreset succeeds.
  connect(m_presets, &QComboBox::activated, this, [this](int index) {
    if (m_frame.Model().ApplyPreset(index)) m_frame.View().update();
    Refresh();
  });
  connect(refresh, &QPushButton::clicked, this, [this] {
    m_frame.View().RepaintFullQuality();
    Refresh();
  });
  Refresh();
}

void WindowToolPage::SlidersMoved() {
  // Refresh's setRange and setValue emit valueChanged; without this guard every refresh would send
  // the slider values back as a new window.
  if (m_filling) return;
  // The sliders work in stored values: a negative width tells the image so.
  SendWindow(m_frame.Model(), -m_widthSlider->value(), m_centreSlider->value());
  m_frame.View().update();
  Refresh();
}

void WindowToolPage::Refresh() {
  m_filling = true;
  // Everything shown comes from this one snapshot of the current image's state.
  const WindowPageState state = WindowPageState::Of(m_frame.Model().CurrentImage());
  for (QWidget* control :
       std::initializer_list<QWidget*>{m_width, m_centre, m_widthSlider, m_centreSlider})
    control->setEnabled(state.enabled);
  if (state.enabled) {
    // Ranges are set before values so a value is not clamped to the old range: with valueRange
    // 4096, width runs 2..4096 and centre 0..4095.
    m_widthSlider->setRange(2, state.valueRange);
    m_centreSlider->setRange(0, state.valueRange - 1);
    m_widthSlider->setValue(state.widthSlider);
    m_centreSlider->setValue(state.centreSlider);
    // An edit with focus keeps what the user is typing.
    if (!m_width->hasFocus()) m_width->setText(QString::number(state.widthEdit));
    if (!m_centre->hasFocus()) m_centre->setText(QString::number(state.centreEdit));
  } else {
    m_width->clear();
    m_centre->clear();
  }
  // The preset list is rebuilt on every refresh, which also resets its current entry.
  m_presets->clear();
  for (const WindowPreset& preset : m_frame.Model().Presets().Presets())
    m_presets->addItem(
        QStringLiteral("%1 (%2/%3)").arg(preset.name).arg(preset.width).arg(preset.centre));
  m_presets->setEnabled(state.enabled && m_presets->count() > 0);
  // Only whether the action exists is checked here, not whether it is enabled.
  for (QPushButton* button : m_commandButtons)
    button->setEnabled(m_frame.findChild<QAction*>(button->objectName()) != nullptr);
  m_filling = false;
}

// --- measurement page --------------------------------------------------------

MeasureToolPage::MeasureToolPage(MainFrame& frame, const suite::StringTable& strings,
                                 QWidget* parent)
    : ToolPage(frame, 270, parent) {
  auto* layout = new QVBoxLayout(this);
  auto* tools = new QGridLayout;
  struct Tool {
    int id;
    // Compared with the model's DrawingShape in Refresh to check the button.
    int shape;
    const char* text;
  };
  int n = 0;
  // Eight tools, four to a row, row n / 4 and column n % 4, giving two rows.
  for (const Tool tool : {Tool{32777, 1, "直线"}, Tool{32783, 2, "箭头"}, Tool{32778, 3, "矩形"},
                          Tool{32781, 4, "圆角矩形"}, Tool{32780, 6, "多边形"},
                          Tool{32779, 5, "椭圆"}, Tool{32782, 7, "文字"}, Tool{32858, 8, "角度"}}) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::number(tool.id));
    button->setText(QString::fromUtf8(tool.text));
    button->setCheckable(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The click toggles the checkable button itself; Refresh then overrides that with the model's
    // real tool and shape.
    connect(button, &QToolButton::clicked, this, [this, id = tool.id] {
      RunCommand(id);
      Refresh();
    });
    tools->addWidget(button, n / 4, n % 4);
    m_tools.emplace_back(button, tool.shape);
    ++n;
  }
  layout->addLayout(tools);
  auto* actions = new QHBoxLayout;
  for (const auto& [id, text] :
       {std::pair{32795, "删除"}, std::pair{32845, "全删"}, std::pair{32900, "直方图"}})
    actions->addWidget(CommandButton(id, QString::fromUtf8(text)));
  layout->addLayout(actions);

  // Every control below starts from the current annotation style.
  const AnnotationStyle& style = MeasureStyle();
  auto* pens = new QGridLayout;
  pens->addWidget(new QLabel(QStringLiteral("选中"), this), 0, 1);
  pens->addWidget(new QLabel(QStringLiteral("正常"), this), 0, 2);
  m_activeColour = new ColourPicker(1010, FromColorRef(style.activeColour), strings.Text(263),
                                    strings.Text(265), this);
  m_normalColour = new ColourPicker(1011, FromColorRef(style.normalColour), strings.Text(263),
                                    strings.Text(265), this);
  // The default handed to each picker is the colour of a default-constructed AnnotationStyle, not
  // the saved one.
  m_activeColour->SetDefaultColour(FromColorRef(AnnotationStyle{}.activeColour));
  m_normalColour->SetDefaultColour(FromColorRef(AnnotationStyle{}.normalColour));
  m_activeStyle = PenStyleBox(this, 1090);
  m_normalStyle = PenStyleBox(this, 1086);
  m_activeWidth = WidthBox(this, 1091);
  m_normalWidth = WidthBox(this, 1089);
  pens->addWidget(new QLabel(QStringLiteral("颜色:"), this), 1, 0);
  pens->addWidget(m_activeColour, 1, 1);
  pens->addWidget(m_normalColour, 1, 2);
  pens->addWidget(new QLabel(QStringLiteral("线形:"), this), 2, 0);
  pens->addWidget(m_activeStyle, 2, 1);
  pens->addWidget(m_normalStyle, 2, 2);
  pens->addWidget(new QLabel(QStringLiteral("线宽:"), this), 3, 0);
  pens->addWidget(m_activeWidth, 3, 1);
  pens->addWidget(m_normalWidth, 3, 2);
  layout->addLayout(pens);
  m_dash = new QCheckBox(QStringLiteral("显示注释虚线"), this);
  m_dash->setObjectName(QStringLiteral("1093"));
  m_tracker = new QCheckBox(QStringLiteral("选中时显示轮廓"), this);
  m_tracker->setObjectName(QStringLiteral("1092"));
  layout->addWidget(m_dash);
  layout->addWidget(m_tracker);
  auto* font = new QPushButton(QStringLiteral("字体(&F)..."), this);
  font->setObjectName(QStringLiteral("1020"));
  layout->addWidget(font);
  layout->addStretch(1);

  // Only a confirmed colour counts (message 2028).
  connect(m_activeColour, &ColourPicker::SelectionConfirmed, this, &MeasureToolPage::Apply);
  connect(m_normalColour, &ColourPicker::SelectionConfirmed, this, &MeasureToolPage::Apply);
  // activated and editingFinished (Enter or focus loss) come from the user; toggled also fires on
  // Refresh's setChecked, which m_filling filters out.
  for (QComboBox* box : {m_activeStyle, m_normalStyle})
    connect(box, &QComboBox::activated, this, &MeasureToolPage::Apply);
  for (QSpinBox* box : {m_activeWidth, m_normalWidth})
    connect(box, &QSpinBox::editingFinished, this, &MeasureToolPage::Apply);
  for (QCheckBox* box : {m_dash, m_tracker})
    connect(box, &QCheckBox::toggled, this, &MeasureToolPage::Apply);
  connect(font, &QPushButton::clicked, this, [this] {
    bool ok = false;
    // The dialog starts from the current measurement font; when it is cancelled nothing changes.
    const QFont chosen = QFontDialog::getFont(&ok, FontOf(MeasureStyle().font), this);
    if (!ok) return;
    MeasureFont measure = MeasureStyle().font;
    measure.faceName = chosen.family().toStdString();
    // Weight is reduced to two values: bold or heavier becomes 700, anything lighter becomes 400.
    measure.weight = chosen.weight() >= QFont::Bold ? 700 : 400;
    measure.italic = chosen.italic() ? 1 : 0;
    measure.underline = chosen.underline() ? 1 : 0;
    measure.strikeOut = chosen.strikeOut() ? 1 : 0;
    // A negative height is used. Pixel size is taken as it is, and point size is converted at 96
    // per 72 with integer division: 12 pt gives -16, 10 pt gives -13. If neither is positive, the
    // old height stays.
    if (chosen.pixelSize() > 0) {
      measure.height = -chosen.pixelSize();
    } else if (chosen.pointSize() > 0) {
      measure.height = -(chosen.pointSize() * 96 / 72);
    }
    SetMeasureFont(measure);
    m_frame.View().RepaintFullQuality();
  });
  Refresh();
}

// Guarded because Refresh's setChecked fires toggled. Starting from the current style keeps fields
// this page does not edit, such as the font.
void MeasureToolPage::Apply() {
  if (m_filling) return;
  AnnotationStyle style = MeasureStyle();
  style.activeColour = ToColorRef(m_activeColour->Colour());
  style.normalColour = ToColorRef(m_normalColour->Colour());
  style.activePenStyle = m_activeStyle->currentData().toInt();
  style.normalPenStyle = m_normalStyle->currentData().toInt();
  style.activePenWidth = m_activeWidth->value();
  style.normalPenWidth = m_normalWidth->value();
  style.showDash = m_dash->isChecked();
  style.showTracker = m_tracker->isChecked();
  SetMeasureStyle(style);
  m_frame.View().RepaintFullQuality();
}

void MeasureToolPage::Refresh() {
  m_filling = true;
  const AnnotationStyle& style = MeasureStyle();
  m_activeColour->SetColour(FromColorRef(style.activeColour));
  m_normalColour->SetColour(FromColorRef(style.normalColour));
  // findData returns -1 for a pen style not in the list; std::max turns that into the first entry.
  m_activeStyle->setCurrentIndex(std::max(0, m_activeStyle->findData(style.activePenStyle)));
  m_normalStyle->setCurrentIndex(std::max(0, m_normalStyle->findData(style.normalPenStyle)));
  m_activeWidth->setValue(style.activePenWidth);
  m_normalWidth->setValue(style.normalPenWidth);
  m_dash->setChecked(style.showDash);
  m_tracker->setChecked(style.showTracker);
  PictoriumViewModel& model = m_frame.Model();
  for (const auto& [button, shape] : m_tools)
    button->setChecked(model.CurrentTool() == Tool::Drawing && model.DrawingShape() == shape);
  for (QPushButton* button : m_commandButtons)
    button->setEnabled(m_frame.findChild<QAction*>(button->objectName()) != nullptr);
  m_filling = false;
}

// --- layouts and merge formats -------------------------------------------------

GridListToolPage::GridListToolPage(MainFrame& frame, suite::ProfileStore* profile, int dialogId,
                                   const QString& section, QWidget* parent)
    : ToolPage(frame, dialogId, parent), m_profile(profile) {
  // With no profile the list starts empty, and Add and Remove change it only for this session.
  if (m_profile) m_formats = LayoutList::Read(*m_profile, section);
  auto* layout = new QVBoxLayout(this);
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("Formats"));
  m_list->setItemDelegate(new GridEntryDelegate(m_list));
  // Icon mode with Adjust lets the grid entries reflow when the list is resized.
  m_list->setViewMode(QListView::IconMode);
  m_list->setResizeMode(QListView::Adjust);
  m_list->setUniformItemSizes(true);
  layout->addWidget(m_list, 1);
  auto* numbers = new QHBoxLayout;
  m_rows = new QSpinBox(this);
  m_rows->setObjectName(QStringLiteral("Rows"));
  m_columns = new QSpinBox(this);
  m_columns->setObjectName(QStringLiteral("Columns"));
  for (QSpinBox* box : {m_rows, m_columns}) {
    box->setRange(kGridFormatMin, kGridFormatMax);
    // Both boxes start at 2, so Add offers 2 x 2 until the user changes them.
    box->setValue(2);
  }
  numbers->addWidget(new QLabel(QStringLiteral("行"), this));
  numbers->addWidget(m_rows);
  numbers->addWidget(new QLabel(QStringLiteral("列"), this));
  numbers->addWidget(m_columns);
  layout->addLayout(numbers);
  auto* edit = new QHBoxLayout;
  auto* add = new QPushButton(QStringLiteral("Add"), this);
  add->setObjectName(QStringLiteral("Add"));
  auto* remove = new QPushButton(QStringLiteral("Remove"), this);
  remove->setObjectName(QStringLiteral("Remove"));
  auto* apply = new QPushButton(QStringLiteral("Apply"), this);
  apply->setObjectName(QStringLiteral("Apply"));
  edit->addWidget(add);
  edit->addWidget(remove);
  edit->addWidget(apply);
  layout->addLayout(edit);

  connect(add, &QPushButton::clicked, this, [this] {
    // When Add rejects the pair, nothing is saved or redrawn; otherwise the list is saved and
    // rebuilt.
    if (!m_formats.Add(m_rows->value(), m_columns->value())) return;
    if (m_profile) m_formats.Save(*m_profile);
    Fill();
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    // currentRow is -1 when nothing is selected; whether anything is removed is up to Remove.
    if (!m_formats.Remove(m_list->currentRow())) return;
    if (m_profile) m_formats.Save(*m_profile);
    Fill();
  });
  auto applySelected = [this] {
    const int row = m_list->currentRow();
    // Guards against no selection (-1) and against a row beyond the list. A double-click fires
    // itemClicked first, so it applies the entry twice.
    if (row < 0 || row >= static_cast<int>(m_formats.Entries().size())) return;
    ApplyFormat(m_formats.Entries()[static_cast<size_t>(row)]);
    m_frame.View().update();
  };
  connect(apply, &QPushButton::clicked, this, applySelected);
  connect(m_list, &QListWidget::itemClicked, this, applySelected);
  connect(m_list, &QListWidget::itemDoubleClicked, this, applySelected);
  Fill();
}

void GridListToolPage::Fill() {
  m_list->clear();
  for (const GridFormat& format : m_formats.Entries()) {
    auto* item = new QListWidgetItem(m_list);
    item->setData(Qt::UserRole, format.rows);
    item->setData(Qt::UserRole + 1, format.columns);
    // The tooltip shows the format as text, for example "3 x 4".
    item->setToolTip(QStringLiteral("%1 x %2").arg(format.rows).arg(format.columns));
  }
}

LayoutsToolPage::LayoutsToolPage(MainFrame& frame, suite::ProfileStore* profile, QWidget* parent)
    : GridListToolPage(frame, profile, 274, LayoutList::kScreenLayouts, parent) {
  auto* more = new QGridLayout;
  // Spans both columns of row 0; the four rotate and flip buttons fill rows 1 and 2, two to a row.
  more->addWidget(CommandButton(32788, QStringLiteral("显示全部图像")), 0, 0, 1, 2);
  int n = 0;
  for (const auto& [id, text] : {std::pair{32870, "左转"}, std::pair{32871, "右转"},
                                 std::pair{32872, "左右翻转"}, std::pair{32873, "上下翻转"}}) {
    more->addWidget(CommandButton(id, QString::fromUtf8(text)), 1 + n / 2, n % 2);
    ++n;
  }
  // The base constructor installed a QVBoxLayout, which this cast depends on.
  static_cast<QVBoxLayout*>(layout())->addLayout(more);
}

void LayoutsToolPage::ApplyFormat(GridFormat format) {  // 1028
  m_frame.Model().SetLayout(format.rows, format.columns);
}

MergeToolPage::MergeToolPage(MainFrame& frame, suite::ProfileStore* profile, QWidget* parent)
    : GridListToolPage(frame, profile, 277, LayoutList::kMergeFormats, parent) {
  auto* more = new QHBoxLayout;
  more->addWidget(CommandButton(32793, QStringLiteral("合并")));
  more->addWidget(CommandButton(32794, QStringLiteral("取消")));
  auto* column = static_cast<QVBoxLayout*>(layout());
  // Inserted at index 0 so the merge and cancel buttons sit above the list.
  column->insertLayout(0, more);
  m_mergeAll = new QCheckBox(QStringLiteral("合并全部图像"), this);
  m_mergeAll->setObjectName(QStringLiteral("1107"));
  column->addWidget(m_mergeAll);
  connect(m_mergeAll, &QCheckBox::clicked, this, [this] {
    // The format is cleared whichever way the box was clicked; Refresh then sets the box from the
    // model, so unchecking it by hand does not stay.
    m_frame.Model().SetMergeFormat(0, 0);  // 1029 with no limit
    Refresh();
  });
  Refresh();
}

void MergeToolPage::ApplyFormat(GridFormat format) {  // 1029
  m_frame.Model().SetMergeFormat(format.rows, format.columns);
  // Refresh updates the "all images" box to match the new format.
  Refresh();
}

// Checked exactly when the model has no merge format.
void MergeToolPage::Refresh() { m_mergeAll->setChecked(!m_frame.Model().HasMergeFormat()); }

// --- cine page -------------------------------------------------------------------

int CinePeriodMs(int position) {
  // Examples: position 0 gives 1000 / 24 = 41 ms, 4 gives 50 ms, 23 and 24 both give 1000 ms, and
  // 30 gives 7000 ms.
  return position < 24 ? 1000 / (24 - position) : (position - 23) * 1000;
}

QString CineSpeedText(int position, const suite::StringTable& strings) {
  return position < 24 ? strings.Format(154, {QString::number(24 - position)})
                       : strings.Format(140, {QString::number(position - 23)});
}

CineToolPage::CineToolPage(MainFrame& frame, const suite::StringTable& strings, QWidget* parent)
    : ToolPage(frame, 280, parent), m_strings(strings) {
  auto* layout = new QHBoxLayout(this);
  auto* buttons = new QVBoxLayout;
  for (const auto& [id, text] :
       {std::pair{32867, "第一帧"}, std::pair{32866, "上一帧"}, std::pair{32862, "播放"},
        std::pair{32864, "停止"}, std::pair{32869, "反转"}, std::pair{32865, "下一帧"},
        std::pair{32868, "最后一帧"}})
    buttons->addWidget(CommandButton(id, QString::fromUtf8(text)));
  buttons->addStretch(1);
  layout->addLayout(buttons);
  auto* speed = new QVBoxLayout;
  m_speed = new QSlider(Qt::Vertical, this);
  m_speed->setObjectName(QStringLiteral("1219"));
  m_speed->setRange(0, 30);
  m_speed->setSingleStep(1);
  m_speed->setPageStep(1);
  // Position 4 is 50 ms, that is 20 frames a second; the label below is built for the same
  // position.
  m_speed->setValue(4);
  m_label = new QLabel(CineSpeedText(4, m_strings), this);
  m_label->setObjectName(QStringLiteral("1245"));
  speed->addWidget(m_speed, 1);
  speed->addWidget(m_label);
  layout->addLayout(speed);
  // The label follows every value, including while the thumb is dragged.
  connect(m_speed, &QSlider::valueChanged, this,
          [this](int position) { m_label->setText(CineSpeedText(position, m_strings)); });
  // The period goes to the view when the thumb stops (and on every step of the keys).
  auto send = [this] { emit SpeedChanged(CinePeriodMs(m_speed->value())); };
  // A drag sends its period once, when the thumb is released.
  connect(m_speed, &QSlider::sliderReleased, this, send);
  // actionTriggered fires before the new value is set, so the send is queued until after it;
  // during a drag it is skipped because the release sends.
  connect(m_speed, &QSlider::actionTriggered, this, [this, send](int) {
    if (!m_speed->isSliderDown()) QMetaObject::invokeMethod(this, send, Qt::QueuedConnection);
  });
  Refresh();
}

void CineToolPage::Refresh() {
  for (QPushButton* button : m_commandButtons) {
    const QAction* action = m_frame.findChild<QAction*>(button->objectName());
    // Unlike the other pages, a command whose action exists but is disabled leaves its button
    // disabled.
    button->setEnabled(action && action->isEnabled());
  }
}

// --- zoom page ---------------------------------------------------------------------

ZoomToolPage::ZoomToolPage(MainFrame& frame, QWidget* parent) : ToolPage(frame, 283, parent) {
  auto* layout = new QVBoxLayout(this);
  m_zoom = new QSlider(Qt::Horizontal, this);
  m_zoom->setObjectName(QStringLiteral("1108"));
  m_zoom->setRange(2, 800);
  // Set before the valueChanged connection below, so this initial value sends nothing.
  m_zoom->setValue(100);
  layout->addWidget(m_zoom);
  auto* fit = new QPushButton(QStringLiteral("自适应"), this);
  fit->setObjectName(QStringLiteral("Fit"));
  layout->addWidget(fit);
  auto* ratios = new QGridLayout;
  struct Ratio {
    const char* text;
    int zoom;
  };
  int n = 0;
  // Nine ratio buttons, three to a row; each one sends its number through SetZoom.
  for (const Ratio r :
       {Ratio{"5:1", 20}, Ratio{"4:1", 25}, Ratio{"3:1", 33}, Ratio{"2:1", 50}, Ratio{"1:1", 100},
        Ratio{"1:2", 200}, Ratio{"1:3", 300}, Ratio{"1:4", 400}, Ratio{"1:5", 500}}) {
    auto* button = new QPushButton(QString::fromLatin1(r.text), this);
    button->setObjectName(QStringLiteral("Zoom%1").arg(r.zoom));
    connect(button, &QPushButton::clicked, this, [this, zoom = r.zoom] { SetZoom(zoom); });
    ratios->addWidget(button, n / 3, n % 3);
    ++n;
  }
  layout->addLayout(ratios);
  auto* magnifier = new QGroupBox(QStringLiteral("放大镜"), this);
  auto* magnifierRow = new QHBoxLayout(magnifier);
  for (const Ratio r : {Ratio{"1:2", 200}, Ratio{"1:3", 300}, Ratio{"1:4", 400}}) {
    auto* button = new QPushButton(QString::fromLatin1(r.text), magnifier);
    button->setObjectName(QStringLiteral("Magnifier%1").arg(r.zoom));
    connect(button, &QPushButton::clicked, this, [this, ratio = r.zoom] {  // 1032
      // Does nothing when the frame has no MagnifierWindow child.
      if (auto* window = m_frame.findChild<MagnifierWindow*>()) window->SetRatioFromMessage(ratio);
    });
    magnifierRow->addWidget(button);
  }
  layout->addWidget(magnifier);
  layout->addWidget(CommandButton(32920, QStringLiteral("放大镜(&G)")));
  layout->addStretch(1);
  connect(m_zoom, &QSlider::valueChanged, this, [this](int zoom) {
    // Refresh's setValue would otherwise send the zoom it has just read back to the model.
    if (!m_filling) SetZoom(zoom);
  });
  // Fit sends zoom 0; Refresh then shows whatever zoom the image reports.
  connect(fit, &QPushButton::clicked, this, [this] { SetZoom(0); });
  Refresh();
}

void ZoomToolPage::SetZoom(int zoom) {
  SendZoom(m_frame.Model(), zoom);
  m_frame.View().update();
  // Reading the zoom back makes the slider follow the image rather than the requested value.
  Refresh();
}

void ZoomToolPage::Refresh() {
  DicomImage* image = m_frame.Model().CurrentImage();
  m_zoom->setEnabled(image != nullptr);
  // With no current image the slider is disabled and keeps its last value.
  if (!image) return;
  OperationArgument zoom;
  // kGetZoom writes the image's zoom into the argument's value.
  RunImageOperation(*image, operation::kGetZoom, zoom);
  m_filling = true;
  m_zoom->setValue(zoom.value);
  m_filling = false;
}

// --- general tools page ----------------------------------------------------------------

GeneralToolPage::GeneralToolPage(MainFrame& frame, suite::ProfileStore* profile, QWidget* parent)
    : ToolPage(frame, 286, parent), m_profile(profile) {
  auto* layout = new QVBoxLayout(this);
  auto* buttons = new QGridLayout;
  int n = 0;
  // Nine command buttons in a three-by-three grid.
  for (const auto& [id, text] :
       {std::pair{57601, "Open"}, std::pair{57607, "Print"}, std::pair{57604, "Bmp"},
        std::pair{32792, "Delete"}, std::pair{57635, "Cut"}, std::pair{57634, "Copy"},
        std::pair{32854, "Film"}, std::pair{57603, "Save"}, std::pair{32853, "Group"}}) {
    buttons->addWidget(CommandButton(id, QString::fromLatin1(text)), n / 3, n % 3);
    ++n;
  }
  layout->addLayout(buttons);
  for (const auto& [id, text] :
       {std::pair{32899, "显/隐所有加层信息"}, std::pair{32856, "显/隐病人信息"},
        std::pair{32857, "显/隐图像标尺"}, std::pair{59392, "标准工具栏"},
        std::pair{32820, "测量工具栏"}, std::pair{32903, "缩略图栏"},
        std::pair{32904, "综合工具栏"}, std::pair{59393, "状态栏"},
        std::pair{32931, "调窗时直接刷新"}}) {
    auto* box = new QCheckBox(QString::fromUtf8(text), this);
    box->setObjectName(QString::number(id));
    layout->addWidget(box);
    m_switches.emplace_back(box, id);
    // clicked fires only for the user, yet Refresh's setChecked is also guarded by m_filling.
    connect(box, &QCheckBox::clicked, this, [this, id = id](bool on) {
      if (m_filling) return;
      // The quick-flush switch runs no command: it changes the display settings and saves the
      // choice as 1 or 0 in the profile.
      if (id == 32931) {
        DisplaySettings settings = CurrentDisplaySettings();
        settings.quickFlush = on;
        SetDisplaySettings(settings);
        if (m_profile) m_profile->WriteProfileInt("Settings", "QuickFlush", on ? 1 : 0);
      } else {
        RunCommand(id);
      }
      // Refresh makes the box show the real state after the command.
      Refresh();
    });
  }
  layout->addStretch(1);
  Refresh();
}

void GeneralToolPage::Refresh() {
  m_filling = true;
  const DisplaySettings settings = CurrentDisplaySettings();
  for (const auto& [box, id] : m_switches) {
    const QAction* action = m_frame.findChild<QAction*>(QString::number(id));
    // Three switches and quick flush mirror the display settings and are never disabled; the rest
    // mirror their action's checked state and are disabled when the frame has no such action.
    switch (id) {
      case 32899:
        box->setChecked(settings.showOverlays);
        break;
      case 32856:
        box->setChecked(settings.showAnnotation);
        break;
      case 32857:
        box->setChecked(settings.showRuler);
        break;
      case 32931:
        box->setChecked(settings.quickFlush);
        break;
      default:
        box->setEnabled(action != nullptr);
        box->setChecked(action && action->isChecked());
    }
  }
  for (QPushButton* button : m_commandButtons)
    button->setEnabled(m_frame.findChild<QAction*>(button->objectName()) != nullptr);
  m_filling = false;
}

// --- filters page -----------------------------------------------------------------------

FilterToolPage::FilterToolPage(MainFrame& frame, QWidget* parent) : ToolPage(frame, 231, parent) {
  m_group = new QGroupBox(QStringLiteral("滤镜"), this);
  m_group->setObjectName(QStringLiteral("1128"));
  // The height set here is the group height LayOut starts from.
  m_group->setGeometry(8, 8, 200, 40);
}

void FilterToolPage::showEvent(QShowEvent* event) {
  // The filter table (message 1033) is asked for when the page is first shown.
  if (m_filters.empty()) {
    // Buttons are created at the first show. If the table is empty, this is tried again at every
    // show.
    const auto& filters = FilterTable();
    for (int n = 0; n < static_cast<int>(filters.size()); ++n) {
      auto* button =
          new QPushButton(QString::fromStdString(filters[static_cast<size_t>(n)].name), m_group);
      // Each button's object name and command are kFilterCommandBase plus its index in the table.
      button->setObjectName(QString::number(kFilterCommandBase + n));
      button->setFont(font());
      connect(button, &QPushButton::clicked, this,
              [this, n] { RunCommand(kFilterCommandBase + n); });
      m_filters.push_back(button);
      // Children added to a widget that is already visible stay hidden until shown.
      button->show();
    }
  }
  // Laid out on every show as well as on resize, so the page size is current.
  LayOut();
  ToolPage::showEvent(event);
}

void FilterToolPage::resizeEvent(QResizeEvent* event) {
  LayOut();
  ToolPage::resizeEvent(event);
}

void FilterToolPage::LayOut() {
  // The group sits at (8, 8) and spans the page width less 16, at least 60: a 300-wide page gives
  // 284.
  const QRect group(8, 8, std::max(width() - 16, 60), m_group->height());
  const FilterButtonLayout layout =
      LayOutFilterButtons(group, height(), static_cast<int>(m_filters.size()));
  m_group->setGeometry(layout.group);
  for (size_t i = 0; i < layout.buttons.size() && i < m_filters.size(); ++i)
    m_filters[i]->setGeometry(layout.buttons[i].translated(-layout.group.topLeft()));
}

}  // namespace tolmar::viewer
