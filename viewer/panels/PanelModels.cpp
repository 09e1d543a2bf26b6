/*
 * Holds the state and geometry of the viewer's settings pages and frame bars, apart from any
 * widget. It reads and writes grid-format lists and bar visibility in the profile store, paints
 * grid list entries, derives the window page's values from a grey image and lays out the filter
 * page's buttons. Values read from the profile are clamped or defaulted, so damaged entries still
 * give usable state.
 */
#include "viewer/panels/PanelModels.h"

#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "image/GreyImage.h"
#include "suite/ProfileStore.h"

namespace tolmar::viewer {
namespace {

const QString kBars = QStringLiteral("Bars");

struct BarKey {
  FrameBar bar;
  const char* key;  // null: not persisted
};
// kBarKeys, kBarDefaults and kFrameBars are indexed together, so their entries must stay in the
// same order.
constexpr BarKey kBarKeys[] = {
    {FrameBar::Standard, "V_Bar_Tools"},     {FrameBar::Measure, "V_Bar_Measure"},
    {FrameBar::WindowPresets, "V_Bar_WC"},   {FrameBar::Status, nullptr},
    {FrameBar::Thumbnails, "V_Bar_MiniImg"}, {FrameBar::Panels, "V_Bar_ImgCtrl"}};
// Defaults: standard tool bar 1, measurement 0, window presets 0, thumbnails 1, panels 1.
constexpr int kBarDefaults[] = {1, 0, 0, 1, 1, 1};

}  // namespace

LayoutList LayoutList::Read(const suite::ProfileStore& profile, const QString& section) {
  LayoutList list;
  list.m_section = section;
  // A negative count reads as 0 and one above kMaxEntries as kMaxEntries; Row3=0 reads as 1 and
  // Col3=500 as 100.
  const int count =
      std::clamp(profile.GetProfileInt(section, QStringLiteral("Count"), 0), 0, kMaxEntries);
  for (int i = 1; i <= count; ++i) {
    GridFormat format;
    format.rows = std::clamp(profile.GetProfileInt(section, QStringLiteral("Row%1").arg(i), 2),
                             kGridFormatMin, kGridFormatMax);
    format.columns = std::clamp(profile.GetProfileInt(section, QStringLiteral("Col%1").arg(i), 2),
                                kGridFormatMin, kGridFormatMax);
    list.m_entries.push_back(format);
  }
  return list;
}

bool LayoutList::Save(suite::ProfileStore& profile) const {
  bool ok = profile.WriteProfileInt(m_section, QStringLiteral("Count"),
                                    static_cast<int>(m_entries.size()));
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    // ok is the last operand, so one failed entry does not stop later entries being written; any
    // failure makes the result false.
    ok = profile.WriteProfileInt(m_section, QStringLiteral("Row%1").arg(n), m_entries[i].rows) &&
         profile.WriteProfileInt(m_section, QStringLiteral("Col%1").arg(n), m_entries[i].columns) &&
         ok;
  }
  return ok;
}

bool LayoutList::Add(int rows, int columns) {
  if (rows < kGridFormatMin || rows > kGridFormatMax || columns < kGridFormatMin ||
      columns > kGridFormatMax || static_cast<int>(m_entries.size()) >= kMaxEntries)
    return false;
  m_entries.push_back({rows, columns});
  return true;
}

bool LayoutList::Remove(int index) {
  // An out-of-range index returns false and leaves the list unchanged.
  if (index < 0 || index >= static_cast<int>(m_entries.size())) return false;
  m_entries.erase(m_entries.begin() + index);
  return true;
}

void PaintGridEntry(QPainter& painter, const QRect& item, GridFormat format, bool selected,
                    const QPalette& palette) {
  painter.save();
  painter.fillRect(item, palette.color(selected ? QPalette::Highlight : QPalette::Base));
  const QRect grid = item.adjusted(6, 6, -8, -8);
  // An item too small for the inset gets only its background.
  if (grid.width() > 0 && grid.height() > 0) {
    const QColor light = palette.color(selected ? QPalette::Dark : QPalette::Light);
    const QColor dark = palette.color(selected ? QPalette::Light : QPalette::Dark);
    const QColor face = palette.color(QPalette::Button);
    // At least 1 so the divisions below never divide by zero.
    const int rows = std::max(format.rows, 1);
    const int columns = std::max(format.columns, 1);
    auto lines = [&](int dx, int dy, const QColor& colour) {
      painter.setPen(colour);
      for (int r = 0; r <= rows; ++r) {
        const int y = grid.top() + r * grid.height() / rows + dy;
        painter.drawLine(grid.left() + dx, y, grid.right() + dx, y);
      }
      for (int c = 0; c <= columns; ++c) {
        const int x = grid.left() + c * grid.width() / columns + dx;
        painter.drawLine(x, grid.top() + dy, x, grid.bottom() + dy);
      }
    };
    lines(-1, -1, light);
    lines(1, 1, dark);
    // The face colour is drawn last, so the offset passes show only as a one-pixel highlight and
    // shadow.
    lines(0, 0, face);
  }
  painter.restore();
}

const std::array<NamedColour, 40> kPickerColours = {{
    {"Black", 0, 0, 0},
    {"Brown", 165, 42, 0},
    {"Dark Olive Green", 0, 64, 64},
    {"Dark Green", 0, 85, 0},
    {"Dark Teal", 0, 0, 94},
    {"Dark blue", 0, 0, 139},
    {"Indigo", 75, 0, 130},
    {"Dark grey", 40, 40, 40},
    {"Dark red", 139, 0, 0},
    {"Orange", 255, 104, 32},
    {"Dark yellow", 139, 139, 0},
    {"Green", 0, 147, 0},
    {"Teal", 56, 142, 142},
    {"Blue", 0, 0, 255},
    {"Blue-grey", 123, 123, 192},
    {"Grey - 40", 102, 102, 102},
    {"Red", 255, 0, 0},
    {"Light orange", 255, 173, 91},
    {"Lime", 50, 205, 50},
    {"Sea green", 60, 179, 113},
    {"Aqua", 127, 255, 212},
    {"Light blue", 125, 158, 192},
    {"Violet", 128, 0, 128},
    {"Grey - 50", 127, 127, 127},
    {"Pink", 255, 192, 203},
    {"Gold", 255, 215, 0},
    {"Yellow", 255, 255, 0},
    {"Bright green", 0, 255, 0},
    {"Turquoise", 64, 224, 208},
    {"Skyblue", 192, 255, 255},
    {"Plum", 72, 0, 72},
    {"Light grey", 192, 192, 192},
    {"Rose", 255, 228, 225},
    {"Tan", 210, 180, 140},
    {"Light yellow", 255, 255, 224},
    {"Pale green ", 152, 251, 152},
    {"Pale turquoise", 175, 238, 238},
    {"Pale blue", 104, 131, 139},
    {"Lavender", 230, 230, 250},
    {"White", 255, 255, 255},
}};

WindowPageState WindowPageState::Of(const DicomImage* image) {
  WindowPageState state;
  const auto* grey = dynamic_cast<const GreyImage*>(image);
  if (!grey) return state;
  state.enabled = true;
  // At least 2, so the width range 2..valueRange and the centre range 0..valueRange - 1 are never
  // empty.
  state.valueRange = std::max(grey->LookupTableSize(), 2);
  state.widthSlider = std::clamp(grey->Width(), 2, state.valueRange);
  state.centreSlider = std::clamp(grey->Centre(), 0, state.valueRange - 1);
  grey->GetWindow(state.widthEdit, state.centreEdit);
  state.modality = QString::fromStdString(grey->Modality());
  return state;
}

// Linear search over kFrameBars; a value that is not found maps to slot 0.
size_t BarVisibility::Index(FrameBar bar) {
  for (size_t i = 0; i < kFrameBars.size(); ++i) {
    if (kFrameBars[i] == bar) return i;
  }
  return 0;
}

BarVisibility BarVisibility::Read(const suite::ProfileStore& profile) {
  BarVisibility bars;
  for (size_t i = 0; i < std::size(kBarKeys); ++i) {
    // The status bar has no key and is always shown; the others read the profile, with
    // kBarDefaults as fallback and any non-zero value counting as shown.
    bars.m_shown[i] =
        !kBarKeys[i].key ||
        profile.GetProfileInt(kBars, QString::fromLatin1(kBarKeys[i].key), kBarDefaults[i]) != 0;
  }
  return bars;
}

void BarVisibility::Save(suite::ProfileStore& profile) const {
  // In full screen the bars the user had are the ones to keep.
  const auto& shown = m_fullScreen ? m_beforeFullScreen : m_shown;
  for (size_t i = 0; i < std::size(kBarKeys); ++i) {
    if (kBarKeys[i].key)
      profile.WriteProfileInt(kBars, QString::fromLatin1(kBarKeys[i].key), shown[i] ? 1 : 0);
  }
}

bool BarVisibility::Shown(FrameBar bar) const { return m_shown[Index(bar)]; }

void BarVisibility::SetShown(FrameBar bar, bool shown) { m_shown[Index(bar)] = shown; }

// Leaving restores the saved flags, so changes made with SetShown during full screen are dropped.
void BarVisibility::ToggleFullScreen() {
  if (!m_fullScreen) {
    m_beforeFullScreen = m_shown;
    m_shown.fill(false);
  } else {
    m_shown = m_beforeFullScreen;
  }
  m_fullScreen = !m_fullScreen;
}

FilterButtonLayout LayOutFilterButtons(const QRect& group, int pageHeight, int count) {
  FilterButtonLayout layout;
  const int least = count * 32 + 20;
  const int stretched = pageHeight - 10 - group.top();
  layout.group = QRect(group.left(), group.top(), group.width(), std::max(stretched, least));
  // With 3 buttons the group needs 116 pixels: at top 30 and page height 200 it stretches to 160
  // and buttons start at 50, 82 and 114; at page height 120 it stays 116 high with no buttons.
  if (stretched < least) return layout;
  for (int i = 0; i < count; ++i) {
    layout.buttons.emplace_back(group.left() + 20, group.top() + 20 + 32 * i,
                                std::max(group.width() - 40, 1), 22);
  }
  return layout;
}

}  // namespace tolmar::viewer
