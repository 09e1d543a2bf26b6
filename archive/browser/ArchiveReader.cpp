/*
 * Reads the archive's devices and, level by level, the children of a tree node, turning database
 * rows into ArchiveNode objects. Each child reader builds one SQL text, a BulkColumn list that
 * must match its select list column for column, and a lambda that turns one result row into a
 * node. Run hands all three to RunBulkQuery and clears the collected nodes if that query restarts
 * on its plain path. Nodes under the disc catalogue device come from DiscCatalogue instead.
 * Failures come back as a ChildResult with ok false and the error text.
 */
#include "archive/browser/ArchiveReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>

#include "archive/browser/BulkQuery.h"
#include "archive/browser/DiscCatalogue.h"
#include "archive/browser/InformationMode.h"
#include "database/DbConnection.h"
#include "database/StudyColumns.h"

namespace tolmar::archive {
namespace {

// Buffer width, in characters, of each text column of a read; integer columns are given it too,
// but their buffers do not use it.
constexpr int kTextChars = 256;
// Wider buffer for image file paths, which can run longer than kTextChars.
constexpr int kPathChars = 4096;
// At most this many bytes of the DISKID file are read as the disc label.
constexpr size_t kDiscLabelBytes = 20;

// The study columns of a read, with the SQL list that fetches them.
struct StudyColumnSet {
  // Study column descriptions in db::StudyColumns() order; bulk holds the fetch layout of each, at
  // the same index.
  std::vector<const db::StudyColumn*> columns;
  std::vector<BulkColumn> bulk;

  // Joins the column names with commas, each with prefix in front; with prefix "s." two columns A
  // and B give "s.A,s.B".
  QString SelectList(const QString& prefix = {}) const {
    QStringList names;
    for (const auto* column : columns) names << prefix + QString::fromLatin1(column->name);
    return names.join(u',');
  }
};

// Picks every study column whose id is essential or wanted, in the order db::StudyColumns() lists
// them, so an id that is wanted twice or is also essential still yields one column. patientOnly
// keeps only columns marked fromPatient, as the T_PATIENT select needs. Integer columns are
// fetched as integers, all others as text.
StudyColumnSet MakeStudyColumns(const std::vector<int>& wanted, bool patientOnly) {
  StudyColumnSet set;
  std::vector<int> ids = EssentialStudyColumns();
  ids.insert(ids.end(), wanted.begin(), wanted.end());
  for (const auto& column : db::StudyColumns()) {
    if (patientOnly && !column.fromPatient) continue;
    if (std::find(ids.begin(), ids.end(), column.columnId) == ids.end()) continue;
    set.columns.push_back(&column);
    set.bulk.push_back(
        {column.isInteger ? BulkColumn::Kind::Integer : BulkColumn::Kind::Text, kTextChars});
  }
  return set;
}

// Copies one result row into a study record: result column offset + i fills set.columns[i], so
// offset skips any columns placed before the study ones. A NULL leaves that record column unset.
db::STUDY_RECORD RecordFromRow(const StudyColumnSet& set, const BulkRow& row, int offset = 0) {
  db::STUDY_RECORD record;
  for (size_t i = 0; i < set.columns.size(); ++i) {
    const int column = offset + static_cast<int>(i);
    if (row.IsNull(column)) continue;
    if (set.columns[i]->isInteger) {
      record.SetInteger(set.columns[i]->columnId, static_cast<int32_t>(row.Integer(column)));
    } else {
      record.SetColumn(set.columns[i]->columnId, row.Utf8(column));
    }
  }
  return record;
}

// The device's condition as a bound SQL fragment " AND (...)", or nothing.
void AppendCondition(const db::DbConnection& db, const ChildRequest& request, QString& sql,
                     QVariantList& params) {
  // An empty condition adds neither SQL nor parameters, which keeps params in step with the
  // placeholders.
  if (request.condition.IsEmpty()) return;
  // Postgres gets its own form of the bound text; every other engine gets the standard one.
  const auto engine = db.Dialect().Engine() == db::SqlEngine::Postgres
                          ? SqlCondition::Engine::Postgres
                          : SqlCondition::Engine::Standard;
  sql += QStringLiteral(" AND (") + request.condition.BoundText(engine) + u')';
  // The condition's values go after those already in params, matching where its placeholders fall
  // in the SQL; request.today is passed in for values that depend on the day.
  params += request.condition.BoundValues(request.today);
}

// Columns of a report list: the fixed part of the record.
const char* const kReportColumns =
    "F_RPT_ID,F_STU_ID,F_FMT_ID,F_RPT_FLAG,F_RPT_UID,F_RPT_WRITE_DATE,F_RPT_AUDIT_DATE,"
    "F_RPT_WRITER,F_RPT_AUDITOR,F_RPT_SPARE1,F_RPT_SPARE2,F_RPT_SPARE3,F_RPT_SPARE4,F_RPT_SPARE5,"
    "F_RPT_SPARE6,F_RPT_SPARE7,F_RPT_SPARE8,F_RPT_SPARE9,F_RPT_SPARE10";
// Must equal the number of names in kReportColumns, since ReportFromRow reads by these positions.
constexpr int kReportColumnCount = 19;

std::vector<BulkColumn> ReportBulkColumns() {
  // The first four report columns (three keys and the flag) are integers, the rest text.
  std::vector<BulkColumn> columns(kReportColumnCount, {BulkColumn::Kind::Text, kTextChars});
  for (int i = 0; i < 4; ++i) columns[static_cast<size_t>(i)].kind = BulkColumn::Kind::Integer;
  return columns;
}

// The column as UTF-8 bytes in a std::string, the form the record fields take.
std::string Text8(const BulkRow& row, int column) {
  return row.Text(column).toUtf8().toStdString();
}

// Fills a report record from a row in kReportColumns order: positions 0 to 3 are integers, 4 to 8
// texts, 9 to 15 the seven spare texts, and 16 to 18 are parsed as numbers.
db::REPORT_RECORD ReportFromRow(const BulkRow& row) {
  db::REPORT_RECORD report;
  report.F_RPT_ID = static_cast<int32_t>(row.Integer(0));
  report.F_STU_ID = static_cast<int32_t>(row.Integer(1));
  report.F_FMT_ID = static_cast<int32_t>(row.Integer(2));
  report.F_RPT_FLAG = static_cast<int32_t>(row.Integer(3));
  report.F_RPT_UID = Text8(row, 4);
  report.F_RPT_WRITE_DATE = Text8(row, 5);
  report.F_RPT_AUDIT_DATE = Text8(row, 6);
  report.F_RPT_WRITER = Text8(row, 7);
  report.F_RPT_AUDITOR = Text8(row, 8);
  for (int i = 0; i < 7; ++i) report.F_RPT_SPARE[static_cast<size_t>(i)] = Text8(row, 9 + i);
  for (int i = 0; i < 3; ++i) {
    report.F_RPT_SPARE_NUM[static_cast<size_t>(i)] = row.Text(16 + i).trimmed().toDouble();
  }
  return report;
}

// Runs the query and appends make's node for each row. If the block path gives up partway and
// restarts, nodes is cleared first, so rows already delivered are not added twice.
bool Run(db::DbConnection& db, const QString& sql, const QVariantList& params,
         const std::vector<BulkColumn>& columns, std::vector<std::unique_ptr<ArchiveNode>>& nodes,
         const std::function<std::unique_ptr<ArchiveNode>(const BulkRow&)>& make, QString& error) {
  return RunBulkQuery(
      db, sql, params, columns, [&](const BulkRow& row) { nodes.push_back(make(row)); },
      [&] { nodes.clear(); }, error);
}

// A result with ok false, carrying error and no children.
ChildResult Failed(const QString& error) {
  ChildResult result;
  result.ok = false;
  result.error = error;
  return result;
}

}  // namespace

const std::vector<int>& EssentialStudyColumns() {
  // Keys, names and what object texts, labels and the start files need first.
  static const std::vector<int> kColumns = {1, 2, 3, 4, 5, 6, 20, 21, 22, 24, 56, 93};
  // Built once and shared by every call.
  return kColumns;
}

// Compares canonical paths, so relative forms and symbolic links that lead to the same folder
// match. A blank folder, or one that does not exist and so has no canonical path, never matches.
bool IsProgramFolder(const QString& folder, const QString& programFolder) {
  if (folder.trimmed().isEmpty()) return false;
  const QString a = QFileInfo(folder.trimmed()).canonicalFilePath();
  const QString b = QFileInfo(programFolder).canonicalFilePath();
  return !a.isEmpty() && a == b;
}

bool ArchiveReader::ReadDevices(std::vector<std::unique_ptr<ArchiveNode>>& devices,
                                QString& error) const {
  // Cleared first, so on any failure the caller gets no devices.
  devices.clear();
  if (!m_db) {
    error = QStringLiteral("no database");
    return false;
  }
  std::vector<db::SqlRow> rows;
  if (!m_db->Select(QStringLiteral("SELECT F_DEV_ID,F_DEV_NAME,F_TYPE_ID,F_DEV_OWNER,F_DEV_FLAG "
                                   "FROM T_DEVICE ORDER BY F_DEV_ID"),
                    {}, rows)) {
    error = m_db->LastError();
    return false;
  }
  std::vector<db::SqlRow> params;
  if (!m_db->Select(QStringLiteral("SELECT F_DEV_ID,F_PARAM_NAME,F_PARAM_VALUE FROM T_DEV_PARAM "
                                   "ORDER BY F_DEV_ID,F_PARAM_ID"),
                    {}, params)) {
    error = m_db->LastError();
    return false;
  }
  // Parameters of each device by name. Rows come in F_PARAM_ID order, and only the first value of
  // a repeated name is kept.
  std::map<int32_t, QMap<QString, QString>> byDevice;
  for (const auto& row : params) {
    auto& values = byDevice[row.value(0).toInt()];
    const QString name = row.value(1).toString().trimmed();
    if (!values.contains(name)) values.insert(name, row.value(2).toString().trimmed());
  }
  for (const auto& row : rows) {
    DeviceInfo device;
    device.id = row.value(0).toInt();
    device.name = row.value(1).toString().trimmed();
    device.type = row.value(2).toInt();
    device.owner = row.value(3).toInt();
    device.flag = row.value(4).toInt();
    // operator[] gives a device with no parameter rows an empty map.
    device.params = byDevice[device.id];
    auto node = std::make_unique<ArchiveNode>(NodeLevel::Device, ArchiveNode::Row(device));
    const QString folder = device.Param(QStringLiteral("Folder"));
    // The device pointing at the program folder is the disc catalogue: its children are read from
    // files, and it opens in enhanced study mode.
    if (IsProgramFolder(folder, m_programFolder)) {
      node->discCatalogue = true;
      node->infoMode = InfoMode::kEnhancedStudy;
    }
    if (!folder.isEmpty()) {
      // A DISKID file in the device folder gives the label: up to kDiscLabelBytes bytes, cut at
      // the first NUL, read as UTF-8 and trimmed. With no readable file the node's label is left
      // unset.
      QFile label(QDir(folder).filePath(QStringLiteral("DISKID")));
      if (label.open(QIODevice::ReadOnly)) {
        QByteArray bytes = label.read(kDiscLabelBytes);
        const qsizetype end = bytes.indexOf('\0');
        if (end >= 0) bytes.truncate(end);
        node->discLabel = QString::fromUtf8(bytes).trimmed();
      }
    }
    devices.push_back(std::move(node));
  }
  return true;
}

ChildResult ArchiveReader::ReadChildren(const ChildRequest& request) const {
  // Disc catalogue requests need no database. Levels the catalogue has no reader for, such as
  // Patient, give a default result.
  if (request.discCatalogue) {
    const DiscCatalogue catalogue(m_programFolder);
    switch (request.level) {
      case NodeLevel::Device:
        return catalogue.Studies();
      case NodeLevel::Study:
        return catalogue.StudyChildren(request.parentId);
      case NodeLevel::Series:
        return catalogue.Images(request.parentId);
      case NodeLevel::ReportGroup:
        return catalogue.Reports(request.parentId);
      default:
        return {};
    }
  }
  // Every database read below goes through m_db, so a missing connection is reported here once.
  if (!m_db) return Failed(QStringLiteral("no database"));
  switch (request.level) {
    case NodeLevel::Device:
      return ReadDeviceList(request);
    case NodeLevel::Patient:
      return ReadStudiesOfPatient(request);
    case NodeLevel::Study:
      return ReadStudyChildren(request);
    case NodeLevel::Series:
      return ReadImages(request);
    case NodeLevel::ReportGroup:
      return ReadReportsOfStudy(request);
    default:
      return {};
  }
}

// A device's children depend on the information mode: a flat list of reports in enhanced report
// mode, the patients in the two patient modes, otherwise the studies. params starts with the
// device id, for the first F_DEV_ID placeholder of each query.
ChildResult ArchiveReader::ReadDeviceList(const ChildRequest& request) const {
  ChildResult result;
  QVariantList params{request.deviceId};
  if (request.infoMode == InfoMode::kEnhancedReport) {
    // Inner query: the device's studies, narrowed by the request's condition.
    QString studies = QStringLiteral(
        "SELECT F_STU_ID,F_PAT_NAME,F_PAT_NO,F_STU_DATE,F_MODALITY,"
        "F_STU_UID,F_PAT_ID FROM V_STUDY WHERE F_DEV_ID=?");
    AppendCondition(*m_db, request, studies, params);
    // replaceInStrings gives every report column the "r." prefix, and six study columns follow, so
    // a row has 19 report columns and then 6 study ones. The most recently written reports come
    // first; ties go to the higher key.
    const QString sql = QStringLiteral(
                            "SELECT %1,s.F_PAT_NAME,s.F_PAT_NO,s.F_STU_DATE,"
                            "s.F_MODALITY,s.F_STU_UID,s.F_PAT_ID FROM T_REPORT r "
                            "JOIN (%2) s ON s.F_STU_ID=r.F_STU_ID "
                            "ORDER BY r.F_RPT_WRITE_DATE DESC,r.F_RPT_ID DESC")
                            .arg(QStringList(QString::fromLatin1(kReportColumns).split(u','))
                                     .replaceInStrings(QStringLiteral("F_"), QStringLiteral("r.F_"))
                                     .join(u','),
                                 studies);
    std::vector<BulkColumn> columns = ReportBulkColumns();
    // Five texts and one integer for the study part, 25 columns in all, matching the select list.
    for (int i = 0; i < 5; ++i) columns.push_back({BulkColumn::Kind::Text, kTextChars});
    columns.push_back({BulkColumn::Kind::Integer, 0});
    if (!Run(
            *m_db, sql, params, columns, result.children,
            [](const BulkRow& row) {
              ReportInfo info;
              info.report = ReportFromRow(row);
              // The study part of the row fills the study record under these column ids, reading
              // from position kReportColumnCount onward in select order; position
              // kReportColumnCount + 5 is the integer F_PAT_ID.
              info.study.SetInteger(20, info.report.F_STU_ID);
              info.study.SetColumn(4, Text8(row, kReportColumnCount));
              info.study.SetColumn(3, Text8(row, kReportColumnCount + 1));
              info.study.SetColumn(24, Text8(row, kReportColumnCount + 2));
              info.study.SetColumn(56, Text8(row, kReportColumnCount + 3));
              info.study.SetColumn(21, Text8(row, kReportColumnCount + 4));
              info.study.SetInteger(1, static_cast<int32_t>(row.Integer(kReportColumnCount + 5)));
              return std::make_unique<ArchiveNode>(NodeLevel::Report,
                                                   ArchiveNode::Row(std::move(info)));
            },
            result.error)) {
      return Failed(result.error);
    }
    return result;
  }
  if (request.infoMode == InfoMode::kStandardPatient ||
      request.infoMode == InfoMode::kEnhancedPatient) {
    // Only patient-level columns, since they are read from T_PATIENT.
    const StudyColumnSet set = MakeStudyColumns(request.studyColumns, true);
    QString sql = QStringLiteral("SELECT %1 FROM T_PATIENT WHERE F_DEV_ID=?").arg(set.SelectList());
    // With a condition, only patients who have a matching study on this device are kept. The
    // subquery has its own F_DEV_ID placeholder, so params become the device id, the device id
    // again, then the condition's values.
    if (!request.condition.IsEmpty()) {
      sql += QStringLiteral(" AND F_PAT_ID IN (SELECT F_PAT_ID FROM V_STUDY WHERE F_DEV_ID=?");
      params << request.deviceId;
      AppendCondition(*m_db, request, sql, params);
      // Closes the IN subquery after the condition's " AND (...)".
      sql += u')';
    }
    sql += QStringLiteral(" ORDER BY F_PAT_NAME,F_PAT_ID");
    if (!Run(
            *m_db, sql, params, set.bulk, result.children,
            [&set](const BulkRow& row) {
              return std::make_unique<ArchiveNode>(NodeLevel::Patient,
                                                   ArchiveNode::Row(RecordFromRow(set, row)));
            },
            result.error)) {
      return Failed(result.error);
    }
    return result;
  }
  // Plain study list: the device's studies, latest study date first, ties going to the higher key.
  const StudyColumnSet set = MakeStudyColumns(request.studyColumns, false);
  QString sql = QStringLiteral("SELECT %1 FROM V_STUDY WHERE F_DEV_ID=?").arg(set.SelectList());
  AppendCondition(*m_db, request, sql, params);
  sql += QStringLiteral(" ORDER BY F_STU_DATE DESC,F_STU_ID DESC");
  if (!Run(
          *m_db, sql, params, set.bulk, result.children,
          [&set](const BulkRow& row) {
            return std::make_unique<ArchiveNode>(NodeLevel::Study,
                                                 ArchiveNode::Row(RecordFromRow(set, row)));
          },
          result.error)) {
    return Failed(result.error);
  }
  return result;
}

ChildResult ArchiveReader::ReadStudiesOfPatient(const ChildRequest& request) const {
  ChildResult result;
  // parentId is the patient key here.
  const StudyColumnSet set = MakeStudyColumns(request.studyColumns, false);
  const QString sql =
      QStringLiteral(
          "SELECT %1 FROM V_STUDY WHERE F_PAT_ID=? ORDER BY F_STU_DATE DESC,F_STU_ID DESC")
          .arg(set.SelectList());
  if (!Run(
          *m_db, sql, {request.parentId}, set.bulk, result.children,
          [&set](const BulkRow& row) {
            return std::make_unique<ArchiveNode>(NodeLevel::Study,
                                                 ArchiveNode::Row(RecordFromRow(set, row)));
          },
          result.error)) {
    return Failed(result.error);
  }
  return result;
}

ChildResult ArchiveReader::ReadStudyChildren(const ChildRequest& request) const {
  ChildResult result;
  // One entry per select column below, in order: key, study key, UID, number, three texts, then
  // the image count.
  const std::vector<BulkColumn> columns = {
      {BulkColumn::Kind::Integer, 0},       {BulkColumn::Kind::Integer, 0},
      {BulkColumn::Kind::Text, kTextChars}, {BulkColumn::Kind::Integer, 0},
      {BulkColumn::Kind::Text, kTextChars}, {BulkColumn::Kind::Text, kTextChars},
      {BulkColumn::Kind::Text, kTextChars}, {BulkColumn::Kind::Integer, 0}};
  if (!Run(
          *m_db,
          QStringLiteral("SELECT F_SER_ID,F_STU_ID,F_SER_UID,F_SER_NO,F_MODALITY,F_SER_DESCRIB,"
                         "F_BODY_PART,F_IMG_COUNT FROM T_SERIES WHERE F_STU_ID=? "
                         "ORDER BY F_SER_NO,F_SER_ID"),
          {request.parentId}, columns, result.children,
          [](const BulkRow& row) {
            SeriesInfo series;
            series.id = static_cast<int32_t>(row.Integer(0));
            series.studyId = static_cast<int32_t>(row.Integer(1));
            series.uid = row.Text(2).trimmed();
            series.number = static_cast<int32_t>(row.Integer(3));
            series.modality = row.Text(4).trimmed();
            series.description = row.Text(5).trimmed();
            series.bodyPart = row.Text(6).trimmed();
            series.imageCount = static_cast<int32_t>(row.Integer(7));
            return std::make_unique<ArchiveNode>(NodeLevel::Series, ArchiveNode::Row(series));
          },
          result.error)) {
    return Failed(result.error);
  }
  // The same request is reused: its parentId is the study key for both the series and the report
  // query. A failed report read fails the whole call, and its result replaces the series.
  ChildResult reports = ReadReportsOfStudy(request);
  if (!reports.ok) return reports;
  // Reports go under one ReportGroup node placed after the series, and only if there are any.
  // Marking it loaded keeps the tree from asking for its children again.
  if (!reports.children.empty()) {
    auto group = std::make_unique<ArchiveNode>(NodeLevel::ReportGroup, ArchiveNode::Row());
    for (auto& report : reports.children) group->AddChild(std::move(report));
    group->childrenLoaded = true;
    result.children.push_back(std::move(group));
  }
  return result;
}

ChildResult ArchiveReader::ReadReportsOfStudy(const ChildRequest& request) const {
  ChildResult result;
  // Oldest written first, unlike a device's report list, which starts with the most recently
  // written.
  const QString sql = QStringLiteral(
                          "SELECT %1 FROM T_REPORT WHERE F_STU_ID=? "
                          "ORDER BY F_RPT_WRITE_DATE,F_RPT_ID")
                          .arg(QLatin1String(kReportColumns));
  if (!Run(
          *m_db, sql, {request.parentId}, ReportBulkColumns(), result.children,
          [](const BulkRow& row) {
            ReportInfo info;
            info.report = ReportFromRow(row);
            // Only the study key is known here; the rest of the study record stays empty.
            info.study.SetInteger(20, info.report.F_STU_ID);
            return std::make_unique<ArchiveNode>(NodeLevel::Report,
                                                 ArchiveNode::Row(std::move(info)));
          },
          result.error)) {
    return Failed(result.error);
  }
  return result;
}

ChildResult ArchiveReader::ReadImages(const ChildRequest& request) const {
  ChildResult result;
  // The file path column gets the wider kPathChars buffer.
  const std::vector<BulkColumn> columns = {
      {BulkColumn::Kind::Integer, 0},       {BulkColumn::Kind::Integer, 0},
      {BulkColumn::Kind::Text, kTextChars}, {BulkColumn::Kind::Text, kTextChars},
      {BulkColumn::Kind::Integer, 0},       {BulkColumn::Kind::Integer, 0},
      {BulkColumn::Kind::Text, kPathChars}};
  if (!Run(
          *m_db,
          QStringLiteral("SELECT F_IMG_ID,F_SER_ID,F_SOP_UID,F_SOP_CLASS_UID,F_IMG_NO,F_FRAMES,"
                         "F_FILE_PATH FROM T_IMAGE WHERE F_SER_ID=? ORDER BY F_IMG_NO,F_IMG_ID"),
          {request.parentId}, columns, result.children,
          [](const BulkRow& row) {
            ImageInfo image;
            image.id = static_cast<int32_t>(row.Integer(0));
            image.seriesId = static_cast<int32_t>(row.Integer(1));
            image.uid = row.Text(2).trimmed();
            image.sopClassUid = row.Text(3).trimmed();
            image.number = static_cast<int32_t>(row.Integer(4));
            image.frames = static_cast<int32_t>(row.Integer(5));
            // Kept as stored, not trimmed like the other texts.
            image.filePath = row.Text(6);
            return std::make_unique<ArchiveNode>(NodeLevel::Image, ArchiveNode::Row(image));
          },
          result.error)) {
    return Failed(result.error);
  }
  return result;
}

bool ArchiveReader::ReadFullStudy(int32_t studyId, db::STUDY_RECORD& record, QString& error) const {
  if (!m_db) {
    error = QStringLiteral("no database");
    return false;
  }
  std::vector<db::STUDY_RECORD> records;
  // Fetches every study column through db::ReadStudyRecords, with the key written into the filter;
  // only the first matching record is used.
  if (!db::ReadStudyRecords(*m_db, QStringLiteral("F_STU_ID=%1").arg(studyId), {}, records)) {
    error = m_db->LastError();
    return false;
  }
  // A study removed since its node was read gives an error rather than an empty record.
  if (records.empty()) {
    error = QStringLiteral("study %1 is no longer in the database").arg(studyId);
    return false;
  }
  record = records.front();
  return true;
}

bool ArchiveReader::ReadReportTexts(db::REPORT_RECORD& report, QString& error) const {
  if (!m_db) {
    error = QStringLiteral("no database");
    return false;
  }
  std::vector<db::SqlRow> rows;
  if (!m_db->Select(QStringLiteral("SELECT F_MEMO_SPARE1,F_MEMO_SPARE2,F_MEMO_SPARE3,"
                                   "F_MEMO_SPARE4,F_MEMO_SPARE5,F_RPT_IMG_LIST FROM T_REPORT "
                                   "WHERE F_RPT_ID=?"),
                    {report.F_RPT_ID}, rows)) {
    error = m_db->LastError();
    return false;
  }
  if (rows.empty()) {
    error = QStringLiteral("report %1 is no longer in the database").arg(report.F_RPT_ID);
    return false;
  }
  // Each pointer that Memos() gives receives, as UTF-8, the column at the same position of the
  // select list.
  auto texts = report.Memos();
  for (size_t i = 0; i < texts.size(); ++i) {
    *texts[i] = rows.front().value(static_cast<qsizetype>(i)).toString().toUtf8().toStdString();
  }
  return true;
}

}  // namespace tolmar::archive
