#pragma once

#include <QRect>
#include <QString>
#include <memory>
#include <vector>

#include "FilmJobReader.h"

class QPainter;

namespace tolmar {
class DicomImage;
}

namespace pellicor {

struct Grid {
  int rows = 1;
  int columns = 1;
  bool operator==(const Grid&) const = default;
};

// Rows and columns taken from a job are held to 1..100 each; a grid of 0 in
// either (the viewer's automatic grid) becomes the automatic grid for `count`
// tiles on a portrait sheet.
Grid ClampedGrid(int rows, int columns, int count);
// The viewer's automatic grid: whichever of the two near-square grids for
// `count` tiles on a width x height area leaves fewer tiles empty.
Grid AutomaticGrid(int width, int height, int count);

// One film sheet: the job's cells laid out in the automatic grid of the sheet
// (a job of one cell fills the whole sheet), each cell's images in the cell's
// own grid, every image with the display state the viewer handed over. Below
// the images a caption names the patient and the examination.
class FilmSheet {
 public:
  // Loads the images of the job; an image whose file cannot be read or whose
  // state record does not fit it stays black and is counted as missing.
  FilmSheet(const FilmJobRecord& job, const QString& programFolder);
  ~FilmSheet();
  FilmSheet(const FilmSheet&) = delete;
  FilmSheet& operator=(const FilmSheet&) = delete;

  int CellCount() const { return static_cast<int>(m_cells.size()); }
  int ImageCount() const;
  int Missing() const { return m_missing; }
  QString Caption() const { return m_caption; }
  // Paints the sheet on `page` (black film, white caption). `printerRatio`:
  // device pixels per screen pixel, for the overlay fonts.
  void Paint(QPainter& painter, const QRect& page, double printerRatio) const;

 private:
  struct Cell {
    Grid grid;
    std::vector<std::unique_ptr<tolmar::DicomImage>> images;  // null: missing
  };
  std::vector<Cell> m_cells;
  int m_missing = 0;
  QString m_caption;
};

}  // namespace pellicor
