#pragma once

#include <QString>

namespace tolmar::suite {
struct SuiteConfig;
}

namespace tolmar::archive {

// What the launch commands need to know about the installation. The viewer
// and the report writer are CONFIG.INI's "VIEWER" and "REPORTER"; the station
// text and the scanning, capture and statistics programs, which have no other
// source, are CONFIG.INI's "STATION" (default: this machine's host name),
// "SCANNER", "CAPTURE" and "STATISTICS" (default: none).
struct LaunchSettings {
  QString programFolder;  // with its trailing '/'
  QString viewer = QStringLiteral("Pictorium");
  QString reporter = QStringLiteral("Reporter");
  QString station;
  QString scanningProgram;
  QString captureProgram;
  QString statisticsProgram;
  QString windowTitle = QStringLiteral("Stowmark");  // our own window, for "place behind"

  static LaunchSettings Read(const QString& programFolder, const suite::SuiteConfig& config);
};

// The database password for the statistics program: the file "TmPacs.pwd" in
// the program folder holds it as plain text (at most 128 bytes, first line;
// the file should be readable by its owner only). A missing file means no
// password, which is what the embedded database wants.
QString ReadDatabasePassword(const QString& programFolder);

}  // namespace tolmar::archive
