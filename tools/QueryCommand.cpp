// tolmar query [--dsn NAME] [--device N] [--name TEXT] [--number TEXT] [--study-number TEXT]
//              [--sex M|F|O] [--modality LIST] [--days N | --from YYYY.MM.DD --to YYYY.MM.DD]
//              [--conditions]
// Builds the condition the archive manager's query bar builds from the same inputs and
// lists the device's matching studies as `tolmar db studies` does, or prints the
// condition's SQL form and device form.
#include <QCoreApplication>
#include <QDate>
#include <cstdio>
#include <cstdlib>

#include "ToolCommand.h"
#include "archive/browser/ArchiveReader.h"
#include "archive/browser/BulkQuery.h"
#include "archive/conditions/ConditionBuilder.h"
#include "database/DbConnection.h"
#include "database/StudyRecord.h"

namespace tolmar::tool {
namespace {

const char* const kCommand = "query";

// Requires the exact yyyy.MM.dd form. A day that does not exist, such as month 13, gives an
// invalid QDate and fails.
bool ParseDay(const std::string& text, QDate& day) {
  day = QDate::fromString(QString::fromStdString(text), QStringLiteral("yyyy.MM.dd"));
  return day.isValid();
}

// Parses the options into a QueryBarInput and opens the data source. It finds the requested device
// and builds the query-bar condition for that device's information mode. It then prints either the
// condition or the matching studies as tab-separated lines ordered by date and study id.
int RunQuery(const std::vector<std::string>& args) {
  Arguments arguments(args);
  std::string dsn = "TolmarPacs", deviceText = "1", name, number, studyNumber, sex, modality, days,
              from, to;
  bool missing = false;
  struct Option {
    const char* name;
    std::string* value;
  };
  // The order of this table matters: given[] is read by position, with 5 for --sex, 7 for --days,
  // 8 for --from and 9 for --to.
  const Option options[] = {{"--dsn", &dsn},
                            {"--device", &deviceText},
                            {"--name", &name},
                            {"--number", &number},
                            {"--study-number", &studyNumber},
                            {"--sex", &sex},
                            {"--modality", &modality},
                            {"--days", &days},
                            {"--from", &from},
                            {"--to", &to}};
  bool given[std::size(options)] = {};
  for (size_t i = 0; i < std::size(options); ++i) {
    given[i] = arguments.TakeOption(options[i].name, *options[i].value, missing);
    // The first option given without a value stops parsing with a usage error.
    if (missing) return UsageError(kCommand, std::string(options[i].name) + " needs a value");
  }
  const bool conditionsOnly = arguments.TakeFlag("--conditions");
  if (!arguments.UnknownOption().empty())
    return UsageError(kCommand, "unknown option " + arguments.UnknownOption());
  if (!arguments.Rest().empty())
    return UsageError(kCommand, "unexpected argument " + arguments.Rest().front());

  char* end = nullptr;
  const long device = std::strtol(deviceText.c_str(), &end, 10);
  // Unlike import, device 0 is accepted here. Any device that is not found is reported further
  // down.
  if (deviceText.empty() || *end != '\0' || device < 0 || device > 2147483647L) {
    return UsageError(kCommand, "--device must be a number");
  }
  archive::QueryBarInput input;
  input.name = QString::fromStdString(name);
  input.patientNumber = QString::fromStdString(number);
  input.studyNumber = QString::fromStdString(studyNumber);
  input.modality = QString::fromStdString(modality);
  if (given[5]) {
    // The index is the position of the text in kSexCodes. A text not in the list gives -1 and is
    // refused.
    const int index = static_cast<int>(archive::kSexCodes.indexOf(QString::fromStdString(sex)));
    if (index < 0) return UsageError(kCommand, "--sex must be M, F or O");
    input.sexIndex = index;
  }
  const bool hasDays = given[7], hasFrom = given[8], hasTo = given[9];
  if (hasDays && (hasFrom || hasTo))
    return UsageError(kCommand, "--days and --from/--to exclude each other");
  if (hasFrom != hasTo) return UsageError(kCommand, "--from and --to go together");
  if (hasDays) {
    char* daysEnd = nullptr;
    const long value = std::strtol(days.c_str(), &daysEnd, 10);
    // Accepts 0 to 100000 days, and the input keeps the original text.
    if (days.empty() || *daysEnd != '\0' || value < 0 || value > 100000) {
      return UsageError(kCommand, "--days must be a number of days");
    }
    input.recentDays = QString::fromStdString(days);
  }
  if (hasFrom) {
    if (!ParseDay(from, input.firstDay) || !ParseDay(to, input.lastDay)) {
      return UsageError(kCommand, "--from and --to must be dates YYYY.MM.DD");
    }
    input.useDateRange = true;
  }

  int argc = 1;
  char program[] = "tolmar";
  char* argv[] = {program, nullptr};
  // Qt needs argc and argv to stay valid while the application object lives.
  QCoreApplication app(argc, argv);
  db::DbConnection connection;
  if (!connection.Open(QStringLiteral("ODBC;DSN=") + QString::fromStdString(dsn))) {
    PrintError(dsn, connection.LastError().toStdString());
    return kExitFailure;
  }
  // The condition is built for the device's own information mode, as the bar does.
  archive::ArchiveReader reader(&connection, QString());
  std::vector<std::unique_ptr<archive::ArchiveNode>> devices;
  QString error;
  // The device list is read even for --conditions, because the condition depends on the device's
  // information mode.
  if (!reader.ReadDevices(devices, error)) {
    PrintError(dsn, error.toStdString());
    return kExitFailure;
  }
  const archive::ArchiveNode* found = nullptr;
  // Scans every node without stopping. With duplicate ids, the last match wins.
  for (const auto& node : devices) {
    if (node->ObjectId() == device) found = node.get();
  }
  if (!found) {
    PrintError("device " + std::to_string(device), "no such device");
    return kExitFailure;
  }
  const archive::BuiltCondition built = archive::BuildQueryBarCondition(input, found->infoMode);
  // A value containing ";~;" is refused by the condition builder and reported as a usage error.
  if (built.Refused()) {
    return UsageError(kCommand,
                      "a value may not contain \";~;\": " + built.refusedValue->toStdString());
  }
  if (conditionsOnly) {
    // Prints two lines, the SQL text and then the device form. No studies are queried.
    std::printf("%s\n%s\n", built.sql.Text().toUtf8().constData(),
                built.deviceForm.toUtf8().constData());
    return kExitOk;
  }

  QString sql = QStringLiteral(
      "SELECT F_STU_ID,F_PAT_NO,F_PAT_NAME,F_STU_DATE,F_MODALITY,F_SER_COUNT,"
      "F_IMG_COUNT FROM V_STUDY WHERE F_DEV_ID=?");
  // The device id binds the first "?", F_DEV_ID.
  QVariantList params{static_cast<int>(device)};
  // An empty condition lists every study of the device.
  if (!built.sql.IsEmpty()) {
    const auto engine = connection.Dialect().Engine() == db::SqlEngine::Postgres
                            ? archive::SqlCondition::Engine::Postgres
                            : archive::SqlCondition::Engine::Standard;
    sql += QStringLiteral(" AND (") + built.sql.BoundText(engine) + u')';
    // Bound values are resolved against today's date, so a --days condition moves with the current
    // day.
    params += built.sql.BoundValues(QDate::currentDate());
  }
  sql += QStringLiteral(" ORDER BY F_STU_DATE,F_STU_ID");
  using archive::BulkColumn;
  // One entry per selected column, in SELECT order. Text columns get 256-byte buffers.
  const std::vector<BulkColumn> columns = {
      {BulkColumn::Kind::Integer, 0}, {BulkColumn::Kind::Text, 256}, {BulkColumn::Kind::Text, 256},
      {BulkColumn::Kind::Text, 256},  {BulkColumn::Kind::Text, 256}, {BulkColumn::Kind::Integer, 0},
      {BulkColumn::Kind::Integer, 0}};
  // The same columns as `tolmar db studies`, through the study record.
  static constexpr int kColumnIds[] = {20, 3, 4, 24, 56, 131, 132};
  std::string out;
  const bool read = archive::RunBulkQuery(
      connection, sql, params, columns,
      [&out, &columns](const archive::BulkRow& row) {
        db::STUDY_RECORD record;
        for (int i = 0; i < 7; ++i) {
          // Integer columns are always set. A NULL text column is skipped, leaving the record's
          // own value for that column.
          if (columns[static_cast<size_t>(i)].kind == BulkColumn::Kind::Integer) {
            record.SetInteger(kColumnIds[i], static_cast<int32_t>(row.Integer(i)));
          } else if (!row.IsNull(i)) {
            record.SetColumn(kColumnIds[i], row.Utf8(i));
          }
        }
        // Prints the seven record columns separated by tabs, ending the row with a newline.
        for (int i = 0; i < 7; ++i) {
          out += record.GetColumn(kColumnIds[i]);
          out += i == 6 ? '\n' : '\t';
        }
      },
      [&out] { out.clear(); }, error);
  if (!read) {
    PrintError(dsn, error.toStdString());
    return kExitFailure;
  }
  // The list is written only after the whole query succeeded, so a failed query prints no rows.
  std::fwrite(out.data(), 1, out.size(), stdout);
  return kExitOk;
}

const CommandRegistration kRegistration(
    {kCommand,
     "query [--dsn NAME] [--device N] [--name TEXT] [--number TEXT] [--study-number TEXT] [--sex "
     "M|F|O] "
     "[--modality LIST] [--days N | --from YYYY.MM.DD --to YYYY.MM.DD] [--conditions]",
     "list a device's studies that match the archive manager's query-bar condition, or print the "
     "condition",
     RunQuery});

}  // namespace
}  // namespace tolmar::tool
