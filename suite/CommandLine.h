#pragma once

#include <QString>
#include <QStringList>

namespace tolmar::suite {

// "\"<program folder><file name>\" <start file>": the display form of a
// started program's command line (logs and messages).
QString FormatCommandLine(const QString& programFolder, const QString& fileName,
                          const QString& startFilePath);

// Starts programFolder + fileName detached with the start file as its one
// argument (a path with blanks stays one argument). Does not wait.
bool StartProgramDetached(const QString& programFolder, const QString& fileName,
                          const QStringList& arguments, qint64* pid = nullptr);

// The name rule of the viewer start files the suite writes: a file name ending in
// ".tmp" (any case). The viewer also knows a start file by its content (viewer/CPictoriumDoc.h).
bool IsViewerStartFilePath(const QString& path);

// "/Init" in any case ("/init", "/INIT", ...) as one whole argument. Paths on
// this system start with a slash, so a folder named "Init" or "initial" in a
// path is no switch.
bool IsInitSwitch(const QString& argument);
// True when any argument is the "/Init" switch (the hospital name is not read).
bool HasInitSwitch(const QStringList& arguments);
// The arguments in order without the "/Init" switches: what is left to open.
QStringList WithoutInitSwitch(const QStringList& arguments);

}  // namespace tolmar::suite
