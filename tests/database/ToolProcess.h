#pragma once
// Runs the `tolmar` tool of the build as a process, as a user or script would.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tolmar::db::test {

inline const QString kTolmar = QStringLiteral(TOLMAR_PROGRAM_DIR "/tolmar");

struct ToolRun {
  int exitCode = -1;  // -1 when the process did not finish within two minutes
  QString out;
  QString err;
};

inline ToolRun RunProcess(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  ToolRun run;
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished(5000);
    return run;
  }
  run.exitCode = process.exitCode();
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

inline ToolRun RunTool(const QStringList& args) { return RunProcess(kTolmar, args); }

}  // namespace tolmar::db::test
