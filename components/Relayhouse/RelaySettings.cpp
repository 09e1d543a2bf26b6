/*
 * Builds the server's RelaySettings from an INI-style file, starting from the struct's defaults
 * and replacing a field only when its key holds a usable value. Read chooses the file and ReadFile
 * reads each key from the suite's section, so a missing file or key leaves every default in place.
 */
#include "RelaySettings.h"

#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>

#include "suite/PrivateProfile.h"
#include "suite/ProgramFolder.h"
#include "suite/SuiteConfig.h"

namespace tolmar::relay {
namespace {

// The key's text, trimmed, must be a whole number within [low, high]; anything else keeps
// fallback. For "STORE PORT", "70000", "abc" or a missing key all keep 11113.
int ReadNumber(const suite::PrivateProfile& ini, const char* key, int fallback, int low, int high) {
  bool ok = false;
  const int value = ini.GetString(suite::SuiteConfig::kSection, QString::fromLatin1(key), QString())
                        .trimmed()
                        .toInt(&ok);
  return ok && value >= low && value <= high ? value : fallback;
}

// Uses XDG_DATA_HOME when it is set and not empty, else ~/.local/share, then appends
// /tolmar/images.
QString DefaultImageFolder() {
  QString data = qEnvironmentVariable("XDG_DATA_HOME");
  if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share");
  return data + QStringLiteral("/tolmar/images");
}

}  // namespace

RelaySettings RelaySettings::Read() {
  // A non-empty TOLMAR_RELAY_CONFIG replaces the file in the program folder entirely; the two are
  // not merged.
  const QString other = qEnvironmentVariable("TOLMAR_RELAY_CONFIG");
  return ReadFile(other.isEmpty() ? suite::ProgramFolder() + suite::SuiteConfig::kFileName : other);
}

RelaySettings RelaySettings::ReadFile(const QString& path) {
  const suite::PrivateProfile ini = suite::PrivateProfile::Load(path);
  const QString& section = suite::SuiteConfig::kSection;
  RelaySettings settings;
  const QString ae = ini.GetString(section, QStringLiteral("AE TITLE"), QString()).trimmed();
  // An AE title is at most 16 characters of printable ASCII without backslash.
  if (!ae.isEmpty() && ae.size() <= 16 && !ae.contains(u'\\')) settings.aeTitle = ae;
  settings.storePort = ReadNumber(ini, "STORE PORT", settings.storePort, 1, 65535);
  settings.imageFolder =
      ini.GetString(section, QStringLiteral("IMAGE FOLDER"), QString()).trimmed();
  if (settings.imageFolder.isEmpty()) settings.imageFolder = DefaultImageFolder();
  settings.timeoutSeconds = ReadNumber(ini, "DICOM TIMEOUT", settings.timeoutSeconds, 1, 3600);
  settings.station = ini.GetString(section, QStringLiteral("RELAY STATION"), QString()).trimmed();
  // Falls back to the host name and then to "localhost", so station is never empty; RelayQueue
  // scopes every claim and recovery by it.
  if (settings.station.isEmpty()) settings.station = QSysInfo::machineHostName();
  if (settings.station.isEmpty()) settings.station = QStringLiteral("localhost");
  settings.workers = ReadNumber(ini, "RELAY WORKERS", settings.workers, 1, 16);
  settings.keepDays = ReadNumber(ini, "RELAY KEEP DAYS", settings.keepDays, 1, 3650);
  const QString connect =
      ini.GetString(section, QStringLiteral("RELAY DATABASE"), QString()).trimmed();
  // An empty key keeps the default connection text.
  if (!connect.isEmpty()) settings.connect = connect;
  return settings;
}

}  // namespace tolmar::relay
