#pragma once

#include <memory>
#include <string>
#include <vector>

#include "image/DicomImage.h"
#include "viewer/mpr/CuttingLines.h"

namespace tolmar::viewer {

// The samples of one plane before it becomes an image: `width` points along
// the line, one row per slice with the first slice at the bottom, or, spread
// by slice distance, `height` rows of `verticalSpacing` millimetres.
struct PlaneSamples {
  int width = 0;
  int height = 0;
  int bytesPerPixel = 1;
  double horizontalSpacing = 0;  // d, millimetres between the points
  double verticalSpacing = 0;
  FrameBuffer pixels;  // rows top to bottom, width x bytesPerPixel each
};

// The points a plane is made of: the walk along the segment, less points at
// its end until their number is a multiple of 4 (empty for an empty segment).
std::vector<QPoint> PlanePoints(const LineSegment& segment);

// Gathers the plane under `segment` from the slices (sorted by ascending slice
// location; each must have the reference's size and pixel size, or its row
// stays 0). The in-plane spacing d is the segment's length in millimetres
// divided by the number of points, with a pixel spacing of 0 taken as 1 for
// both directions (as the measurements do). With `quick` off and d finer than
// the slice thickness, the rows are spread by slice location to rows of d
// millimetres; otherwise each slice gives one row, the thickness apart. False
// when the reference cannot be reconstructed (colour, not 1 or 2 bytes a
// pixel), fewer than two slices are given, or the segment gives no points.
bool GatherPlane(const DicomImage& reference, const std::vector<const DicomImage*>& slices,
                 const LineSegment& segment, bool quick, PlaneSamples& plane);

// The image object of a plane: the reference's pixel kind, bits, photometric
// interpretation, modality, rescale, window, inversion and palette, the
// plane's spacings, the whole plane as its source rectangle. `mirrored` turns
// it left to right (the second plane). Null when the image cannot be made.
std::unique_ptr<DicomImage> MakePlaneImage(const DicomImage& reference, PlaneSamples plane,
                                           bool mirrored);

}  // namespace tolmar::viewer
