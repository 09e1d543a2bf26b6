/*
 * Turns the two cutting lines on one slice into plane images. PlanePoints walks a segment.
 * GatherPlane reads the pixel under each point from every slice, one row per slice, and may
 * stretch those rows by slice distance. MakePlaneImage then wraps the samples in a new image that
 * takes the reference's header values, window, palette and inversion. GatherPlane runs first, and
 * its PlaneSamples is moved into MakePlaneImage, which accepts only widths that are a multiple of
 * 4, as PlanePoints leaves them.
 */
#include "viewer/mpr/PlaneBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dicom/DicomDataSet.h"
#include "image/GreyImage16.h"
#include "image/ImageFactory.h"
#include "viewer/ImageOperations.h"
#include "viewer/derived/DerivedFiles.h"

namespace tolmar::viewer {
namespace {

// Writes the value as two little-endian bytes, so only its low 16 bits reach the element: 300
// gives bytes 0x2C, 0x01.
void SetUShort(DicomDataSet& d, uint16_t group, uint16_t element, int value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF),
                            static_cast<uint8_t>((value >> 8) & 0xFF)};
  d.SetElement(DicomElement::FromBytes(group, element, vr::US, bytes));
}

// Text of odd length gets a trailing space to make its length even; UI values are passed on
// unpadded.
void SetText(DicomDataSet& d, uint16_t group, uint16_t element, uint16_t vrCode, std::string text) {
  if (text.size() % 2 != 0 && vrCode != vr::UI) text += ' ';
  d.SetElement(DicomElement::FromText(group, element, vrCode, text));
}

// Fills one row of out per slice, so out must hold slices.size() x offsets.size() pixels; rows are
// written bottom-up, so with 3 slices slice 0 lands in row 2 and slice 2 in row 0.
template <class Pixel>
void GatherRows(const std::vector<const DicomImage*>& slices, const std::vector<size_t>& offsets,
                const DicomImage& reference, Pixel* out) {
  const size_t n = offsets.size();
  const size_t e = slices.size();
  for (size_t k = 0; k < e; ++k) {
    Pixel* row = out + (e - 1 - k) * n;  // the first slice at the bottom
    const DicomImage& slice = *slices[k];
    const FrameBuffer* frame = slice.Frame();
    // The offsets assume the reference's padded row width, so a slice is read only while its shape
    // still matches; otherwise its row keeps the buffer's initial zeros.
    if (!frame || slice.PaddedColumns() != reference.PaddedColumns() ||
        slice.Rows() != reference.Rows() || slice.BytesPerPixel() != reference.BytesPerPixel() ||
        frame->size() < reference.StoredFrameSize()) {
      continue;  // a slice that changed shape since the start reads as 0
    }
    const auto* source = reinterpret_cast<const Pixel*>(frame->data());
    for (size_t i = 0; i < n; ++i) row[i] = source[offsets[i]];
  }
}

}  // namespace

std::vector<QPoint> PlanePoints(const LineSegment& segment) {
  if (segment.empty) return {};
  std::vector<QPoint> points = WalkLine(segment.start, segment.end);
  // Drops up to 3 trailing points to reach a multiple of 4: a walk of 10 points keeps 8, and one
  // of fewer than 4 keeps none, which GatherPlane treats as no plane.
  points.resize(points.size() / 4 * 4);
  return points;
}

bool GatherPlane(const DicomImage& reference, const std::vector<const DicomImage*>& slices,
                 const LineSegment& segment, bool quick, PlaneSamples& plane) {
  const int bytes = reference.BytesPerPixel();
  if (reference.Type() == PixelType::Colour || (bytes != 1 && bytes != 2)) return false;
  if (slices.size() < 2) return false;
  const std::vector<QPoint> points = PlanePoints(segment);
  if (points.empty()) return false;
  const int n = static_cast<int>(points.size());
  const int e = static_cast<int>(slices.size());
  std::vector<size_t> offsets(points.size());
  // Offsets count pixels, not bytes, in a frame whose rows are PaddedColumns wide.
  for (size_t i = 0; i < points.size(); ++i) {
    offsets[i] = static_cast<size_t>(points[i].y()) * reference.PaddedColumns() +
                 static_cast<size_t>(points[i].x());
  }
  FrameBuffer buffer(static_cast<size_t>(n) * e * bytes, 0);
  if (bytes == 1) {
    GatherRows(slices, offsets, reference, buffer.data());
  } else {
    GatherRows(slices, offsets, reference, reinterpret_cast<uint16_t*>(buffer.data()));
  }

  double rowSpacing = reference.RowSpacing();
  double columnSpacing = reference.ColumnSpacing();
  // When either spacing is 0, both become 1, so d is then in pixels on both axes.
  if (rowSpacing == 0 || columnSpacing == 0) rowSpacing = columnSpacing = 1;
  const double dx = std::abs(segment.end.x() - segment.start.x());
  const double dy = std::abs(segment.end.y() - segment.start.y());
  // A segment 300 pixels across and 400 down at 0.5 mm spacing is hypot(200, 150) = 250 mm; with
  // 500 points, d = 0.5 mm.
  const double d = std::hypot(dy * rowSpacing, dx * columnSpacing) / n;
  const double thickness = reference.Geometry().sliceThickness;

  plane.width = n;
  plane.bytesPerPixel = bytes;
  plane.horizontalSpacing = d;
  plane.height = e;
  plane.verticalSpacing = thickness;
  // Spreading happens only when the points lie closer together than the slices are thick.
  if (!quick && d > 0 && d < thickness) {
    // Locations by buffer row: row 0 holds the last slice.
    std::vector<double> location(static_cast<size_t>(e));
    for (int j = 0; j < e; ++j)
      location[static_cast<size_t>(j)] =
          slices[static_cast<size_t>(e - 1 - j)]->Geometry().sliceLocation;
    const double span = std::abs(location.front() - location.back());
    const double rowsWanted = span / d;
    // The row count stays within 1..65535, so the height fits the 16-bit rows value MakePlaneImage
    // writes.
    if (span > 0 && rowsWanted >= 1 && rowsWanted < 65536) {
      const int h = static_cast<int>(rowsWanted);
      const size_t rowBytes = static_cast<size_t>(n) * bytes;
      FrameBuffer spread(rowBytes * h, 0);
      int filled = 0;
      for (int j = 1; j < e && filled < h; ++j) {
        const double gap =
            std::abs(location[static_cast<size_t>(j)] - location[static_cast<size_t>(j - 1)]);
        // Each buffer row fills rows in proportion to its gap, rounded down. Slices at 0, 3 and 10
        // mm give locations 10, 3, 0 and a span of 10; with d = 2.5, h = 4. The 7 mm gap gives 2
        // rows of the last slice and the 3 mm gap 1 row of the middle one, and the tail loop fills
        // the fourth row with the first slice.
        const int rows = std::min(h - filled, static_cast<int>(std::floor(gap * h / span)));
        for (int r = 0; r < rows; ++r, ++filled)
          std::memcpy(spread.data() + rowBytes * filled, buffer.data() + rowBytes * (j - 1),
                      rowBytes);
      }
      for (; filled < h; ++filled)
        std::memcpy(spread.data() + rowBytes * filled, buffer.data() + rowBytes * (e - 1),
                    rowBytes);
      plane.height = h;
      plane.verticalSpacing = d;
      plane.pixels = std::move(spread);
      return true;
    }
  }
  plane.pixels = std::move(buffer);
  return true;
}

std::unique_ptr<DicomImage> MakePlaneImage(const DicomImage& reference, PlaneSamples plane,
                                           bool mirrored) {
  // Rejects an empty plane and any width that is not a multiple of 4.
  if (plane.width <= 0 || plane.height <= 0 || plane.width % 4 != 0) return nullptr;
  DicomDataSet header;
  SetText(header, 0x0008, 0x0060, vr::CS, reference.Modality());
  SetUShort(header, 0x0028, 0x0002, 1);
  SetText(header, 0x0028, 0x0004, vr::CS, reference.Photometric());
  // Rows and columns carry the plane's own height and width; the other values come from the
  // reference.
  SetUShort(header, 0x0028, 0x0010, plane.height);
  SetUShort(header, 0x0028, 0x0011, plane.width);
  SetUShort(header, 0x0028, 0x0100, reference.BitsAllocated());
  SetUShort(header, 0x0028, 0x0101, reference.BitsStored());
  SetUShort(header, 0x0028, 0x0102, reference.BitsStored() - 1);
  SetText(header, 0x0028, 0x0030, vr::DS,
          DecimalText(plane.verticalSpacing) + "\\" + DecimalText(plane.horizontalSpacing));
  // Rescale values are copied only from a GreyImage16 reference.
  if (const auto* grey16 = dynamic_cast<const GreyImage16*>(&reference)) {
    SetText(header, 0x0028, 0x1052, vr::DS, DecimalText(grey16->Intercept()));
    SetText(header, 0x0028, 0x1053, vr::DS, DecimalText(grey16->Slope()));
  }
  if (mirrored) {
    // Left to right, as the mirror command turns an image; done on the samples
    // so that the plane keeps no transform a reset would have to undo.
    const size_t rowBytes = static_cast<size_t>(plane.width) * plane.bytesPerPixel;
    // Rows are reversed by whole pixels, so two-byte samples keep their byte order.
    for (int y = 0; y < plane.height; ++y) {
      uint8_t* row = plane.pixels.data() + rowBytes * y;
      if (plane.bytesPerPixel == 2) {
        std::reverse(reinterpret_cast<uint16_t*>(row),
                     reinterpret_cast<uint16_t*>(row) + plane.width);
      } else {
        std::reverse(row, row + plane.width);
      }
    }
  }
  std::string reason;
  // A new image of the reference's class and settings, built from an empty path and the header
  // above, with the whole plane as its single frame.
  auto image = CreateImage(reference.ClassCode(), reference.Settings(), &reason);
  // The samples are stored values already: they go in as they are, with no
  // conversion or remapping of a frame read from a file.
  if (!image || !image->Build(std::string(), header, true) ||
      !image->AppendFrame(std::span<const uint8_t>(plane.pixels.data(), plane.pixels.size())))
    return nullptr;
  auto& source = const_cast<DicomImage&>(reference);
  OperationArgument window;
  // The window and palette are copied only when reading them from the reference succeeds, and an
  // empty palette is not copied.
  if (RunImageOperation(source, operation::kGetWindow, window))
    RunImageOperation(*image, operation::kSetWindow, window);
  PaletteSegments segments;
  OperationArgument palette;
  palette.segments = &segments;
  if (RunImageOperation(source, operation::kGetPalette, palette) && !segments.empty())
    RunImageOperation(*image, operation::kSetPalette, palette);
  if (image->Inverted() != reference.Inverted()) image->ToggleInvert();
  // Exactly, not through the decimal text of the header.
  image->SetPixelSpacing(plane.horizontalSpacing, plane.verticalSpacing);
  return image;
}

}  // namespace tolmar::viewer
