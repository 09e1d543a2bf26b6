/*
 * Helpers for starting suite programs and reading their command lines. They build the display form
 * of a command, start a program detached with the program folder as its working directory, tell
 * viewer start files by their name, and find or remove the "/Init" switch, matched without regard
 * to case.
 */
#include "suite/CommandLine.h"

#include <QProcess>
#include <algorithm>

namespace tolmar::suite {

QString FormatCommandLine(const QString& programFolder, const QString& fileName,
                          const QString& startFilePath) {
  // programFolder is joined to fileName with no separator in between, so it must already end in
  // one.
  return QStringLiteral("\"%1\" %2").arg(programFolder + fileName, startFilePath);
}

bool StartProgramDetached(const QString& programFolder, const QString& fileName,
                          const QStringList& arguments, qint64* pid) {
  // The started program runs with the program folder as its working directory.
  return QProcess::startDetached(programFolder + fileName, arguments, programFolder, pid);
}

bool IsViewerStartFilePath(const QString& path) {
  // The suite names its viewer start files "QV....tmp" (or "VoQV.tmp"); ".tmp" elsewhere
  // in a path (an image "a.tmp.dcm", a folder "x.tmpfiles") says nothing.
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QString name = slash < 0 ? path : path.mid(slash + 1);
  // The size check needs at least one character before ".tmp": "QV1.tmp" passes, while a bare
  // ".tmp" does not.
  return name.size() > 4 && name.endsWith(QStringLiteral(".tmp"), Qt::CaseInsensitive);
}

bool IsInitSwitch(const QString& argument) {
  return argument.compare(QStringLiteral("/Init"), Qt::CaseInsensitive) == 0;
}

bool HasInitSwitch(const QStringList& arguments) {
  return std::any_of(arguments.begin(), arguments.end(), IsInitSwitch);
}

QStringList WithoutInitSwitch(const QStringList& arguments) {
  QStringList kept;
  for (const QString& argument : arguments) {
    if (!IsInitSwitch(argument)) kept << argument;
  }
  return kept;
}

}  // namespace tolmar::suite
