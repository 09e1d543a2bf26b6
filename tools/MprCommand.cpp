// tolmar mpr FOLDER OUT.png --plane coronal|sagittal [--at N] [--window WIDTH,CENTRE]:
// a plane of the series in FOLDER, built and rendered as the viewer's
// reconstruction builds and shows it.
#include <QImage>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <numbers>

#include "OutputImage.h"
#include "ToolCommand.h"
#include "image/GreyImage.h"
#include "image/ImageFactory.h"
#include "suite/ProfileStore.h"
#include "viewer/ImageLoader.h"
#include "viewer/mpr/PlaneBuilder.h"
#include "viewer/mpr/SliceStack.h"

namespace tolmar::tool {
namespace {

// Returns the executable's folder from /proc/self/exe with a trailing slash, or "./" when the link
// cannot be read.
std::string ProgramFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("./") : exe.parent_path().string() + "/";
}

// Accepts only a whole base-10 number with nothing after it. "12" passes, while "12a" and "" fail.
bool ParseWhole(const std::string& text, long& value) {
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && end && *end == '\0';
}

// Accepts only a number that strtod reads completely. Empty text fails even though strtod returns
// 0 for it.
bool ParseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == '\0';
}

// Turns a failed stack check into the reason printed after "cannot be reconstructed: ". Ok maps to
// an empty text.
const char* CheckReason(viewer::StackCheck check) {
  switch (check) {
    case viewer::StackCheck::TooFew:
      return "fewer than two images";
    case viewer::StackCheck::NotSingleImages:
      return "an image is not a single slice";
    case viewer::StackCheck::Mixed:
      return "the images differ in series, spacing, thickness, size or pixel kind";
    case viewer::StackCheck::Repeated:
      return "two images share an image number or a slice location";
    case viewer::StackCheck::Ok:
      break;
  }
  return "";
}

// Parses the options and loads every file of FOLDER. It checks and sorts the slices and picks the
// cutting line for the chosen row or column. It then gathers, builds, optionally windows and
// renders the plane, and writes it as a PNG.
int RunMpr(const std::vector<std::string>& args) {
  Arguments arguments(args);
  std::string planeText, atText, windowText;
  bool missing = false;
  const bool hasPlane = arguments.TakeOption("--plane", planeText, missing);
  if (missing) return UsageError("mpr", "--plane needs coronal or sagittal");
  const bool hasAt = arguments.TakeOption("--at", atText, missing);
  if (missing) return UsageError("mpr", "--at needs a row or column number");
  const bool hasWindow = arguments.TakeOption("--window", windowText, missing);
  if (missing) return UsageError("mpr", "--window needs WIDTH,CENTRE");
  if (!arguments.UnknownOption().empty())
    return UsageError("mpr", "unknown option " + arguments.UnknownOption());
  if (arguments.Rest().size() != 2) return UsageError("mpr", "need FOLDER and OUT.png");
  // --plane is an option in form but required in practice.
  if (!hasPlane || (planeText != "coronal" && planeText != "sagittal"))
    return UsageError("mpr", "--plane must be coronal or sagittal");
  const bool coronal = planeText == "coronal";
  // -1 marks that --at was not given, and it is replaced by the middle further down.
  long at = -1;
  if (hasAt && (!ParseWhole(atText, at) || at < 0))
    return UsageError("mpr", "--at must be a row or column number from 0");
  double width = 0, centre = 0;
  if (hasWindow) {
    const auto comma = windowText.find(',');
    // Splits at the first comma. "400,40" gives width 400 and centre 40, and a zero width is
    // refused.
    if (comma == std::string::npos || !ParseNumber(windowText.substr(0, comma), width) ||
        !ParseNumber(windowText.substr(comma + 1), centre) || width == 0)
      return UsageError("mpr", "--window must be WIDTH,CENTRE with a non-zero width");
  }
  const std::string folder = arguments.Rest()[0];
  const std::string output = arguments.Rest()[1];
  // The extension is compared in lower case, so "OUT.PNG" is accepted too.
  std::string extension = std::filesystem::path(output).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension != ".png") return UsageError("mpr", "OUT must end in .png");
  if (!std::filesystem::is_directory(folder)) {
    PrintError(folder, "not a folder");
    return kExitFailure;
  }

  // Every image of the folder, read as the viewer reads it.
  std::vector<std::filesystem::path> files;
  // Reads only the direct regular files, without recursion. Sorting by path makes the loading
  // order independent of the directory's listing order.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  const auto categories = SopClassCategories::FromProgramFolder(ProgramFolder());
  std::vector<std::unique_ptr<viewer::DisplayCell>> cells;
  for (const auto& file : files) {
    viewer::LoadedFile loaded = viewer::LoadImageFile(file.string(), categories, ImageSettings{});
    // Files that do not load as images are skipped silently. The stack check below decides whether
    // enough remain.
    if (!loaded.image) continue;
    // Each image's frames are fully read before it joins the stack.
    loaded.image->WaitForFrames();
    cells.push_back(std::make_unique<viewer::DisplayCell>(std::move(loaded.image)));
  }
  const viewer::StackCheck check = viewer::CheckStack(cells);
  if (check != viewer::StackCheck::Ok) {
    PrintError(folder, std::string("cannot be reconstructed: ") + CheckReason(check));
    return kExitFailure;
  }
  // Slices are ordered by slice location. The DisplayCells keep owning the images that the slice
  // pointers refer to.
  viewer::SortBySliceLocation(cells);
  std::vector<const DicomImage*> slices;
  for (const auto& cell : cells) slices.push_back(&cell->Image(0));
  // After sorting, the first slice supplies the size and the reference for the plane.
  const DicomImage& reference = *slices.front();

  // The viewer's first line is horizontal (coronal), its second vertical
  // (sagittal) and its second plane mirrored.
  const long limit = coronal ? reference.Rows() : reference.Columns();
  // The default is the middle. For example, 512 rows give row 256 and 511 columns give column 255.
  if (at < 0) at = limit / 2;
  // Valid values run from 0 to limit - 1.
  if (at >= limit) {
    PrintError(folder, std::string(coronal ? "row " : "column ") + std::to_string(at) +
                           " is outside the slices (0 to " + std::to_string(limit - 1) + ")");
    return kExitFailure;
  }
  // The line passes through the chosen row at the middle column (coronal) or the chosen column at
  // the middle row (sagittal). Angle 0 makes it horizontal and pi/2 vertical. CuttingSegment
  // limits it to the slice size.
  const QPointF crossing = coronal ? QPointF(reference.Columns() / 2, static_cast<double>(at))
                                   : QPointF(static_cast<double>(at), reference.Rows() / 2);
  const double angle = coronal ? 0 : std::numbers::pi / 2;
  const viewer::LineSegment segment =
      viewer::CuttingSegment(crossing, angle, reference.Columns(), reference.Rows());
  // Reads QuickMPR from the Pictorium profile's Settings section. When the value is absent, it
  // counts as 1, the quick mode.
  const bool quick =
      suite::ProfileStore(QStringLiteral("Pictorium"))
          .GetProfileInt(QStringLiteral("Settings"), QStringLiteral("QuickMPR"), 1) != 0;
  viewer::PlaneSamples samples;
  if (!viewer::GatherPlane(reference, slices, segment, quick, samples)) {
    PrintError(folder, "the slices cannot be reconstructed (colour, or not 8 or 16 bits)");
    return kExitFailure;
  }
  // The third argument mirrors the sagittal plane only, as the comment above says the viewer does.
  auto plane = viewer::MakePlaneImage(reference, std::move(samples), !coronal);
  if (!plane) {
    PrintError(folder, "the plane cannot be made into an image");
    return kExitFailure;
  }
  if (hasWindow) {
    if (auto* grey = dynamic_cast<GreyImage*>(plane.get())) grey->SetWindow(width, centre);
  }
  auto bitmap = plane->CreateBitmap(-1, -1);
  if (!bitmap || !plane->RenderToDib(*bitmap, nullptr)) {
    PrintError(output, "the plane cannot be rendered");
    return kExitFailure;
  }
  // WriteOutputImage prints its own error, so this only returns failure.
  if (!WriteOutputImage(bitmap->ToQImage(), output, "PNG")) return kExitFailure;
  std::cout << "mpr: " << planeText << " plane at " << (coronal ? "row " : "column ") << at
            << " of " << slices.size() << " slices, " << plane->Columns() << " x " << plane->Rows()
            << " pixels, written to " << output << '\n';
  return kExitOk;
}

const CommandRegistration kRegistration(
    {"mpr", "mpr FOLDER OUT.png --plane coronal|sagittal [--at N] [--window WIDTH,CENTRE]",
     "write the coronal or sagittal plane of the series in FOLDER, at row or column N (default "
     "the middle), as the viewer's reconstruction builds and shows it",
     RunMpr});

}  // namespace
}  // namespace tolmar::tool
