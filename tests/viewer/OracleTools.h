#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include "MissingOracle.h"

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace tolmar::viewer::test {

// Outside programs the export tests read their results with (ffprobe,
// dcmdump, pdftotext, Debian's python3 with PIL). A missing oracle skips the
// test on a workstation and fails it on CI.
inline bool OracleMissing(const QString& program) {
  return QStandardPaths::findExecutable(program).isEmpty() &&
         !(program.startsWith(QLatin1Char('/')) && QFile::exists(program));
}

#define TOLMAR_REQUIRE_ORACLE(program)                                      \
  do {                                                                      \
    if (::tolmar::viewer::test::OracleMissing(program)) {                   \
      if (qEnvironmentVariableIsSet("CI"))                                  \
        FAIL() << "oracle missing: " << QString(program).toStdString();     \
      TOLMAR_ORACLE_MISSING() << "oracle missing: " << QString(program).toStdString(); \
    }                                                                       \
  } while (0)

struct ProgramRun {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

inline ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                             int timeoutMs = 60000) {
  QProcess process;
  process.start(program, arguments);
  ProgramRun run;
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished(5000);
    return run;
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

// Debian's interpreter, which has python3-pil.
inline const QString kPython = QStringLiteral("/usr/bin/python3");

// Runs a short PIL script on a file; its standard output, trimmed.
inline QString RunPil(const QString& script, const QString& file) {
  const ProgramRun run = RunProgram(kPython, {QStringLiteral("-c"), script, file});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  return QString::fromUtf8(run.out).trimmed();
}

}  // namespace tolmar::viewer::test
