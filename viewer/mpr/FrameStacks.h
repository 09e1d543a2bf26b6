#pragma once

#include <string>
#include <vector>

#include "image/DicomImage.h"
#include "viewer/derived/DerivedFiles.h"

namespace tolmar::viewer {

struct FrameStackFiles {
  std::string coronal;  // empty when it was not made
  std::string sagittal;
  std::vector<std::string> failures;
};

// Multi-frame reconstruction (32970) of a grey-scale clip whose frames are
// the slices of a volume: the image's file is read again, and two new
// multi-frame images are written from its pixels as they are stored in the
// file. The coronal stack has one frame per source row (that row of every
// frame, in frame order), the sagittal stack one frame per source column
// (that column of every frame, row by row); spacings and thickness are
// exchanged to match, the window is the image's own, and each stack is a new
// series with new identifiers. The frame count is the product's (0501,0011)
// or, in files without it, Number of Frames; a file whose pixel data is not
// exactly that many frames gives no stacks.
FrameStackFiles WriteFrameStacks(const DicomImage& image, DerivedFileSink& sink);

}  // namespace tolmar::viewer
