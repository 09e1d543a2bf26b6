/*
 * Connects one document to a view, which draws it as a grid of cells. The rows and columns can
 * both be zero, which shows every cell at once. The index of the first cell shown sets the page,
 * and the current cell and image are remembered as pointers and looked up again in the document on
 * each use. Clicks select images according to the document's selection mode. Drags act on the
 * current image at once and reach the other selected images when the button is released.
 * Registered participants can claim a press and hear every synchronised operation. All changes end
 * in Changed(), which reports a new current image and then calls the change callback; the model
 * also observes the document's update hints.
 */
#include "viewer/PictoriumViewModel.h"

#include "annotation/DrawObjList.h"
#include "viewer/ObjectProperties.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "image/FilterRecord.h"
#include "image/DisplaySettings.h"
#include "image/ImageRegistry.h"
#include "image/ImageSortKeys.h"
#include "suite/ProfileStore.h"
#include "viewer/CellPaint.h"

namespace tolmar::viewer {
namespace {

// The profile section shared by every key read or written here.
const QString kSettings = QStringLiteral("Settings");

// Zero rows and columns means show all: a layout with one side of 0 or less, such as 3 by 0 or -1
// by 2, becomes 0 by 0.
void ZeroTogether(int& rows, int& columns) {
  if (rows <= 0 || columns <= 0) rows = columns = 0;
}

// A mouse change times the "MouseMulti" factor, held within int range
// whatever the profile says.
int Saturated(int64_t value) {
  // For example, 1,000,000,000 times a multiplier of 3 clamps to INT_MAX instead of wrapping to a
  // negative number.
  return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}

// Widening to 64 bits before multiplying keeps the product exact until it is clamped.
int Multiplied(int value, int factor) { return Saturated(int64_t{value} * factor); }

// A drag's running total, held within int range however long the drag.
void Accumulate(int& total, int change) { total = Saturated(int64_t{total} + change); }

}  // namespace

ViewSettings ViewSettings::Read(const suite::ProfileStore& profile) {
  ViewSettings s;
  // Keys missing from the profile give a 2 by 2 grid, 2 by 2 merge boxes, the middle button not
  // set to window, a multiplier of 3 and double-click function 3.
  s.rows = profile.GetProfileInt(kSettings, QStringLiteral("Rows"), 2);
  s.columns = profile.GetProfileInt(kSettings, QStringLiteral("Columns"), 2);
  s.boxRows = profile.GetProfileInt(kSettings, QStringLiteral("Box Rows"), 2);
  s.boxColumns = profile.GetProfileInt(kSettings, QStringLiteral("Box Columns"), 2);
  s.middleButtonWindow = profile.GetProfileInt(kSettings, QStringLiteral("MBtnWindow"), 0) != 0;
  s.mouseMultiplier = profile.GetProfileInt(kSettings, QStringLiteral("MouseMulti"), 3);
  s.doubleClickFunction = profile.GetProfileInt(kSettings, QStringLiteral("LBtnDbClkFun"), 3);
  return s;
}

void ViewSettings::WriteLayout(suite::ProfileStore& profile) const {
  // Only the four layout values are written; the mouse settings are read here but never saved by
  // this method.
  profile.WriteProfileInt(kSettings, QStringLiteral("Rows"), rows);
  profile.WriteProfileInt(kSettings, QStringLiteral("Columns"), columns);
  profile.WriteProfileInt(kSettings, QStringLiteral("Box Rows"), boxRows);
  profile.WriteProfileInt(kSettings, QStringLiteral("Box Columns"), boxColumns);
}

PictoriumViewModel::PictoriumViewModel(CPictoriumDoc& document, const ViewSettings& settings)
    : m_doc(document),
      m_rows(settings.rows),
      m_columns(settings.columns),
      m_boxRows(settings.boxRows),
      m_boxColumns(settings.boxColumns),
      m_middleButtonWindow(settings.middleButtonWindow),
      m_mouseMultiplier(settings.mouseMultiplier),
      m_doubleClickFunction(settings.doubleClickFunction) {
  // Profile values go through the same rule as SetLayout, so a stored 0 by 4 opens in show-all.
  ZeroTogether(m_rows, m_columns);
  ZeroTogether(m_boxRows, m_boxColumns);
  // The grid to return to from show-all is remembered only when the view starts in a grid.
  if (!IsShowAll()) {
    m_savedRows = m_rows;
    m_savedColumns = m_columns;
  }
  // The document keeps this pointer until the destructor removes it through m_doc, so the document
  // must outlive the model.
  m_doc.AddObserver(this);
}

PictoriumViewModel::~PictoriumViewModel() { m_doc.RemoveObserver(this); }

void PictoriumViewModel::SetMouseSettings(const ViewSettings& settings) {
  m_middleButtonWindow = settings.middleButtonWindow;
  m_mouseMultiplier = settings.mouseMultiplier;
  m_doubleClickFunction = settings.doubleClickFunction;
}

ViewSettings PictoriumViewModel::CurrentSettings() const {
  ViewSettings s;
  s.rows = m_rows;
  s.columns = m_columns;
  s.boxRows = m_boxRows;
  s.boxColumns = m_boxColumns;
  s.middleButtonWindow = m_middleButtonWindow;
  s.mouseMultiplier = m_mouseMultiplier;
  s.doubleClickFunction = m_doubleClickFunction;
  return s;
}

void PictoriumViewModel::Changed() {
  // The current image is checked first, so its callback fires before the general change callback.
  CurrentImageMayHaveChanged();
  if (m_changed) m_changed();
}

void PictoriumViewModel::CurrentImageMayHaveChanged() {
  DicomImage* image = CurrentImage();
  // Comparing against the last pointer seen means presets load and the scout mark is set only when
  // the current image really changes, not on every repaint.
  if (image == m_lastCurrentImage) return;
  m_lastCurrentImage = image;
  if (image) {
    m_presets.LoadFor(QString::fromStdString(image->Modality()), m_presetTable);
    // Scouts highlight the line of the image the user is looking at.
    ImageRegistry::Program().MarkCurrent(image->SopInstanceUid(), true);
  }
  if (m_currentImageChanged) m_currentImageChanged(image);
}

void PictoriumViewModel::SetPresetTable(PresetTable table) {
  // The preset list is cleared and reloaded for the current image's modality, so the new table
  // applies at once rather than at the next change of image.
  m_presetTable = std::move(table);
  m_presets = ViewPresets();
  if (DicomImage* image = CurrentImage())
    m_presets.LoadFor(QString::fromStdString(image->Modality()), m_presetTable);
}

bool PictoriumViewModel::ApplyPreset(int index) {
  const WindowPreset* preset = m_presets.At(index);
  // A preset needs a current image to receive it. The window then goes to the current image and to
  // every image taking part, and true means at least one of them changed.
  if (!preset || !CurrentImage()) return false;
  OperationArgument window;
  window.width = preset->width;
  window.centre = preset->centre;
  return ApplyToSelection(operation::kSetWindow, window) > 0;
}

bool PictoriumViewModel::ApplyFilter(int index) {
  const auto& table = FilterTable();
  // An index outside the filter table is refused before its address is taken.
  if (index < 0 || index >= static_cast<int>(table.size())) return false;
  OperationArgument filter;
  filter.filter = &table[static_cast<size_t>(index)];
  return ApplyToSelection(operation::kFilter, filter) > 0;
}

bool PictoriumViewModel::SetPalette(const PaletteSegments& segments) {
  // Each image takes its own copy; the argument only lends the list.
  PaletteSegments copy = segments;
  OperationArgument palette;
  palette.segments = &copy;
  return ApplyToSelection(operation::kSetPalette, palette) > 0;
}

GridSize PictoriumViewModel::Grid() const {
  // In show-all the grid comes from the client size and the cell count, so it changes when cells
  // are loaded or the window is resized.
  if (IsShowAll()) return ShowAllGrid(m_client.width(), m_client.height(), m_doc.CellCount());
  return {m_rows, m_columns};
}

int PictoriumViewModel::PageSize() const {
  // In show-all the page holds every cell, and at least 1 so that an empty document still has a
  // page to scroll.
  if (IsShowAll()) return std::max(1, m_doc.CellCount());
  return m_rows * m_columns;
}

bool PictoriumViewModel::SetLayout(int rows, int columns) {
  ZeroTogether(rows, columns);
  // The comparison is made after normalising, so asking for 5 by 0 while already in show-all
  // changes nothing and returns false.
  if (rows == m_rows && columns == m_columns) return false;
  m_rows = rows;
  m_columns = columns;
  if (rows * columns != 0) {
    // The current cell (or the first cell when there is none) is put at the top of the page.
    // BringIntoView then pulls the page back so the last page is full. For example, with 10 cells,
    // current cell 8 and a new 2 by 2 grid, the first shown cell becomes 8 and then 6, showing
    // cells 6 to 9.
    if (m_doc.CellCount() > 0) {
      const int current = std::max(0, CurrentIndex());
      m_firstShown = current;
      BringIntoView(current, false);
    }
  } else {
    m_firstShown = 0;
  }
  ClampFirstShown();
  Changed();
  return true;
}

void PictoriumViewModel::ToggleShowAll() {
  // The grid is saved before switching, so the second toggle restores it.
  if (!IsShowAll()) {
    m_savedRows = m_rows;
    m_savedColumns = m_columns;
    SetLayout(0, 0);
  } else {
    SetLayout(m_savedRows, m_savedColumns);
  }
}

void PictoriumViewModel::ToggleSingleCell() {
  // Leaving single-cell view restores the layout saved when it was entered.
  if (m_rows == 1 && m_columns == 1) {
    SetLayout(m_savedRows, m_savedColumns);
  } else {
    m_savedRows = m_rows;
    m_savedColumns = m_columns;
    SetLayout(1, 1);
  }
}

// Only later merges use the new box size; cells already merged keep their grids, and nothing is
// redrawn.
void PictoriumViewModel::SetMergeFormat(int rows, int columns) {
  ZeroTogether(rows, columns);
  m_boxRows = rows;
  m_boxColumns = columns;
}

QRect PictoriumViewModel::CellRectangle(int cellIndex) const {
  // The slot is the cell's position on the current page; a cell outside the page, or an index
  // outside the document, gets an empty rectangle.
  const int slot = cellIndex - m_firstShown;
  if (cellIndex < 0 || cellIndex >= m_doc.CellCount() || slot < 0 || slot >= PageSize()) return {};
  return SlotRectangle(m_client, Grid(), slot);
}

bool PictoriumViewModel::HitTest(const QPoint& point, int& cellIndex, int& imageIndex) const {
  // Only cells on the page are tested, and the first cell whose rectangle contains the point and
  // which has an image under it wins.
  const int last = std::min(m_doc.CellCount(), m_firstShown + PageSize());
  for (int i = m_firstShown; i < last; ++i) {
    const QRect rect = CellRectangle(i);
    if (!rect.contains(point)) continue;
    const int image = const_cast<CPictoriumDoc&>(m_doc).Cell(i).ImageAt(point, rect);
    // A point inside a cell but between its images hits nothing, and the search goes on to the
    // next cell.
    if (image < 0) continue;
    cellIndex = i;
    imageIndex = image;
    return true;
  }
  return false;
}

ScrollRange PictoriumViewModel::Scroll() const {
  // The scroll maximum is the last cell index, not the cell count minus the page, so the bar can
  // reach a page that holds only the last cell.
  return {std::max(0, m_doc.CellCount() - 1), m_firstShown, PageSize()};
}

void PictoriumViewModel::ScrollTo(int position) {
  // Show-all never scrolls, because every cell is already on the page.
  if (IsShowAll()) position = 0;
  // For example, with 10 cells and a page of 4, ScrollTo(9) is allowed and shows cell 9 alone.
  // BringIntoView, by contrast, keeps the last page full.
  position = std::clamp(position, 0, std::max(0, m_doc.CellCount() - 1));
  if (position == m_firstShown) return;
  m_firstShown = position;
  Changed();
}

void PictoriumViewModel::ScrollLines(int lines) { ScrollTo(m_firstShown + lines); }
void PictoriumViewModel::ScrollPages(int pages) { ScrollTo(m_firstShown + pages * PageSize()); }

void PictoriumViewModel::ClampFirstShown() {
  const int n = m_doc.CellCount();
  if (IsShowAll()) {
    m_firstShown = 0;
    return;
  }
  // Cells may have been removed since m_firstShown was set, so it is clamped back to the last
  // cell, or to 0 when the document is empty.
  m_firstShown = std::clamp(m_firstShown, 0, std::max(0, n - 1));
}

int PictoriumViewModel::CurrentIndex() const {
  // The index is looked up from the pointer each time, so inserting, removing or sorting cells
  // never leaves a stale index; a pointer no longer in the document gives -1.
  const int index = m_doc.IndexOf(m_currentCell);
  return index;
}

DisplayCell* PictoriumViewModel::CurrentCell() {
  return CurrentIndex() >= 0 ? m_currentCell : nullptr;
}

DicomImage* PictoriumViewModel::CurrentImage() {
  DisplayCell* cell = CurrentCell();
  if (!cell) return nullptr;
  // When the remembered image has left the cell, for example after a split, the cell's first image
  // takes its place, or none if the cell is empty.
  if (cell->IndexOf(m_currentImage) < 0)
    m_currentImage = cell->ImageCount() > 0 ? &cell->Image(0) : nullptr;
  return m_currentImage;
}

void PictoriumViewModel::MakeCurrent(int cellIndex, int imageIndex) {
  // An index outside the document clears both pointers, so CurrentIndex then reports -1.
  if (cellIndex < 0 || cellIndex >= m_doc.CellCount()) {
    m_currentCell = nullptr;
    m_currentImage = nullptr;
    return;
  }
  DisplayCell& cell = m_doc.Cell(cellIndex);
  m_currentCell = &cell;
  // The image index is clamped into the cell, so a request past the last image makes the last
  // image current.
  m_currentImage = cell.ImageCount() > 0
                       ? &cell.Image(std::clamp(imageIndex, 0, cell.ImageCount() - 1))
                       : nullptr;
}

void PictoriumViewModel::BringIntoView(int cellIndex, bool makeCurrent) {
  const int n = m_doc.CellCount();
  if (makeCurrent) MakeCurrent(cellIndex);
  // Show-all keeps the first shown cell at 0, and only the current cell may change.
  if (IsShowAll()) {
    m_firstShown = 0;
    return;
  }
  const int page = PageSize();
  // The page moves only when the cell is off it. The second check then pulls the page back so it
  // ends at the last cell. For example, with 10 cells and a page of 4, cell 9 first sets the page
  // start to 9, which is then pulled back to 6.
  if (cellIndex < m_firstShown || cellIndex >= m_firstShown + page) m_firstShown = cellIndex;
  if (m_firstShown > n - page) m_firstShown = std::max(0, n - page);
}

bool PictoriumViewModel::CanNavigate(Navigation step) const {
  const int n = m_doc.CellCount();
  // With no current cell the index is -1, so Next and Last are offered while Previous and First
  // are not.
  const int current = CurrentIndex();
  if (n == 0) return false;
  switch (step) {
    case Navigation::Next:
    case Navigation::Last:
      return current < n - 1;
    case Navigation::Previous:
    case Navigation::First:
      return current > 0;
    case Navigation::NextScreen:
      return m_firstShown + PageSize() < n;
    case Navigation::PreviousScreen:
      return m_firstShown > 0;
  }
  return false;
}

bool PictoriumViewModel::Navigate(Navigation step) {
  if (!CanNavigate(step)) return false;
  const int n = m_doc.CellCount();
  const int current = std::max(0, CurrentIndex());
  const int page = PageSize();
  switch (step) {
    case Navigation::Next:
      BringIntoView(current + 1, true);
      break;
    case Navigation::Previous:
      BringIntoView(current - 1, true);
      break;
    case Navigation::First:
      BringIntoView(0, true);
      break;
    case Navigation::Last:
      BringIntoView(n - 1, true);
      break;
    case Navigation::NextScreen:
      // The page advances by its size but no further than the last cell, and the current cell
      // moves by the same amount while staying on the new page. For example, with 10 cells, a page
      // of 4, page start 4 and current cell 5, the page starts at 8 and cell 9 becomes current.
      m_firstShown = std::min(m_firstShown + page, n - 1);
      MakeCurrent(std::max(std::min(current + page, n - 1), m_firstShown));
      break;
    case Navigation::PreviousScreen:
      m_firstShown = std::max(0, m_firstShown - page);
      MakeCurrent(std::max(current - page, m_firstShown));
      break;
  }
  // The selection follows the new current image as if it had been clicked without modifiers.
  ApplySelectionMode();
  Changed();
  return true;
}

void PictoriumViewModel::ClickSelect(int cellIndex, int imageIndex, bool shiftOrCtrl) {
  if (cellIndex < 0 || cellIndex >= m_doc.CellCount()) return;
  // The cell becomes current even when the image index misses, in which case nothing is selected.
  MakeCurrent(cellIndex, imageIndex);
  DisplayCell& clicked = m_doc.Cell(cellIndex);
  if (imageIndex < 0 || imageIndex >= clicked.ImageCount()) return;
  // The clicked image is always selected first; the mode then decides what happens to the others.
  clicked.SetSelected(imageIndex, true);
  const DicomImage& image = clicked.Image(imageIndex);
  switch (m_doc.Mode()) {
    case SelectionMode::Image:
      // In Image mode Shift or Ctrl adds to the selection; a plain click leaves only this image
      // selected.
      if (shiftOrCtrl) break;
      for (auto& cell : m_doc.Cells()) {
        for (int i = 0; i < cell->ImageCount(); ++i) {
          if (&cell->Image(i) != &image) cell->SetSelected(i, false);
        }
      }
      break;
    case SelectionMode::Cell:
      // In Cell mode the whole clicked cell is selected, and a plain click first clears every
      // other cell.
      if (!shiftOrCtrl) {
        for (auto& cell : m_doc.Cells()) cell->SetAllSelected(false);
      }
      clicked.SetAllSelected(true);
      break;
    case SelectionMode::All:
      break;
    // Group mode replaces the whole selection with the images in the clicked image's group under
    // the program's sort keys. Shift and Ctrl make no difference here.
    case SelectionMode::Group: {
      const SortKeyList& keys = ProgramSortKeys();
      for (auto& cell : m_doc.Cells()) {
        for (int i = 0; i < cell->ImageCount(); ++i) {
          const bool same = &cell->Image(i) == &image ||
                            SameImageGroup(cell->Image(i).Sort(), image.Sort(), keys);
          cell->SetSelected(i, same);
        }
      }
      break;
    }
  }
}

void PictoriumViewModel::ApplySelectionMode() {
  DisplayCell* cell = CurrentCell();
  DicomImage* image = CurrentImage();
  if (!cell || !image) return;
  // This re-runs a plain click on the current image, so the current selection mode's rules apply
  // again.
  ClickSelect(CurrentIndex(), cell->IndexOf(image), false);
}

bool PictoriumViewModel::TakesPart(const DisplayCell& cell, int imageIndex) const {
  // In All mode every image takes part whatever its selected flag says.
  return m_doc.Mode() == SelectionMode::All || cell.IsSelected(imageIndex);
}

int PictoriumViewModel::Synchronise(int code, const OperationArgument& argument, int secondCode,
                                    const OperationArgument& second) {
  const DicomImage* current = CurrentImage();
  int changed = 0;
  for (auto& cell : m_doc.Cells()) {
    for (int i = 0; i < cell->ImageCount(); ++i) {
      DicomImage& image = cell->Image(i);
      // The current image is skipped because its caller has already changed it, often by a
      // different amount during a drag.
      if (&image == current || !TakesPart(*cell, i)) continue;
      // Each image gets fresh copies of the arguments, because RunImageOperation may change the
      // argument it is given.
      OperationArgument a = argument;
      bool done = RunImageOperation(image, code, a);
      if (secondCode != 0) {
        OperationArgument b = second;
        // An image counts once if either operation changed it.
        done = RunImageOperation(image, secondCode, b) || done;
      }
      if (done) ++changed;
    }
  }
  // The loop runs over a copy, so a participant may add or remove participants while it handles
  // the operation.
  const auto participants = m_participants;
  for (ViewParticipant* participant : participants)
    participant->OnOperation(code, argument, secondCode, second);
  return changed;
}

int PictoriumViewModel::ApplyToSelection(int code, OperationArgument argument) {
  return ApplyToSelection(code, argument, 0, {});
}

int PictoriumViewModel::ApplyToSelection(int code, OperationArgument argument, int secondCode,
                                         OperationArgument second) {
  DicomImage* current = CurrentImage();
  if (!current) return 0;
  // The untouched arguments are kept because running on the current image may change argument and
  // second, and the other images must receive the original values.
  const OperationArgument first = argument;
  const OperationArgument secondCopy = second;
  bool done = RunImageOperation(*current, code, argument);
  if (secondCode != 0) done = RunImageOperation(*current, secondCode, second) || done;
  // The result counts the current image (1 if either operation changed it) plus the other images
  // that changed.
  const int changed = (done ? 1 : 0) + Synchronise(code, first, secondCode, secondCopy);
  Changed();
  return changed;
}

bool PictoriumViewModel::MergeSelected() {
  DisplayCell* merged = nullptr;
  DisplayCell* firstMerged = nullptr;
  // The merge limit is the box grid's image count; 0 (a box of 0 by 0) means no limit.
  const int limit = m_boxRows * m_boxColumns;
  auto& cells = m_doc.Cells();
  for (size_t i = 0; i < cells.size();) {
    DisplayCell& cell = *cells[i];
    // Only selected cells holding a single image are gathered; every other cell is stepped over
    // and stays where it is.
    if (cell.ImageCount() != 1 || !cell.IsSelected(0)) {
      ++i;
      continue;
    }
    // The first selected cell becomes the merge target. When the target is full, the next selected
    // cell becomes a new target. For example, with a 2 by 2 box and six selected cells, the result
    // is one cell of 4 images and one of 2.
    if (!merged || (limit > 0 && merged->ImageCount() >= limit)) {
      merged = &cell;
      merged->SetGrid(m_boxRows, m_boxColumns);
      if (!firstMerged) firstMerged = merged;
      ++i;
      continue;
    }
    merged->AddImage(cell.TakeImage(0), true);
    // The emptied cell is destroyed by the erase below, so a current-cell pointer to it moves to
    // the cell that now holds its image.
    if (m_currentCell == &cell) {
      m_currentCell = merged;
    }
    // The index is not advanced, because the next cell slides into position i.
    cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (!firstMerged) return false;
  BringIntoView(m_doc.IndexOf(firstMerged), true);
  Changed();
  return true;
}

bool PictoriumViewModel::CanMergeScreen() const {
  // Merging needs room for at least two images on the page, and every cell on the page must hold
  // exactly one image.
  if (PageSize() < 2) return false;
  const int last = std::min(m_doc.CellCount(), m_firstShown + PageSize());
  if (last - m_firstShown < 1) return false;
  auto& doc = const_cast<CPictoriumDoc&>(m_doc);
  for (int i = m_firstShown; i < last; ++i) {
    if (doc.Cell(i).ImageCount() != 1) return false;
  }
  return true;
}

bool PictoriumViewModel::MergeScreen() {
  if (!CanMergeScreen()) return false;
  const GridSize grid = Grid();
  const int last = std::min(m_doc.CellCount(), m_firstShown + PageSize());
  DisplayCell& first = m_doc.Cell(m_firstShown);
  // The first cell on the page takes the screen's grid, then the images of the other cells on the
  // page in order, each keeping its selected flag.
  first.SetGrid(grid.rows, grid.columns);
  for (int i = m_firstShown + 1; i < last; ++i) {
    DisplayCell& cell = m_doc.Cell(i);
    first.AddImage(cell.TakeImage(0), cell.IsSelected(0));
  }
  auto& cells = m_doc.Cells();
  // The emptied cells are erased only after the loop, so the indices used inside it stay valid.
  cells.erase(cells.begin() + m_firstShown + 1, cells.begin() + last);
  MakeCurrent(m_firstShown);
  ClampFirstShown();
  Changed();
  return true;
}

bool PictoriumViewModel::CanSplit() {
  DisplayCell* cell = CurrentCell();
  return cell && !cell->IsPlainGrid();
}

bool PictoriumViewModel::Split() {
  if (!CanSplit()) return false;
  DisplayCell& cell = *CurrentCell();
  const int index = CurrentIndex();
  int insertAt = index + 1;
  // Taking image 1 each time keeps image 0 in the cell and inserts the pieces in their original
  // order right after it. For example, a cell of 4 images leaves the first and puts three single
  // cells at index + 1 to index + 3.
  while (cell.ImageCount() > 1) {
    const bool selected = cell.IsSelected(1);
    auto piece = std::make_unique<DisplayCell>(cell.TakeImage(1));
    piece->SetSelected(0, selected);
    m_doc.InsertCell(insertAt++, std::move(piece));
  }
  cell.SetGrid(1, 1);
  // The cell now holds one image, so that image becomes current even if another one was current
  // before.
  m_currentImage = cell.ImageCount() > 0 ? &cell.Image(0) : nullptr;
  Changed();
  return true;
}

bool PictoriumViewModel::DeleteSelected() {
  // The drawing selection is dropped before any image goes.
  m_drawing.Deselect();
  auto& cells = m_doc.Cells();
  int firstDeletion = -1;
  bool any = false;
  for (size_t c = 0; c < cells.size();) {
    DisplayCell& cell = *cells[c];
    // Images are taken from the end, so removing one never shifts the indices still to be checked;
    // each image taken this way is destroyed.
    for (int i = cell.ImageCount() - 1; i >= 0; --i) {
      if (!cell.IsSelected(i)) continue;
      if (&cell.Image(i) == m_currentImage) m_currentImage = nullptr;
      cell.TakeImage(i);
      any = true;
      if (firstDeletion < 0) firstDeletion = static_cast<int>(c);
    }
    // A cell left with no images is erased and c stays put; a cell that keeps images moves c on.
    if (cell.ImageCount() == 0) {
      if (m_currentCell == &cell) m_currentCell = nullptr;
      cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(c));
    } else {
      ++c;
    }
  }
  if (!any) return false;
  const int n = m_doc.CellCount();
  if (n > 0) {
    // The view goes to the first cell that lost an image, or to the new last cell if that cell and
    // the ones after it were all removed.
    BringIntoView(std::min(firstDeletion, n - 1), true);
  } else {
    MakeCurrent(-1);
    m_firstShown = 0;
  }
  ClampFirstShown();
  Changed();
  return true;
}

// The current image is handed to the caller, who then owns it. If its cell becomes empty, the cell
// is removed and the cell before it (or the first cell) becomes current.
std::unique_ptr<DicomImage> PictoriumViewModel::TakeCurrentImage() {
  DisplayCell* cell = CurrentCell();
  DicomImage* image = CurrentImage();
  if (!cell || !image) return nullptr;
  const int index = CurrentIndex();
  m_drawing.Deselect();
  auto taken = cell->TakeImage(cell->IndexOf(image));
  m_currentImage = nullptr;
  if (cell->ImageCount() > 0) {
    MakeCurrent(index);
  } else {
    m_doc.RemoveCell(index);
    const int n = m_doc.CellCount();
    if (n == 0) {
      MakeCurrent(-1);
    } else {
      BringIntoView(index > 0 ? index - 1 : 0, true);
    }
  }
  ClampFirstShown();
  Changed();
  return taken;
}

bool PictoriumViewModel::ToggleScoutLines() {
  DicomImage* current = CurrentImage();
  if (!current) return false;
  // The new state is the opposite of the current image's state, and it is set on every image
  // taking part, so mixed states all end up the same.
  const bool on = !current->Display().scoutLinesOn;
  for (auto& cell : m_doc.Cells()) {
    for (int i = 0; i < cell->ImageCount(); ++i) {
      if (&cell->Image(i) == current || TakesPart(*cell, i)) cell->Image(i).Display().scoutLinesOn = on;
    }
  }
  Changed();
  return true;
}

bool PictoriumViewModel::SetScoutDisplayValues(int interval, int minimum, int maximum) {
  DicomImage* current = CurrentImage();
  if (!current) return false;
  bool any = false;
  for (auto& cell : m_doc.Cells()) {
    for (int i = 0; i < cell->ImageCount(); ++i) {
      DicomImage& image = cell->Image(i);
      if (&image != current && !TakesPart(*cell, i)) continue;
      // Images without scout lines are skipped, and Changed fires only if at least one image took
      // the values.
      if (!image.Display().scoutLines.Exists()) continue;
      image.Display().scoutLines.SetDisplayValues(interval, maximum, minimum);
      any = true;
    }
  }
  if (any) Changed();
  return any;
}

bool PictoriumViewModel::MakeScoutReference() {
  DicomImage* current = CurrentImage();
  if (!current) return false;
  ImageRegistry::Program().MakeScout(*current, CurrentDisplaySettings().checkFrameUid);
  Changed();
  return true;
}

void PictoriumViewModel::Reinitialise() {
  // The cells are sorted, the first cell is made current, and in All mode every image in every
  // cell is selected. Changed is left to OnDocumentUpdate, which calls it after every hint.
  m_doc.SortCells();
  MakeCurrent(0);
  if (m_doc.Mode() == SelectionMode::All) {
    for (auto& cell : m_doc.Cells()) cell->SetAllSelected(true);
  }
}

void PictoriumViewModel::ResortCells() {
  m_doc.SortCells();
  // The current cell is tracked by pointer, so after sorting it is found at its new index and
  // brought onto the page.
  const int current = CurrentIndex();
  if (current >= 0) BringIntoView(current, false);
  ClampFirstShown();
  // Group mode selects again from the current image after the cells are re-sorted.
  if (m_doc.Mode() == SelectionMode::Group) ApplySelectionMode();
  m_doc.UpdateAllViews(UpdateHint::Refresh);
  Changed();
}

void PictoriumViewModel::SetTool(Tool tool, int shape) {
  m_tool = tool;
  // The shape is kept only for the drawing tool; every other tool resets it to 0.
  m_shape = tool == Tool::Drawing ? shape : 0;
  m_drawing.SetShape(m_shape);
}

QRect PictoriumViewModel::CurrentImageRectangle() {
  DisplayCell* cell = CurrentCell();
  DicomImage* image = CurrentImage();
  if (!cell || !image) return {};
  const int index = CurrentIndex();
  // The image's rectangle is computed inside its cell's rectangle on the page, and an off-page
  // cell gives an empty rectangle.
  return cell->ImageRectangle(cell->IndexOf(image), CellRectangle(index));
}

bool PictoriumViewModel::DeleteSelectedObject() {
  DicomImage* image = CurrentImage();
  if (!image || !m_drawing.DeleteSelected(*image)) return false;
  Changed();
  return true;
}

CDrawObj* PictoriumViewModel::PropertiesObject() {
  DicomImage* image = CurrentImage();
  if (!image) return nullptr;
  // The object found at the last non-left button release is used only while it still belongs to
  // the current image's object list; otherwise the drawing tool's selected object is used.
  if (m_contextObject) {
    if (DrawObjList* list = DrawObjList::Find(*image)) {
      for (const auto& object : list->Objects()) {
        if (object.get() == m_contextObject) return object.get();
      }
    }
  }
  return m_drawing.Selected(*image);
}

int PictoriumViewModel::ApplyCalibrationToSelection() {
  DicomImage* source = CurrentImage();
  if (!source) return 0;
  int changed = 0;
  for (auto& cell : m_doc.Cells()) {
    for (int i = 0; i < cell->ImageCount(); ++i) {
      DicomImage& image = cell->Image(i);
      // Unlike Synchronise, this goes by the selected flag alone, so in All mode only images
      // actually marked selected receive the spacing.
      if (&image == source || !cell->IsSelected(i)) continue;
      image.SetPixelSpacing(source->ColumnSpacing(), source->RowSpacing());
      RefreshMeasurementNotes(image);
      ++changed;
    }
  }
  // There is no direct Changed here; the Refresh hint reaches every observer, this model included.
  m_doc.UpdateAllViews(UpdateHint::Refresh);
  return changed;
}

bool PictoriumViewModel::CanDeleteAllObjects() {
  DicomImage* image = CurrentImage();
  return image && ViewDrawing::HasObjects(*image);
}

bool PictoriumViewModel::DeleteAllObjects() {
  DicomImage* image = CurrentImage();
  if (!image) return false;
  m_drawing.Deselect();
  if (!ViewDrawing::DeleteAll(*image)) return false;
  Changed();
  return true;
}

PictoriumViewModel::DragRole PictoriumViewModel::RoleOf(MouseButton button) const {
  switch (button) {
    case MouseButton::Left:
      // The left button follows the tool, while the right and middle buttons swap window and pan
      // depending on the middle-button window setting.
      return m_tool == Tool::Zoom  ? DragRole::Zoom
             : m_tool == Tool::Pan ? DragRole::Pan
                                   : DragRole::Drawing;
    case MouseButton::Right:
      return m_middleButtonWindow ? DragRole::Pan : DragRole::Window;
    case MouseButton::Middle:
      return m_middleButtonWindow ? DragRole::Window : DragRole::Pan;
  }
  return DragRole::None;
}

void PictoriumViewModel::AddParticipant(ViewParticipant* participant) {
  // Null pointers and participants already in the list are ignored, so each participant is called
  // once per event.
  if (participant && std::find(m_participants.begin(), m_participants.end(), participant) ==
                         m_participants.end())
    m_participants.push_back(participant);
}

void PictoriumViewModel::RemoveParticipant(ViewParticipant* participant) {
  std::erase(m_participants, participant);
  // Removing the participant that owns the drag also ends the drag, so later moves and releases
  // never reach it.
  if (m_participantDrag == participant) {
    m_participantDrag = nullptr;
    m_held.reset();
  }
}

bool PictoriumViewModel::IdleRepaintHeld() const {
  return std::any_of(m_participants.begin(), m_participants.end(),
                     [](const ViewParticipant* p) { return p->HoldsIdleRepaint(); });
}

bool PictoriumViewModel::MousePress(MouseButton button, const QPoint& point, bool shift,
                                    bool ctrl) {
  // Each press forgets the object found at the last release, so the properties dialog uses the
  // selected object unless a new release finds one.
  m_contextObject = nullptr;
  const auto participants = m_participants;
  // Participants are offered the press in the order they were added, and the first to accept owns
  // the drag.
  for (ViewParticipant* participant : participants) {
    if (!participant->OnPress(button, point)) continue;
    m_participantDrag = participant;
    m_held = button;
    m_pressPoint = m_lastPoint = point;
    m_totalX = m_totalY = 0;
    Changed();
    return true;
  }
  int cellIndex = -1;
  int imageIndex = -1;
  // A press on no image holds no button, so later moves and the release are ignored.
  if (!HitTest(point, cellIndex, imageIndex)) return false;
  ClickSelect(cellIndex, imageIndex, shift || ctrl);
  m_held = button;
  m_pressPoint = m_lastPoint = point;
  m_totalX = m_totalY = 0;
  if (RoleOf(button) == DragRole::Drawing) {
    if (DicomImage* image = CurrentImage()) m_drawing.Press(*image, CurrentImageRectangle(), point);
  }
  Changed();
  return true;
}

void PictoriumViewModel::MouseMove(const QPoint& point, bool ctrl) {
  DicomImage* image = CurrentImage();
  if (!m_held && m_drawing.Placing() && image) {
    // A polygon taking points draws its rubber band without a button held.
    if (m_drawing.Move(*image, CurrentImageRectangle(), point)) Changed();
  }
  // With no button held, the move only updates the pixel readout under the pointer; off an image
  // the readout keeps its last value.
  if (!m_held) {
    int cellIndex = -1;
    int imageIndex = -1;
    PixelReadout& readout = m_doc.Readout();
    if (HitTest(point, cellIndex, imageIndex)) {
      DisplayCell& cell = m_doc.Cell(cellIndex);
      const QRect rect = cell.ImageRectangle(imageIndex, CellRectangle(cellIndex));
      int column = 0;
      int row = 0;
      if (ImagePixelAt(cell.Image(imageIndex), rect, point, column, row)) {
        readout = {row, column, cell.Image(imageIndex).GetPixel(column, row)};
      }
    }
    return;
  }
  // A participant's drag gets the raw pointer position, and the image operations below are
  // skipped.
  if (m_participantDrag) {
    m_lastPoint = point;
    m_participantDrag->OnDrag(point);
    Changed();
    return;
  }
  if (!image) return;
  int dx = point.x() - m_lastPoint.x();
  int dy = point.y() - m_lastPoint.y();
  m_lastPoint = point;
  const DragRole role = RoleOf(*m_held);
  // Ctrl makes the current image follow the mouse faster while it is held;
  // the other selected images wait for the release.
  if (ctrl && role != DragRole::Zoom) {
    dx = Multiplied(dx, m_mouseMultiplier);
    dy = Multiplied(dy, m_mouseMultiplier);
  }
  bool changed = false;
  switch (role) {
    case DragRole::Window: {
      OperationArgument width{dx};
      OperationArgument centre{dy};
      changed = RunImageOperation(*image, operation::kWidthBy, width);
      changed = RunImageOperation(*image, operation::kCentreBy, centre) || changed;
      // The window totals add the moves as made, including the Ctrl factor, so the release gives
      // the other images the same change.
      Accumulate(m_totalX, dx);
      Accumulate(m_totalY, dy);
      break;
    }
    case DragRole::Pan: {
      OperationArgument before;
      RunImageOperation(*image, operation::kGetPan, before);
      OperationArgument x{dx};
      OperationArgument y{dy};
      changed = RunImageOperation(*image, operation::kPanXBy, x);
      changed = RunImageOperation(*image, operation::kPanYBy, y) || changed;
      OperationArgument after;
      RunImageOperation(*image, operation::kGetPan, after);
      // Only the move that took effect counts: past the image edge the
      // centre stops, and the others must not travel further than it did.
      Accumulate(m_totalX, before.x - after.x);
      Accumulate(m_totalY, before.y - after.y);
      break;
    }
    case DragRole::Zoom: {
      OperationArgument get;
      RunImageOperation(*image, operation::kGetZoom, get);
      OperationArgument step{dx};
      changed = RunImageOperation(*image, operation::kZoomBy, step);
      OperationArgument after;
      RunImageOperation(*image, operation::kGetZoom, after);
      // A zoom drag counts the change in the reported zoom value, not the mouse distance, so the
      // other images zoom as far as the current one did.
      Accumulate(m_totalX, after.value - get.value);
      break;
    }
    case DragRole::Drawing:
      changed = m_drawing.Move(*image, CurrentImageRectangle(), point);
      break;
    case DragRole::None:
      break;
  }
  if (changed) Changed();
}

PictoriumViewModel::ReleaseResult PictoriumViewModel::MouseRelease(MouseButton button,
                                                                   const QPoint& point,
                                                                   bool ctrl) {
  ReleaseResult result;
  // Only the release of the button that started the drag counts; other releases leave the drag
  // running.
  if (!m_held || *m_held != button) return result;
  m_held.reset();
  if (ViewParticipant* participant = std::exchange(m_participantDrag, nullptr)) {
    participant->OnRelease(point);
    Changed();
    return result;
  }
  // A right or middle press released at the same point without any change counts as a click. Only
  // the right button asks for the context menu, and the object under the point is remembered for
  // PropertiesObject.
  if (button != MouseButton::Left && point == m_pressPoint && m_totalX == 0 && m_totalY == 0) {
    result.openContextMenu = button == MouseButton::Right;
    DicomImage* image = CurrentImage();
    m_contextObject =
        image ? ViewDrawing::ObjectUnder(*image, CurrentImageRectangle(), point) : nullptr;
    result.onDrawingObject = m_contextObject != nullptr;
    return result;
  }
  // The other selected images get the change the current image reports now
  // (they stay as they were during the drag). With Ctrl held as the right or
  // middle button goes up, both components count "MouseMulti" times for them,
  // on top of the factor the current image's moves had while Ctrl was held.
  const int factor =
      ctrl && (button == MouseButton::Right || button == MouseButton::Middle) ? m_mouseMultiplier
                                                                               : 1;
  const OperationArgument changeX{Multiplied(m_totalX, factor)};
  const OperationArgument changeY{Multiplied(m_totalY, factor)};
  switch (RoleOf(button)) {
    case DragRole::Window:
      if (changeX.value != 0 || changeY.value != 0) {
        result.changed =
            Synchronise(operation::kWidthBy, changeX, operation::kCentreBy, changeY) > 0;
      }
      break;
    case DragRole::Pan:
      if (changeX.value != 0 || changeY.value != 0) {
        result.changed = Synchronise(operation::kPanXBy, changeX, operation::kPanYBy, changeY) > 0;
      }
      break;
    case DragRole::Zoom:
      // The zoom total goes to the other images unscaled.
      if (m_totalX != 0)
        result.changed = Synchronise(operation::kZoomBy, OperationArgument{m_totalX}) > 0;
      break;
    case DragRole::Drawing:
      if (DicomImage* image = CurrentImage())
        result.changed = m_drawing.Release(*image, CurrentImageRectangle(), point);
      break;
    case DragRole::None:
      break;
  }
  Changed();
  return result;
}

bool PictoriumViewModel::DoubleClick(const QPoint& point) {
  int cellIndex = -1;
  int imageIndex = -1;
  if (!HitTest(point, cellIndex, imageIndex)) return false;
  // The image (its drawing tool) handles the double-click first.
  DicomImage* image = CurrentImage();
  // The drawing tool gets the double-click first, and the configured function still runs after it.
  if (image && m_tool == Tool::Drawing &&
      m_drawing.DoubleClick(*image, CurrentImageRectangle(), point)) {
    Changed();
  }
  // Functions 1 and 2 pass a fixed command number to the callback and report the double-click as
  // unhandled.
  if (m_doubleClickFunction == 1 || m_doubleClickFunction == 2) {
    if (m_doubleClickCommand) m_doubleClickCommand(m_doubleClickFunction == 1 ? 32854 : 32861);
    return false;
  }
  // Function 3 toggles single-cell view unless the point is on a drawing object; any other value
  // does nothing.
  if (m_doubleClickFunction != 3) return false;
  if (image && ViewDrawing::ObjectAt(*image, CurrentImageRectangle(), point)) return false;
  ToggleSingleCell();
  return true;
}

void PictoriumViewModel::OnDocumentUpdate(UpdateHint hint, int cellIndex) {
  switch (hint) {
    case UpdateHint::MakeCurrent:
      BringIntoView(cellIndex, true);
      break;
    case UpdateHint::SelectionMode:
      ApplySelectionMode();
      break;
    case UpdateHint::Reinitialise:
      Reinitialise();
      break;
    case UpdateHint::CellLoaded:
      if (cellIndex >= 0 && cellIndex < m_doc.CellCount()) {
        DisplayCell& cell = m_doc.Cell(cellIndex);
        // In All mode a newly loaded cell is selected before it is sorted into place. The first
        // cell is then made current, so the view stays at the top while cells arrive.
        if (m_doc.Mode() == SelectionMode::All && cell.ImageCount() > 0) cell.SetSelected(0, true);
      }
      m_doc.SortInto(cellIndex);
      MakeCurrent(0);
      ClampFirstShown();
      break;
    case UpdateHint::ResetFirstShown:
      m_firstShown = 0;
      break;
    case UpdateHint::Refresh:
      // Cells may have gone (duplicates deleted): keep a current cell and a
      // first shown cell that exist.
      if (CurrentIndex() < 0 && m_doc.CellCount() > 0)
        MakeCurrent(std::min(m_firstShown, m_doc.CellCount() - 1));
      ClampFirstShown();
      break;
    case UpdateHint::None:
      break;
  }
  // Every hint, None included, ends in Changed, so the view and the current-image callback stay up
  // to date.
  Changed();
}

}  // namespace tolmar::viewer
