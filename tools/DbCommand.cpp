// tolmar db init | db studies | db schema
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "ToolCommand.h"
#include "database/DatabaseSchema.h"
#include "database/DbConnection.h"
#include "database/StudyColumns.h"
#include "reporter/format/DefaultFormats.h"
#include "reporter/templates/DemoDictionaries.h"

namespace tolmar::tool {
namespace {

// One line per study of a device, from the study list by column id: key, patient
// number, name, date, modality, series and images.
int ListStudies(Arguments& arguments) {
  std::string dsn = "TolmarPacs";
  std::string deviceText = "1";
  bool missing = false;
  arguments.TakeOption("--dsn", dsn, missing);
  if (missing) return UsageError("db", "--dsn needs a data source name");
  arguments.TakeOption("--device", deviceText, missing);
  if (missing) return UsageError("db", "--device needs a number");
  if (!arguments.UnknownOption().empty()) return UsageError("db", "unknown option " + arguments.UnknownOption());
  char* end = nullptr;
  const long device = std::strtol(deviceText.c_str(), &end, 10);
  if (*end != '\0' || device < 0 || device > 2147483647L) return UsageError("db", "--device must be a number");
  int argc = 1;
  char name[] = "tolmar";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  db::DbConnection connection;
  if (!connection.Open(QStringLiteral("ODBC;DSN=") + QString::fromStdString(dsn))) {
    PrintError(dsn, connection.LastError().toStdString());
    return kExitFailure;
  }
  std::vector<db::STUDY_RECORD> studies;
  if (!db::ReadStudyRecords(connection, QStringLiteral("F_DEV_ID=%1").arg(device), QStringLiteral("F_STU_DATE,F_STU_ID"),
                            studies)) {
    PrintError(dsn, connection.LastError().toStdString());
    return kExitFailure;
  }
  for (const auto& study : studies) {
    std::printf("%s\t%s\t%s\t%s\t%s\t%s\t%s\n", study.GetColumn(20).c_str(), study.GetColumn(3).c_str(),
                study.GetColumn(4).c_str(), study.GetColumn(24).c_str(), study.GetColumn(56).c_str(),
                study.GetColumn(131).c_str(), study.GetColumn(132).c_str());
  }
  return kExitOk;
}

// The advisory lock key of the schema set-up ("TOLM").
constexpr long long kSchemaLockKey = 0x544F4C4D;

int InitSchema(const std::vector<std::string>& args) {
  Arguments arguments(args);
  std::string dsn = "TolmarPacs";
  bool missing = false;
  arguments.TakeOption("--dsn", dsn, missing);
  if (missing) return UsageError("db", "--dsn needs a data source name");
  if (!arguments.UnknownOption().empty()) return UsageError("db", "unknown option " + arguments.UnknownOption());
  if (!arguments.Rest().empty()) return UsageError("db", "unexpected argument " + arguments.Rest().front());
  int argc = 1;
  char name[] = "tolmar";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  db::DbConnection connection;
  if (!connection.Open(QStringLiteral("ODBC;DSN=") + QString::fromStdString(dsn))) {
    PrintError(dsn, connection.LastError().toStdString());
    return kExitFailure;
  }
  // Workstations that share one server may all set it up at once: on a server the
  // whole set-up (tables, then the seeds filed only into empty tables) runs under one
  // advisory lock, so the second waits and then finds everything there. The lock goes
  // with the session, also when this process dies.
  const bool server = connection.Dialect().Engine() == db::SqlEngine::Postgres;
  QVariant locked;
  if (server && !connection.SelectValue(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kSchemaLockKey), {}, locked)) {
    PrintError(dsn, connection.LastError().toStdString());
    return kExitFailure;
  }
  if (!db::CreateSchema(connection)) {
    PrintError(dsn, connection.LastError().toStdString());
    return kExitFailure;
  }
  // A new installation can write reports at once: one format per modality.
  int formats = 0;
  QString formatError;
  if (!reporter::SeedDefaultFormats(connection, &formats, &formatError)) {
    PrintError(dsn, formatError.toStdString());
    return kExitFailure;
  }
  if (formats > 0) std::printf("%d report formats filed\n", formats);
  // A new installation's dictionaries: places, templates, phrases, term tables.
  reporter::DemoDictionaryCounts dictionaries;
  if (!reporter::SeedDemoDictionaries(connection, &dictionaries, &formatError)) {
    PrintError(dsn, formatError.toStdString());
    return kExitFailure;
  }
  if (dictionaries.templates + dictionaries.phrases + dictionaries.termTables > 0) {
    std::printf("%d examination places, %d report templates, %d phrases and %d term tables filed\n",
                dictionaries.places, dictionaries.templates, dictionaries.phrases, dictionaries.termTables);
  }
  if (server) connection.SelectValue(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kSchemaLockKey), {}, locked);
  std::printf("schema ready on %s (%s)\n", dsn.c_str(), connection.GetDatabaseName().toUtf8().constData());
  return kExitOk;
}

int PrintSchema(const std::vector<std::string>& args) {
  Arguments arguments(args);
  std::string engine = "sqlite";
  bool missing = false;
  arguments.TakeOption("--engine", engine, missing);
  if (missing) return UsageError("db", "--engine needs sqlite or postgresql");
  if (!arguments.UnknownOption().empty()) return UsageError("db", "unknown option " + arguments.UnknownOption());
  if (engine != "sqlite" && engine != "postgresql") return UsageError("db", "--engine must be sqlite or postgresql");
  const db::SqlDialect dialect(engine == "sqlite" ? db::SqlEngine::Sqlite : db::SqlEngine::Postgres);
  for (const QString& statement : db::SchemaStatements(dialect)) {
    std::printf("%s;\n", statement.toUtf8().constData());
  }
  return kExitOk;
}

const CommandRegistration kRegistration(
    {"db", "create the schema on a data source, list a device's studies, or print the schema",
     {{"init", "db init [--dsn NAME]",
       "create the suite's tables and views on the data source and file a new installation's "
       "report formats and dictionaries (running it again changes nothing)",
       InitSchema},
      {"studies", "db studies [--device N] [--dsn NAME]", "list the studies of a device, one line each",
       RunWithArguments<ListStudies>},
      {"schema", "db schema [--engine sqlite|postgresql]",
       "print the statements that create the schema on that engine", PrintSchema}}});

}  // namespace
}  // namespace tolmar::tool
