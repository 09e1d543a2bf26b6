/*
 * Builds a printable film sheet from a film job. Each job cell becomes a cell holding its images,
 * loaded from disk with their state records, and the caption is made from four texts of the study
 * block. Paint fills the page black and keeps a band at the bottom for the caption. It lays the
 * cells out in a grid fitted to the remaining area, and within each cell places the images in that
 * cell's own grid through the shared cell painter in printing mode. An image that fails to load
 * stays as a null entry, is counted as missing and leaves its place empty.
 */
#include "FilmSheet.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "dicom/DicomCodec.h"
#include "dicom/DicomDataSet.h"
#include "image/CellPainter.h"
#include "image/ImageFactory.h"
#include "suite/Gb18030.h"

namespace pellicor {
namespace {

// The largest row or column count a job cell may ask for.
constexpr int kMaxGrid = 100;
// The caption band: a twentieth of the sheet's height.
constexpr double kCaptionShare = 0.05;

// The text ends at the first NUL or at the block's end; an offset past the block gives an empty
// text.
QString BlockText(const std::vector<uint8_t>& block, size_t offset) {
  if (offset >= block.size()) return {};
  const auto* start = reinterpret_cast<const char*>(block.data() + offset);
  return tolmar::suite::FromGb18030(
      QByteArray(start, static_cast<qsizetype>(strnlen(start, block.size() - offset))));
}

std::unique_ptr<tolmar::DicomImage> LoadImage(const JobImage& entry,
                                              const tolmar::SopClassCategories& categories) {
  // A failure to read the file, build the image or take the state record gives null rather than an
  // error.
  auto dataSet = tolmar::ReadDicomImage(entry.path, tolmar::ReadMode::FullRead);
  if (!dataSet) return nullptr;
  std::string reason;
  auto image = tolmar::BuildImage(entry.path, *dataSet,
                                  categories.CategoryOf(dataSet->GetText(0x0008, 0x0016)),
                                  tolmar::ImageSettings{}, reason);
  // The state record belongs to one class of image; a file that changed since
  // does not take it.
  if (!image || image->ReadStateRecord(entry.state) == 0) return nullptr;
  return image;
}

// Widths are rounded down, but each offset is scaled on its own, so rounding spreads over the row:
// a 101-wide area in 3 columns gives tiles 33 wide at 0, 33 and 67.
QRect Slot(const QRect& area, Grid grid, int slot) {
  const int column = slot % grid.columns;
  const int row = slot / grid.columns;
  const int width = area.width() / grid.columns;
  const int height = area.height() / grid.rows;
  return QRect(area.left() + column * area.width() / grid.columns,
               area.top() + row * area.height() / grid.rows, width, height);
}

}  // namespace

// Tries two layouts, one fixing the column count from the area's shape and one fixing the row
// count, and keeps the one with fewer places, ties going to the first. For a 14 x 17 area and 5
// images, both give 6 places, so the answer is 3 rows of 2.
Grid AutomaticGrid(int width, int height, int count) {
  if (width <= 0 || height <= 0 || count <= 0) return {};
  const double n = count;
  const int c = std::max(1, static_cast<int>(std::lround(std::sqrt(width * n / height))));
  const int d = (count + c - 1) / c;
  const int e = std::max(1, static_cast<int>(std::lround(std::sqrt(height * n / width))));
  const int f = (count + e - 1) / e;
  if (e * f >= c * d) return {d, c};
  return {e, f};
}

Grid ClampedGrid(int rows, int columns, int count) {
  // A job cell with no usable grid gets one fitted to a 14 x 17 area, with zero images treated as
  // one.
  if (rows <= 0 || columns <= 0) return AutomaticGrid(14, 17, std::max(count, 1));
  return {std::clamp(rows, 1, kMaxGrid), std::clamp(columns, 1, kMaxGrid)};
}

FilmSheet::FilmSheet(const FilmJobRecord& job, const QString& programFolder) {
  const auto categories =
      tolmar::SopClassCategories::FromProgramFolder(programFolder.toStdString());
  for (const JobCell& entry : job.cells) {
    Cell cell;
    cell.grid = ClampedGrid(entry.rows, entry.columns, static_cast<int>(entry.images.size()));
    for (const JobImage& image : entry.images) {
      cell.images.push_back(LoadImage(image, categories));
      // The null entry keeps its place, so later images keep their slots.
      if (!cell.images.back()) ++m_missing;
    }
    m_cells.push_back(std::move(cell));
  }
  // Empty texts leave their separating spaces inside; trimming clears only the ends.
  m_caption = QStringLiteral("%1   %2   %3   %4")
                  .arg(BlockText(job.studyBlock, 73), BlockText(job.studyBlock, 106),
                       BlockText(job.studyBlock, 1030), BlockText(job.studyBlock, 391))
                  .trimmed();
}

FilmSheet::~FilmSheet() = default;

int FilmSheet::ImageCount() const {
  int count = 0;
  for (const Cell& cell : m_cells) count += static_cast<int>(cell.images.size());
  return count;
}

void FilmSheet::Paint(QPainter& painter, const QRect& page, double printerRatio) const {
  painter.fillRect(page, Qt::black);
  // A page 3508 pixels high gives a band of 175 pixels.
  const int band = static_cast<int>(page.height() * kCaptionShare);
  const QRect images(page.left(), page.top(), page.width(), page.height() - band);
  const QRect caption(page.left(), images.bottom() + 1, page.width(), band);
  const Grid sheet = AutomaticGrid(images.width(), images.height(), CellCount());
  for (int c = 0; c < CellCount(); ++c) {
    const QRect tile = Slot(images, sheet, c);
    const Cell& cell = m_cells[static_cast<size_t>(c)];
    const int places = cell.grid.rows * cell.grid.columns;
    // Images beyond the cell's rows times columns are not painted.
    for (int i = 0; i < static_cast<int>(cell.images.size()) && i < places; ++i) {
      tolmar::DicomImage* image = cell.images[static_cast<size_t>(i)].get();
      if (!image) continue;
      const QRect rect = Slot(tile, cell.grid, i);
      tolmar::PaintCellOptions options;
      options.printing = true;
      options.printerRatio = printerRatio;
      options.offscreen = false;
      // QRect's right and bottom are inclusive, so one is added to give the far edges just past
      // the rectangle.
      tolmar::PaintCell(*image, painter,
                        {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}, options);
    }
  }
  QFont font(QStringLiteral("Arial"));
  // Half the band high, never below one pixel.
  font.setPixelSize(std::max(1, band / 2));
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(caption, Qt::AlignCenter, m_caption);
}

}  // namespace pellicor
