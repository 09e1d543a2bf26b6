// tolmar start-file viewer OUT FILE...: writes a viewer start file naming the
// files (folders are expanded to their plain files, sorted by name) with an
// empty study block, ready for `Pictorium OUT`.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstdio>

#include "OutputFile.h"
#include "ToolCommand.h"
#include "suite/Gb18030.h"
#include "suite/ItemText.h"
#include "suite/RecordBlocks.h"
#include "suite/ViewerStartFile.h"

namespace tolmar::tool {
namespace {

// Items travel without escaping: a path holding the separator ";~;" (or ending in a part
// of it) would come back split or cut, so the viewer would open other files.
bool StartFileCarries(const QString& path) {
  const QStringList twice{path, path};
  return suite::SplitItems(suite::FromGb18030(suite::ToGb18030(suite::JoinItems(twice)))) == twice;
}

int RunStartFile(const std::vector<std::string>& args) {
  Arguments arguments(args);
  if (!arguments.UnknownOption().empty()) {
    return UsageError("start-file", "unknown option " + arguments.UnknownOption());
  }
  const auto& rest = arguments.Rest();
  if (rest.size() < 3 || rest[0] != "viewer")
    return UsageError("start-file", "need: viewer OUT FILE...");
  QStringList entries;
  for (size_t i = 2; i < rest.size(); ++i) {
    const QFileInfo info(QString::fromStdString(rest[i]));
    if (info.isDir()) {
      for (const auto& file :
           QDir(info.absoluteFilePath()).entryInfoList(QDir::Files, QDir::Name)) {
        entries << file.absoluteFilePath();
      }
    } else if (info.isFile()) {
      entries << info.absoluteFilePath();
    } else {
      PrintError(rest[i], "no such file or folder");
      return kExitFailure;
    }
  }
  for (const auto& entry : entries) {
    if (!StartFileCarries(entry)) {
      PrintError(QFile::encodeName(entry).toStdString(),
                 "cannot be listed in a start file: the name holds the item separator \";~;\"");
      return kExitFailure;
    }
  }
  if (entries.isEmpty()) {
    PrintError(rest[1], "no files to list");
    return kExitFailure;
  }
  suite::ViewerStartFile startFile;
  startFile.entryList = suite::ToGb18030(suite::JoinItems(entries)).toStdString();
  startFile.studyBlock.assign(suite::kStudyRecordSize, 0);
  std::vector<std::uint8_t> bytes;
  if (startFile.Encode(bytes) != suite::StartFileError::None) {
    PrintError(rest[1], "cannot encode the start file");
    return kExitFailure;
  }
  if (!WriteOutputFile(rest[1], bytes)) return kExitFailure;
  std::printf("%lld files\n", static_cast<long long>(entries.size()));
  return kExitOk;
}

const CommandRegistration kRegistration({"start-file", "start-file viewer OUT FILE|FOLDER...",
                                         "write a viewer start file listing the images",
                                         RunStartFile});

}  // namespace
}  // namespace tolmar::tool
