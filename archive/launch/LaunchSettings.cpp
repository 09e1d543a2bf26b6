/*
 * Gathers what the launch commands need from the installation. The viewer and report writer come
 * from the already-read suite configuration. The station and the three program names are read from
 * the configuration file in the program folder. The database password is read from its own file
 * there.
 */
#include "archive/launch/LaunchSettings.h"

#include <QFile>
#include <QSysInfo>

#include "suite/PrivateProfile.h"
#include "suite/SuiteConfig.h"

namespace tolmar::archive {

LaunchSettings LaunchSettings::Read(const QString& programFolder,
                                    const suite::SuiteConfig& config) {
  LaunchSettings settings;
  settings.programFolder = programFolder;
  settings.viewer = config.viewer;
  settings.reporter = config.reporter;
  const auto ini = suite::PrivateProfile::Load(programFolder + suite::SuiteConfig::kFileName);
  const QString section = suite::SuiteConfig::kSection;
  // Without a STATION entry, the station text falls back to this machine's host name. The program
  // entries fall back to empty.
  settings.station = ini.GetString(section, QStringLiteral("STATION"), QSysInfo::machineHostName());
  settings.scanningProgram = ini.GetString(section, QStringLiteral("SCANNER"), {});
  settings.captureProgram = ini.GetString(section, QStringLiteral("CAPTURE"), {});
  settings.statisticsProgram = ini.GetString(section, QStringLiteral("STATISTICS"), {});
  return settings;
}

QString ReadDatabasePassword(const QString& programFolder) {
  constexpr qint64 kMaxBytes = 128;
  QFile file(programFolder + QStringLiteral("TmPacs.pwd"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  // At most 128 bytes are read, so a longer file is cut off there. Only the text before the first
  // newline is used, trimmed of spaces and a carriage return.
  const QByteArray bytes = file.read(kMaxBytes);
  const qsizetype end = bytes.indexOf('\n');
  return QString::fromUtf8(end >= 0 ? bytes.left(end) : bytes).trimmed();
}

}  // namespace tolmar::archive
