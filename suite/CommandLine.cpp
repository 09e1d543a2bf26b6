#include "suite/CommandLine.h"

#include <QProcess>

namespace tolmar::suite {

QString FormatCommandLine(const QString& programFolder, const QString& fileName,
                          const QString& startFilePath) {
  return QStringLiteral("\"%1\" %2").arg(programFolder + fileName, startFilePath);
}

bool StartProgramDetached(const QString& programFolder, const QString& fileName,
                          const QStringList& arguments, qint64* pid) {
  return QProcess::startDetached(programFolder + fileName, arguments, programFolder, pid);
}

bool IsViewerStartFilePath(const QString& path) {
  // The suite names its viewer start files "QV....tmp" (or "VoQV.tmp"); ".tmp" elsewhere
  // in a path (an image "a.tmp.dcm", a folder "x.tmpfiles") says nothing.
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QString name = slash < 0 ? path : path.mid(slash + 1);
  return name.size() > 4 && name.endsWith(QStringLiteral(".tmp"), Qt::CaseInsensitive);
}

bool HasInitSwitch(const QStringList& arguments) {
  return arguments.join(QLatin1Char(' ')).contains(QStringLiteral("/Init"));
}

}  // namespace tolmar::suite
