/*
 * Splits a multi-frame image into single-frame files. A header template is read back from the
 * image's file and given the current window and a new series. It is then cloned for each frame,
 * filled with that frame's stored pixels and identifiers, and handed to a DerivedFileSink. Series
 * numbers come from one counter shared by the whole program.
 */
#include "viewer/cine/FrameSplit.h"

#include <atomic>

#include "dicom/DicomDataSet.h"
#include "viewer/ImageOperations.h"

namespace tolmar::viewer {
namespace {

// Texts are padded to an even length with a blank, UIDs with a zero byte.
void SetText(DicomDataSet& d, uint16_t group, uint16_t element, uint16_t vrCode, std::string text) {
  // "123" becomes "123 "; a UI text is passed on as it is.
  if (text.size() % 2 != 0 && vrCode != vr::UI) text += ' ';
  d.SetElement(DicomElement::FromText(group, element, vrCode, text));
}

}  // namespace

bool IsSplitRange(int first, int last, int frameCount) {
  return first >= 1 && first <= frameCount && last >= 1 && last <= frameCount && first <= last;
}

int NextSplitSeriesNumber() {
  // Atomic, so splits on different threads never share a number; the post-increment returns 100
  // first.
  static std::atomic<int> next{100};
  return next++;
}

FrameSplitResult SplitFrames(const DicomImage& image, int first, int last, DerivedFileSink& sink) {
  FrameSplitResult result;
  // Checked against the larger of the frames read so far and the header's count, so a clip still
  // being read accepts frames not yet delivered; the loop stops at the first of them.
  if (!IsSplitRange(first, last, std::max(image.FrameCount(), image.NumberOfFrames())))
    return result;
  const auto base = ReadDerivedTemplate(image.Path());
  if (!base) return result;
  OperationArgument window;
  // const_cast because RunImageOperation takes a non-const image; when no window comes back, the
  // file's own window elements stay.
  if (RunImageOperation(const_cast<DicomImage&>(image), operation::kGetWindow, window)) {
    SetText(*base, 0x0028, 0x1050, vr::DS, DecimalText(window.centre));
    SetText(*base, 0x0028, 0x1051, vr::DS, DecimalText(window.width));
  }
  result.seriesNumber = NextSplitSeriesNumber();
  result.seriesUid = NewUid();
  SetText(*base, 0x0020, 0x0011, vr::IS, std::to_string(result.seriesNumber));
  SetText(*base, 0x0020, 0x000E, vr::UI, result.seriesUid);
  // f counts from 1; the frame index is f - 1.
  for (int f = first; f <= last; ++f) {
    // A frame the background reader has not delivered yet ends the split.
    if (f - 1 >= image.FrameCount()) break;
    auto frame = base->Clone();
    if (!PutStoredFrame(*frame, image, f - 1)) break;
    const std::string uid = NewUid();
    SetText(*frame, 0x0008, 0x0018, vr::UI, uid);
    SetText(*frame, 0x0020, 0x0013, vr::IS, std::to_string(f));
    SetText(*frame, 0x0020, 0x1041, vr::DS, std::to_string(f));
    std::string reason;
    const std::string path = sink.Write(std::move(frame), f, reason);
    if (path.empty()) {
      result.failures.push_back("frame " + std::to_string(f) + ": " + reason);
      // A failed write records the reason and goes on with the next frame.
      continue;
    }
    result.files.push_back(path);
  }
  return result;
}

}  // namespace tolmar::viewer
