#pragma once

#include <string>
#include <vector>

#include "image/DicomImage.h"
#include "viewer/derived/DerivedFiles.h"

namespace tolmar::viewer {

// Frames are numbered from 1 in the split dialog: a range is taken only when
// 1 <= first <= last <= count.
bool IsSplitRange(int first, int last, int frameCount);

// The split series numbers of the program: 100 for the first split, one more
// for each split after it.
int NextSplitSeriesNumber();

struct FrameSplitResult {
  std::vector<std::string> files;     // in frame order
  std::vector<std::string> failures;  // one line per frame that could not be written
  int seriesNumber = 0;
  std::string seriesUid;
};

// Writes frames `first` to `last` (from 1) of `image` as single-frame images:
// the header of the image's file as it is stored, with the image's window, a
// new series (number and instance UID, shared by the frames of this split), a
// new SOP instance UID per frame, Instance Number and Slice Location = the
// frame number, and the frame's pixels as the viewer holds them with the pixel
// description that fits them. A frame not yet read ends the split; a frame
// that cannot be written is skipped. Nothing is written when the range is not
// one or the image's file cannot be read again.
FrameSplitResult SplitFrames(const DicomImage& image, int first, int last, DerivedFileSink& sink);

}  // namespace tolmar::viewer
