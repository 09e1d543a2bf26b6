#pragma once

#include <QString>

namespace tolmar::relay {

// Installation values of the Relayhouse server, from CONFIG.INI in the program
// folder (section "Trelmnd4.0"); every key has a default that works when it is
// missing. TOLMAR_RELAY_CONFIG names another file to read instead (tests, and
// several servers on one machine).
struct RelaySettings {
  // Our own AE title when we call DICOM nodes, and the title C-MOVE sends to.
  QString aeTitle = QStringLiteral("TOLMARPACS");  // "AE TITLE"
  // Where our store service listens for the images a C-MOVE sends.
  int storePort = 11113;  // "STORE PORT"
  // Where retrieved images are kept: <folder>/<study UID>/<series UID>/<SOP UID>.dcm.
  QString imageFolder;  // "IMAGE FOLDER", default ${XDG_DATA_HOME:-~/.local/share}/tolmar/images
  // Limit for every step of an association: connecting, negotiating, each message.
  int timeoutSeconds = 30;  // "DICOM TIMEOUT"
  // The workstation commands belong to; commands run on the station that queued them.
  QString station;   // "RELAY STATION", default the host name
  int workers = 2;   // "RELAY WORKERS": commands run at the same time
  int keepDays = 7;  // "RELAY KEEP DAYS": finished commands are kept this long
  QString connect = QStringLiteral("ODBC;DSN=TolmarPacs");  // "RELAY DATABASE"

  // The local database archive: retrieved images are filed there.
  static constexpr int kLocalDevice = 1;

  static RelaySettings Read();
  static RelaySettings ReadFile(const QString& path);
};

}  // namespace tolmar::relay
