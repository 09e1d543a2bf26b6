// tolmar export IN... --format bmp|jpeg|avi|dicom|dump OUTDIR [--window WIDTH,CENTRE]
// Exports images through the viewer's own export (dialog 233) and prints the
// files written.
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "ToolCommand.h"
#include "image/GreyImage.h"
#include "image/ImageFactory.h"
#include "viewer/ImageLoader.h"
#include "viewer/export/ImageExport.h"

namespace tolmar::tool {
namespace {

constexpr const char* kUsage =
    "export IN... --format bmp|jpeg|avi|dicom|dump OUTDIR [--window WIDTH,CENTRE]";

// Resolves the running executable through the Linux /proc/self/exe link and returns its folder
// with a trailing slash. If the link cannot be read, it falls back to "./", the current folder.
// The SOP class categories are read from this folder.
std::string ProgramFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  return exe.parent_path().string() + "/";
}

// Matches the text exactly and case-sensitively against the five names, so "JPEG" or "dcm" fail.
// "dicom" selects DicomPart10. When nothing matches, it returns false and leaves format untouched.
bool ParseFormat(const std::string& text, viewer::ExportFormat& format) {
  struct Name {
    const char* text;
    viewer::ExportFormat format;
  };
  static constexpr Name kNames[] = {{"bmp", viewer::ExportFormat::Bmp},
                                    {"jpeg", viewer::ExportFormat::Jpeg},
                                    {"avi", viewer::ExportFormat::Avi},
                                    {"dicom", viewer::ExportFormat::DicomPart10},
                                    {"dump", viewer::ExportFormat::Dump}};
  for (const Name& name : kNames) {
    if (text == name.text) {
      format = name.format;
      return true;
    }
  }
  return false;
}

// Splits at the first comma, and strtod must consume each half completely. "400,40" gives width
// 400 and centre 40. "400,40,1" fails because the second half "40,1" leaves ",1" unread. ",40"
// fails because the first half is empty. On failure, width and centre may already have been
// overwritten.
bool ParseWindow(const std::string& text, double& width, double& centre) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) return false;
  const std::string first = text.substr(0, comma), second = text.substr(comma + 1);
  char* end = nullptr;
  width = std::strtod(first.c_str(), &end);
  // The empty check is needed because strtod on "" leaves end at the terminating '\0', which would
  // otherwise pass. A zero width is refused.
  if (first.empty() || *end != '\0' || width == 0) return false;
  centre = std::strtod(second.c_str(), &end);
  return !second.empty() && *end == '\0';
}

// Answers the export's questions on the terminal: every failure is reported
// and the rest are still written.
class TerminalPrompts : public viewer::ExportPrompts {
 public:
  // Each written file is printed as its own line on standard output, which builds the command's
  // list of written files.
  void Written(const QString& path) override { std::printf("%s\n", qPrintable(path)); }
  // Returning true lets the export go on with the remaining images after every failure. The error
  // is reported under the failing image's path.
  bool ContinueAfterFailure(const DicomImage& image, const QString& reason) override {
    PrintError(image.Path(), reason.toStdString());
    return true;
  }
};

struct Input {
  std::string path;
  std::unique_ptr<DicomImage> image;
};

// Parses and checks all options before touching the file system. It then creates the output
// folder, expands the inputs into a file list and loads each file. Each image is exported at once,
// or after all files when the format is AVI. The exit status turns to failure on any bad input,
// load failure or failed export, but processing continues.
int RunExport(const std::vector<std::string>& args) {
  Arguments arguments(args);
  std::string formatText, windowText;
  bool missing = false;
  // --format is mandatory. "missing" tells a flag given without a value apart from a flag that is
  // absent.
  if (!arguments.TakeOption("--format", formatText, missing))
    return UsageError("export", missing ? "--format needs a format" : "--format is required");
  const bool hasWindow = arguments.TakeOption("--window", windowText, missing);
  // This check reads "missing" as set by the --window call just above.
  if (missing) return UsageError("export", "--window needs WIDTH,CENTRE");
  if (!arguments.UnknownOption().empty())
    return UsageError("export", "unknown option " + arguments.UnknownOption());
  viewer::ExportFormat format;
  if (!ParseFormat(formatText, format))
    return UsageError("export",
                      "unknown format '" + formatText + "' (bmp, jpeg, avi, dicom, dump)");
  double width = 0, centre = 0;
  if (hasWindow && !ParseWindow(windowText, width, centre))
    return UsageError("export", "--window must be WIDTH,CENTRE with a non-zero width");
  const auto& rest = arguments.Rest();
  // The last remaining argument is the output folder, so at least one input must come before it.
  if (rest.size() < 2) return UsageError("export", "need input files and an output folder");

  const QString outFolder = QString::fromStdString(rest.back());
  // QDir::mkpath creates any missing parent folders and also succeeds when the folder already
  // exists.
  if (!QDir().mkpath(outFolder)) {
    PrintError(rest.back(), "the output folder cannot be made");
    return kExitFailure;
  }
  int status = kExitOk;
  std::vector<std::string> files;
  // "i + 1 < size" stops before the last argument, the output folder. A folder contributes only
  // its direct files, sorted by name, without recursion. A missing input marks failure but does
  // not stop the others.
  for (size_t i = 0; i + 1 < rest.size(); ++i) {
    const QFileInfo info(QString::fromStdString(rest[i]));
    if (info.isDir()) {
      for (const auto& file : QDir(info.absoluteFilePath()).entryInfoList(QDir::Files, QDir::Name))
        files.push_back(QFile::encodeName(file.absoluteFilePath()).toStdString());
    } else if (info.isFile()) {
      files.push_back(rest[i]);
    } else {
      PrintError(rest[i], "no such file or folder");
      status = kExitFailure;
    }
  }

  const auto categories = SopClassCategories::FromProgramFolder(ProgramFolder());
  viewer::ExportOptions options;
  options.format = format;
  options.folder = outFolder;
  // Files exported from the command line are for other systems.
  options.standardForm = format == viewer::ExportFormat::DicomPart10;
  TerminalPrompts prompts;
  // Captures status by reference, so a failed export summary turns the whole command's status to
  // failure. An empty list is skipped rather than passed to RunExport.
  auto exportImages = [&](const std::vector<DicomImage*>& images) {
    if (images.empty()) return;
    const viewer::ExportSummary summary = viewer::RunExport(images, options, prompts);
    if (summary.failed > 0) status = kExitFailure;
  };
  // Clips are made of runs of images, so a clip export loads every input
  // first; the other formats write each image as soon as it is loaded.
  const bool clip = format == viewer::ExportFormat::Avi;
  // Owns every loaded image until the clip export, so the raw pointers handed to RunExport stay
  // valid.
  std::vector<std::unique_ptr<DicomImage>> held;
  for (const std::string& path : files) {
    viewer::LoadedFile loaded = viewer::LoadImageFile(path, categories, ImageSettings{});
    if (!loaded.image) {
      // A presentation state gets a fixed message. Every other load failure prints the loader's
      // own reason.
      PrintError(path, loaded.outcome == viewer::LoadOutcome::PresentationState
                           ? "a presentation state is not an image"
                           : loaded.reason);
      status = kExitFailure;
      continue;
    }
    if (hasWindow) {
      // The window applies only to grey images. Colour images are exported with their own display.
      if (auto* grey = dynamic_cast<GreyImage*>(loaded.image.get())) grey->SetWindow(width, centre);
    }
    if (clip) {
      held.push_back(std::move(loaded.image));
    } else {
      // This is a one-pointer list. The image is destroyed at the end of the iteration, after its
      // export has finished.
      exportImages({loaded.image.get()});
    }
  }
  if (clip) {
    std::vector<DicomImage*> images;
    for (auto& image : held) images.push_back(image.get());
    exportImages(images);
  }
  // Flushes the printed paths before returning the status.
  std::fflush(stdout);
  return status;
}

const CommandRegistration kRegistration({"export", kUsage,
                                         "export images as the viewer's export dialog does and "
                                         "print the files written",
                                         RunExport});

}  // namespace
}  // namespace tolmar::tool
