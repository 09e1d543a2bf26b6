// tolmar scan [--full] PATH...: opens every file below the paths, as the viewer
// opens a study (header only, or whole and ready to display).
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "ToolCommand.h"
#include "dicom/DicomCodec.h"
#include "dicom/FileAccess.h"

namespace tolmar::tool {
namespace {

namespace fs = std::filesystem;

int RunScan(const std::vector<std::string>& args) {
  Arguments arguments(args);
  const bool full = arguments.TakeFlag("--full");
  const bool verbose = arguments.TakeFlag("--verbose");
  if (!arguments.UnknownOption().empty()) {
    return UsageError("scan", "unknown option " + arguments.UnknownOption());
  }
  if (arguments.Rest().empty()) return UsageError("scan", "no path given");

  size_t read = 0, failed = 0;
  auto scanFile = [&](const std::string& path, bool named) {
    DicomError error;
    auto ds = full ? ReadDicomImage(path, ReadMode::FullRead, &error)
                   : ReadDicomFile(path, ReadMode::HeaderOnly, &error);
    if (ds) {
      ++read;
    } else {
      ++failed;
      // A file that cannot be read at all, or one named on the command line, is reported
      // even without --verbose.
      if (verbose || named || error.what.rfind(kCannotOpenReason, 0) == 0) {
        PrintError(path, error.ToString());
      }
    }
  };

  int status = kExitOk;
  for (const auto& root : arguments.Rest()) {
    std::error_code ec;
    const auto type = fs::status(root, ec).type();
    if (type == fs::file_type::not_found || (ec && type == fs::file_type::none)) {
      PrintError(root, type == fs::file_type::not_found ? "no such file or folder" : ec.message());
      status = kExitFailure;
      continue;
    }
    if (type != fs::file_type::directory) {
      scanFile(root, true);  // a FIFO or a device given by name is refused by name
      continue;
    }
    std::vector<std::string> files;
    std::vector<UnreadablePath> unreadable;
    ListFilesBelow(root, files, unreadable);
    for (const auto& folder : unreadable) {
      PrintError(folder.path, "cannot read folder: " + folder.reason);
      ++failed;
    }
    for (const auto& file : files) scanFile(file, false);
  }
  std::printf("%s scan: %zu files read, %zu failed\n", full ? "full" : "header", read, failed);
  return failed > 0 ? kExitFailure : status;
}

const CommandRegistration kRegistration(
    {"scan", "scan [--full] [--verbose] PATH...",
     "open every file below the paths (header only, or whole with --full) and count them; "
     "files and folders that cannot be read count as failed",
     RunScan});

}  // namespace
}  // namespace tolmar::tool
