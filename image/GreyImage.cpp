/*
 * Renders grey-scale frames into 8-bit bitmaps through a window lookup table, and keeps the window
 * (centre, width) as integers in stored units. LoadAttributes takes the default window in modality
 * units from the file or the class. LoadPixels, or FirstFrameArrived after a header-only build,
 * converts the default centre to stored units and resets the window. Every window change is
 * clamped to the lookup table size and invalidates the bitmap. RenderToDib builds a per-thread
 * table from the current window, fills the palette, and lets MapFrame copy or scale the frame; the
 * window travels in the state record as two 32-bit integers.
 */
#include "GreyImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dicom/ByteReader.h"
#include "dicom/ByteWriter.h"
#include "PaletteSegment.h"
#include "WindowLookupTable.h"
#include "WindowMapping.h"

namespace tolmar {

namespace {

// Non-finite values give 0, and the clamp keeps lround inside int range, e.g. 3.0e12 becomes
// 2000000000 and 2.5 becomes 3.
int Round(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::lround(std::clamp(v, -2.0e9, 2.0e9)));
}

// There are three paths. Same size without a rectangle maps every row through the mapping. Same
// size with a rectangle maps only the part inside the image and leaves the rest of the bitmap as
// it was. A different size is scaled nearest-neighbour by indexing the table directly.
template <class Pixel>
void MapFrame(const uint8_t* frameBytes, int paddedColumns, int rows, DibBitmap& bitmap,
              const ImageRect* rect, const WindowMapping& mapping, const uint8_t* table) {
  const auto* frame = reinterpret_cast<const Pixel*>(frameBytes);
  const int width = bitmap.Width(), height = bitmap.Height();
  const bool sameSize = width == paddedColumns && height == rows;
  const bool hasRect = rect && !rect->IsEmpty();
  if (sameSize && !hasRect) {
    for (int y = 0; y < rows; ++y) {
      mapping.Map(frame + static_cast<size_t>(y) * paddedColumns, bitmap.Row(y), static_cast<size_t>(paddedColumns));
    }
    return;
  }
  if (sameSize) {
    // A rectangle reaching outside the frame, e.g. left -5, is cut to the frame first, so no row
    // is read outside it.
    const ImageRect part = rect->Normalised().Intersected({0, 0, paddedColumns, rows});
    if (part.IsEmpty()) return;
    for (int y = part.top; y < part.bottom; ++y) {
      mapping.Map(frame + static_cast<size_t>(y) * paddedColumns + part.left, bitmap.Row(y) + part.left,
                  static_cast<size_t>(part.Width()));
    }
    return;
  }
  // Nearest neighbour from the rectangle (or the whole image) onto the bitmap.
  // Source positions outside the image are painted black rather than read.
  const ImageRect source = hasRect ? rect->Normalised() : ImageRect{0, 0, paddedColumns, rows};
  // The products x * sw and y * sh are taken in 64 bits so that large bitmaps cannot overflow. For
  // example, a source 512 wide onto a bitmap 256 wide gives bitmap column 10 the source column
  // left + 10 * 512 / 256 = left + 20.
  const int64_t sw = source.Width(), sh = source.Height();
  std::vector<int> columnOf(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) columnOf[static_cast<size_t>(x)] = static_cast<int>(source.left + x * sw / width);
  for (int y = 0; y < height; ++y) {
    const auto sy = static_cast<int>(source.top + y * sh / height);
    uint8_t* target = bitmap.Row(y);
    if (sy < 0 || sy >= rows) {
      std::memset(target, 0, static_cast<size_t>(width));
      continue;
    }
    const Pixel* row = frame + static_cast<size_t>(sy) * paddedColumns;
    for (int x = 0; x < width; ++x) {
      const int sx = columnOf[static_cast<size_t>(x)];
      // Each raw value indexes the table, so the table must hold an entry for every value the
      // frame can store.
      target[x] = (sx < 0 || sx >= paddedColumns) ? 0 : table[row[sx]];
    }
  }
}

}  // namespace

bool GreyImage::PhotometricCheck() const {
  return m_photometric == "MONOCHROME1" || m_photometric == "MONOCHROME2";
}

bool GreyImage::LoadAttributes(const DicomDataSet& ds) {
  if (!DicomImage::LoadAttributes(ds)) return false;
  // The centre stays a modality-unit double until the pixels are in; the width is only rounded
  // here.
  m_modalityDefaultCentre = m_hasDefaultCentre ? m_fileCentre : ClassDefaultCentre();
  m_defaultWidth = Round(m_hasDefaultWidth ? m_fileWidth : ClassDefaultWidth());
  return true;
}

bool GreyImage::LoadPixels(const DicomDataSet& ds, bool headerOnly) {
  if (!DicomImage::LoadPixels(ds, headerOnly)) return false;
  // The default centre is converted once the frames are in, so that it follows a
  // rescale intercept changed by the CT remapping.
  m_defaultCentre = Round(ToStored(m_modalityDefaultCentre));
  ResetWindow();
  return true;
}

void GreyImage::FirstFrameArrived() {
  // A header-only build left the frames to come; the window follows the
  // intercept the first of them settled.
  m_defaultCentre = Round(ToStored(m_modalityDefaultCentre));
  ResetWindow();
}

// The width is kept in [2, max(2, size)] and the centre in [0, size - 1]. With a table size of
// 4096, a width of 10000 becomes 4096 and a centre of -50 becomes 0.
void GreyImage::ClampWindow() {
  const int size = LookupTableSize();
  m_width = std::clamp(m_width, 2, std::max(2, size));
  m_centre = std::clamp(m_centre, 0, size - 1);
}

// For example, SetWindow(-400, 1040) sets width 400 and centre 1040 without conversion.
// SetWindow(400, 40) converts only the centre.
bool GreyImage::SetWindow(double width, double centre) {
  if (width < 0) {
    width = -width;
  } else {
    centre = ToStored(centre);
  }
  m_width = Round(width);
  m_centre = Round(centre);
  ClampWindow();
  InvalidateBitmap();
  return true;
}

void GreyImage::GetWindow(double& width, double& centre) const {
  width = m_width;
  centre = ToModality(m_centre);
}

void GreyImage::ResetWindow() {
  m_centre = m_defaultCentre;
  m_width = m_defaultWidth;
  ClampWindow();
  InvalidateBitmap();
}

// The sum is taken in 64 bits so that a delta near the int limits cannot overflow. A change that
// the clamp undoes returns false and keeps the bitmap.
bool GreyImage::AdjustCentre(int delta) {
  const int before = m_centre;
  m_centre = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(m_centre) + delta, INT32_MIN, INT32_MAX));
  ClampWindow();
  if (m_centre == before) return false;
  InvalidateBitmap();
  return true;
}

bool GreyImage::AdjustWidth(int delta) {
  const int before = m_width;
  m_width = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(m_width) + delta, INT32_MIN, INT32_MAX));
  ClampWindow();
  if (m_width == before) return false;
  InvalidateBitmap();
  return true;
}

bool GreyImage::HasCommand(int number) const {
  return number == image_command::kGetWindow || number == image_command::kSetWindow ||
         number == image_command::kSetSegments || number == image_command::kGetSegments ||
         DicomImage::HasCommand(number);
}

bool GreyImage::RunCommand(int number, CommandArgument& argument) {
  switch (number) {
    case image_command::kGetWindow:
      GetWindow(argument.width, argument.centre);
      return true;
    case image_command::kSetWindow:
      return SetWindow(argument.width, argument.centre);
    case image_command::kSetSegments:
      // A command without a segment list fails and changes nothing.
      if (!argument.segments) return false;
      m_display.segments = *argument.segments;
      InvalidateBitmap();
      return true;
    case image_command::kGetSegments:
      if (!argument.segments) return false;
      // The segments are appended to whatever the caller's list already holds.
      argument.segments->insert(argument.segments->end(), m_display.segments.begin(), m_display.segments.end());
      return true;
    case image_command::kReset: {
      // The file is re-read first, so that a failed re-read leaves the window too.
      if (!DicomImage::RunCommand(number, argument)) return false;
      ResetWindow();
      m_display.segments.clear();
      InvalidateBitmap();
      return true;
    }
    default:
      return DicomImage::RunCommand(number, argument);
  }
}

void GreyImage::FillPalette(DibBitmap& bitmap) const {
  if (m_display.segments.empty()) {
    bitmap.SetGreyPalette(m_invert);
    return;
  }
  PaletteWindow window;
  window.centre = m_centre;
  window.width = m_width;
  // The segment palette gets the conversion to stored units as a callable bound to this image.
  window.toStored = [this](double v) { return ToStored(v); };
  FillSegmentPalette(bitmap.Palette(), m_display.segments, window, m_invert);
}

std::unique_ptr<DibBitmap> GreyImage::CreateBitmap(int width, int height) const {
  // A width or height of -1 takes the image's padded columns or its rows.
  auto bitmap = DibBitmap::Create(width == -1 ? m_paddedColumns : width, height == -1 ? m_rows : height, 8);
  if (bitmap) FillPalette(*bitmap);
  return bitmap;
}

bool GreyImage::RenderToDib(DibBitmap& bitmap, const ImageRect* rect) const {
  const auto* frame = Frame();
  // The frame must hold at least a full stored frame, so that mapping paddedColumns by rows values
  // stays inside the buffer.
  if (!frame || bitmap.BitsPerPixel() != 8 || frame->size() < StoredFrameSize()) return false;
  // One table per thread, rebuilt in place: a fresh 64 KB table for every
  // render costs a third as much again as the mapping itself.
  thread_local WindowLookupTable table;
  // The table is rebuilt from the current window on every render, with as many entries as
  // LookupTableCapacity.
  table.Build(m_centre, m_width, LookupTableSize(), LookupTableCapacity());
  FillPalette(bitmap);
  const WindowMapping mapping(table);
  if (m_bytesPerPixel == 1) {
    MapFrame<uint8_t>(frame->data(), m_paddedColumns, m_rows, bitmap, rect, mapping, table.Data());
  } else {
    MapFrame<uint16_t>(frame->data(), m_paddedColumns, m_rows, bitmap, rect, mapping, table.Data());
  }
  return true;
}

// These 8 bytes are what WindowStateSize reports, and they are read back in the same order by
// ReadWindowState.
void GreyImage::WriteWindowState(ByteWriter& w) const {
  w.I32(m_centre);
  w.I32(m_width);
}

// A short record returns false and leaves the window as it was. Values that were read are clamped,
// so a saved window outside the table's range cannot be used as it stands.
bool GreyImage::ReadWindowState(ByteReader& r) {
  int32_t centre = 0, width = 0;
  r.I32(centre);
  r.I32(width);
  if (r.Failed()) return false;
  m_centre = centre;
  m_width = width;
  ClampWindow();
  return true;
}

}  // namespace tolmar
