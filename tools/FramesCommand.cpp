// tolmar frames IN OUTDIR: the frames of a multi-frame file as single-frame
// images, written as the viewer's frame split (32941) writes them.
#include <chrono>
#include <filesystem>
#include <iostream>

#include "ToolCommand.h"
#include "image/ImageFactory.h"
#include "viewer/ImageLoader.h"
#include "viewer/cine/FrameSplit.h"

namespace tolmar::tool {
namespace {

// Returns the executable's folder from /proc/self/exe with a trailing slash, or "./" if the link
// cannot be read.
std::string ProgramFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("./") : exe.parent_path().string() + "/";
}

// Loads IN and waits for its frames. It checks that IN has at least two frames and that OUTDIR
// exists or can be made. It then splits the frames into single-frame files, reporting split
// failures, an incomplete frame read or an empty result as failure.
int RunFrames(const std::vector<std::string>& args) {
  Arguments arguments(args);
  if (!arguments.UnknownOption().empty())
    return UsageError("frames", "unknown option " + arguments.UnknownOption());
  if (arguments.Rest().size() != 2) return UsageError("frames", "need IN and OUTDIR");
  const std::string& input = arguments.Rest()[0];
  const std::string& folder = arguments.Rest()[1];

  viewer::LoadedFile loaded = viewer::LoadImageFile(
      input, SopClassCategories::FromProgramFolder(ProgramFolder()), ImageSettings{});
  if (!loaded.image) {
    PrintError(input, loaded.reason.empty() ? "not an image" : loaded.reason);
    return kExitFailure;
  }
  DicomImage& image = *loaded.image;
  // Waits at most ten minutes. The result tells whether every frame was read, which is checked
  // after the split.
  const FrameReading reading = image.WaitForFrames(std::chrono::minutes(10));
  const int frames = image.FrameCount();
  // Takes the larger of the frames read and the declared count. For example, a file declaring 40
  // frames with only 1 read still goes on to the split and is then reported as "only 1 of 40".
  if (std::max(frames, image.NumberOfFrames()) < 2) {
    PrintError(input, "not a multi-frame image");
    return kExitFailure;
  }
  std::error_code ec;
  // The error code is ignored. The is_directory test decides, so an existing folder passes and an
  // existing plain file fails.
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder)) {
    PrintError(folder, "not a folder and cannot be made");
    return kExitFailure;
  }
  viewer::FolderSink sink(folder, "FRAME");
  // Splits frames 1 through "frames" (the number actually read) into files named with the prefix
  // FRAME.
  const viewer::FrameSplitResult split = viewer::SplitFrames(image, 1, frames, sink);
  for (const std::string& failure : split.failures) PrintError(input, failure);
  bool failed = !split.failures.empty();
  if (reading != FrameReading::Complete) {
    PrintError(input, "only " + std::to_string(frames) + " of " +
                          std::to_string(image.NumberOfFrames()) + " frames could be read");
    failed = true;
  }
  if (split.files.empty() && frames > 0) {
    PrintError(input, "the file cannot be read again as the frames' template");
    failed = true;
  }
  // The summary is printed even when failures were reported.
  std::cout << "frames: " << split.files.size() << " files written to " << folder << " (series "
            << split.seriesNumber << ")\n";
  return failed ? kExitFailure : kExitOk;
}

const CommandRegistration kRegistration(
    {"frames", "frames IN OUTDIR",
     "write every frame of a multi-frame file as a single-frame image FRAME0001.dcm, ... in "
     "OUTDIR, as the viewer's frame split does",
     RunFrames});

}  // namespace
}  // namespace tolmar::tool
