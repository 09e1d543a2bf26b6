/*
 * Lays several images out as a grid inside one display cell and saves the grid's fixed shape as a
 * 16-byte record. Zero rows or zero columns mean an automatic grid, for which GridFor takes the
 * column count from the cell's aspect ratio and the image count. ImageRectAt places image i in
 * row-major order, and Paint draws each image in its own rectangle.
 */
#include "MergedCell.h"

#include <cmath>

#include "dicom/ByteReader.h"
#include "dicom/ByteWriter.h"

namespace tolmar {

void MergedCell::SetGrid(int rows, int columns) {
  // Negative sizes become 0, which GridFor treats as the automatic grid.
  m_rows = std::max(0, rows);
  m_columns = std::max(0, columns);
}

void MergedCell::GridFor(const ImageRect& cell, int& rows, int& columns) const {
  if (m_rows > 0 && m_columns > 0) {
    rows = m_rows;
    columns = m_columns;
    return;
  }
  const int n = std::max(1, Count());
  columns = 1;
  if (!cell.IsEmpty()) {
    // Columns are sqrt(width·n/height), which keeps the tiles near square: an 800x400 cell with 8
    // images gives sqrt(16) = 4 columns, and 412 then gives (8+3)/4 = 2 rows.
    columns = std::max(1, static_cast<int>(std::sqrt(double(cell.Width()) * n / cell.Height())));
  }
  rows = (n + columns - 1) / columns;
}

ImageRect MergedCell::ImageRectAt(int i, const ImageRect& cell) const {
  if (i < 0 || i >= Count() || cell.IsEmpty()) return {};
  int rows = 1, columns = 1;
  GridFor(cell, rows, columns);
  const int w = cell.Width() / columns, h = cell.Height() / rows;
  // Left and top edges come from i·Width/columns rather than i·w, so rounding is spread across the
  // tiles: a width of 10 in 3 columns gives lefts 0, 3 and 6.
  const int left = cell.left + (i % columns) * cell.Width() / columns;
  const int top = cell.top + (i / columns) * cell.Height() / rows;
  return {left, top, left + w, top + h};
}

bool MergedCell::Paint(QPainter& painter, const ImageRect& cell, PaintCellOptions options) const {
  // options is a copy, so hiding patient texts on a multi-image print does not change the caller's
  // options.
  if (options.printing && Count() > 1) options.hidePatientTexts = true;
  bool shown = false;
  for (int i = 0; i < Count(); ++i) {
    const ImageRect r = ImageRectAt(i, cell);
    if (!r.IsEmpty() && PaintCell(*m_images[static_cast<size_t>(i)], painter, r, options)) shown = true;
  }
  return shown;
}

std::array<uint8_t, 16> MergedCell::SaveGrid() const {
  ByteWriter w;
  w.I32(kGridVersion);
  // The record holds version, payload length 12, rows and columns: four 32-bit values, which is
  // exactly the 16 bytes copied out below.
  w.I32(12);
  w.I32(m_rows);
  w.I32(m_columns);
  std::array<uint8_t, 16> out{};
  std::copy(w.Data().begin(), w.Data().end(), out.begin());
  return out;
}

bool MergedCell::RestoreGrid(std::span<const uint8_t> record) {
  ByteReader r(record);
  int32_t version = 0, length = 0, rows = 0, columns = 0;
  r.I32(version);
  r.I32(length);
  r.I32(rows);
  r.I32(columns);
  // Rejects a short record, another version, or negative sizes or sizes above 1024; when it fails
  // the current grid stays unchanged.
  if (r.Failed() || version != kGridVersion || length != 12 || rows < 0 || columns < 0 || rows > 1024 ||
      columns > 1024) {
    return false;
  }
  m_rows = rows;
  m_columns = columns;
  return true;
}

}  // namespace tolmar
