#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <array>
#include <vector>

namespace tolmar {
class DicomImage;
}
namespace tolmar::suite {
class ProfileStore;
}

class QPainter;
class QPalette;

namespace tolmar::viewer {

// A rows x columns entry of the layout page ("ViewFormat") or the merge page
// ("MultiFormat").
struct GridFormat {
  int rows = 2;
  int columns = 2;
  bool operator==(const GridFormat&) const = default;
};

inline constexpr int kGridFormatMin = 1;
inline constexpr int kGridFormatMax = 100;

// A persisted list of grid formats: "Count", then "Row%d" and "Col%d" from 1
// (2 each when missing). Stored numbers are held to 1..100 when read, and a
// count beyond kMaxEntries is read as that many, so a damaged profile never
// gives a grid of thousands of rows or a list that takes minutes to fill.
class LayoutList {
 public:
  static constexpr int kMaxEntries = 1000;
  static inline const QString kScreenLayouts = QStringLiteral("ViewFormat");
  static inline const QString kMergeFormats = QStringLiteral("MultiFormat");

  static LayoutList Read(const suite::ProfileStore& profile, const QString& section);
  bool Save(suite::ProfileStore& profile) const;

  const QString& Section() const { return m_section; }
  const std::vector<GridFormat>& Entries() const { return m_entries; }
  // False (nothing added) for numbers outside 1..100.
  bool Add(int rows, int columns);
  bool Remove(int index);

 private:
  QString m_section;
  std::vector<GridFormat> m_entries;
};

// Paints a list entry as a small picture of its grid: evenly spaced lines
// inside the item rectangle (inset 6 pixels at the top and left, 8 at the
// bottom and right), drawn three times - one pixel up-left in the light 3D
// colour, one pixel down-right in the dark shadow colour, in place in the
// button-face colour - on the window colour; a selected entry on the
// highlight colour with light and dark exchanged.
void PaintGridEntry(QPainter& painter, const QRect& item, GridFormat format, bool selected,
                    const QPalette& palette);

// The 40 colours of the colour button's pop-up, row by row (8 columns x 5 rows).
struct NamedColour {
  const char* name;
  int red, green, blue;
};
extern const std::array<NamedColour, 40> kPickerColours;

// What the window page shows for the current image: sliders in stored values
// (width 2..value range, centre 0..value range - 1), edits in modality units.
// Without a current grey image everything is disabled.
struct WindowPageState {
  bool enabled = false;
  int valueRange = 0;
  int widthSlider = 2;    // stored
  int centreSlider = 0;   // stored
  double widthEdit = 0;   // modality units
  double centreEdit = 0;  // modality units
  QString modality;
  static WindowPageState Of(const DicomImage* image);
};

// The six bars of the main frame, by their visibility commands.
enum class FrameBar : int {
  Standard = 59392,
  Measure = 32820,
  WindowPresets = 32840,
  Status = 59393,
  Thumbnails = 32903,
  Panels = 32904,
};
inline constexpr std::array<FrameBar, 6> kFrameBars = {FrameBar::Standard,      FrameBar::Measure,
                                                       FrameBar::WindowPresets, FrameBar::Status,
                                                       FrameBar::Thumbnails,    FrameBar::Panels};

// Which bars are shown, persisted in the "Bars" section ("V_Bar_Tools",
// "V_Bar_Measure", "V_Bar_WC", "V_Bar_MiniImg", "V_Bar_ImgCtrl"; the status
// bar is always shown at start), and full screen: on entry the shown bars are
// remembered and all hidden; on leaving, those come back.
class BarVisibility {
 public:
  static BarVisibility Read(const suite::ProfileStore& profile);
  void Save(suite::ProfileStore& profile) const;

  bool Shown(FrameBar bar) const;
  void SetShown(FrameBar bar, bool shown);
  bool FullScreen() const { return m_fullScreen; }
  // Switches full screen: the bars shown now are what Shown() answers after.
  void ToggleFullScreen();

 private:
  static size_t Index(FrameBar bar);
  std::array<bool, 6> m_shown{true, false, false, true, true, true};
  std::array<bool, 6> m_beforeFullScreen{};
  bool m_fullScreen = false;
};

// The filter page's button rectangles inside its group box: 20 pixels in from
// the left and right, the first 20 below the top, each 22 high and 32 below
// the one before. The group box reaches down to 10 pixels above the page's
// bottom, but never less than count x 32 + 20 pixels high; while it is lower
// than that (the page is too small), the buttons are not laid out (empty).
struct FilterButtonLayout {
  QRect group;
  std::vector<QRect> buttons;
};
FilterButtonLayout LayOutFilterButtons(const QRect& group, int pageHeight, int count);

}  // namespace tolmar::viewer
