/*
 * Reads the STUDY, SERIES, IMAGE and REPORT catalogue tables of a disc folder. It turns their
 * records into child nodes for the study, series, image and report lists, or into the image file
 * paths of a chosen set of studies, series or images. Each call scans the whole table file again.
 * The tables are joined only by keys: a series row holds its study key, an image row its series
 * key, and a report its study key.
 */
#include "archive/browser/DiscCatalogue.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <set>

#include "dicom/ByteReader.h"
#include "dicom/CatalogueTable.h"
#include "suite/Gb18030.h"
#include "suite/RecordBlocks.h"

namespace tolmar::archive {
namespace {

constexpr int kStudyKeyColumn = 20;
constexpr int kStudyUidColumn = 21;

// Offsets inside the catalogue records.
constexpr size_t kImageUidOffset = 8;
constexpr size_t kImageUidSize = 65;
constexpr size_t kImageFileOffset = 94;
constexpr size_t kImageFileSize = 33;
constexpr size_t kReportStudyKeyOffset = 4;
constexpr size_t kReportMemoKeysOffset = 528;

// The table name is appended straight to the folder text, with no separator added.
bool OpenTable(CatalogueTable& table, const QString& folder, const char* name) {
  return table.Open(QFile::encodeName(folder + QLatin1String(name)).toStdString());
}

QString ReadText(const std::vector<uint8_t>& record, size_t offset, size_t size) {
  // An offset past the record gives empty text. Otherwise the field is cut at the record's end and
  // at its first zero byte, decoded from GB18030 and trimmed.
  if (offset >= record.size()) return {};
  size = std::min(size, record.size() - offset);
  size_t length = 0;
  while (length < size && record[offset + length] != 0) ++length;
  return suite::FromGb18030(QByteArray(reinterpret_cast<const char*>(record.data() + offset),
                                       static_cast<qsizetype>(length)))
      .trimmed();
}

template <typename Visit>
void ForEachRecord(const QString& folder, const char* name, size_t minimumSize, Visit visit) {
  CatalogueTable table;
  // Visits nothing when the file cannot be opened or its records are shorter than minimumSize, so
  // each visitor's offsets up to that size lie inside the record. A failed read ends the scan.
  if (!OpenTable(table, folder, name) || table.RecordSize() < static_cast<int>(minimumSize)) return;
  std::vector<uint8_t> record;
  for (table.First(); !table.AtEnd(); table.Move(1)) {
    if (!table.ReadRecord(record)) break;
    visit(record, table);
  }
}

}  // namespace

std::vector<DiscCatalogue::StudyRow> DiscCatalogue::ReadStudies() const {
  std::vector<StudyRow> rows;
  ForEachRecord(m_folder, "STUDY", suite::kStudyRecordSize,
                [&](const std::vector<uint8_t>& record, const CatalogueTable&) {
                  StudyRow row;
                  // Only the first kStudyRecordSize bytes are parsed, and a record that does not
                  // parse is skipped.
                  if (!row.record.FromBytes(
                          std::span<const uint8_t>(record).first(suite::kStudyRecordSize))) {
                    return;
                  }
                  row.key = row.record.GetInteger(kStudyKeyColumn);
                  row.uid = QString::fromUtf8(row.record.GetColumn(kStudyUidColumn)).trimmed();
                  rows.push_back(std::move(row));
                });
  return rows;
}

std::vector<DiscCatalogue::SeriesRow> DiscCatalogue::ReadSeries() const {
  std::vector<SeriesRow> rows;
  ForEachRecord(m_folder, "SERIES", 8,
                [&](const std::vector<uint8_t>& record, const CatalogueTable&) {
                  rows.push_back({ReadI32At(record, 0), ReadI32At(record, 4)});
                });
  return rows;
}

std::vector<DiscCatalogue::ImageRow> DiscCatalogue::ReadImages() const {
  std::vector<ImageRow> rows;
  // The minimum size takes in the first byte of the file name; ReadText cuts a shorter name field.
  ForEachRecord(m_folder, "IMAGE", kImageFileOffset + 1,
                [&](const std::vector<uint8_t>& record, const CatalogueTable&) {
                  rows.push_back({ReadI32At(record, 0), ReadI32At(record, 4),
                                  ReadText(record, kImageUidOffset, kImageUidSize),
                                  ReadText(record, kImageFileOffset, kImageFileSize)});
                });
  return rows;
}

ChildResult DiscCatalogue::Studies() const {
  ChildResult result;
  for (auto& row : ReadStudies()) {
    result.children.push_back(
        std::make_unique<ArchiveNode>(NodeLevel::Study, ArchiveNode::Row(std::move(row.record))));
    result.children.back()->fullRecord = true;
  }
  return result;
}

ChildResult DiscCatalogue::StudyChildren(int32_t studyKey) const {
  ChildResult result;
  for (const SeriesRow& row : ReadSeries()) {
    if (row.studyKey != studyKey) continue;
    SeriesInfo series;
    series.id = row.key;
    series.studyId = row.studyKey;
    // The series table holds no number of its own, so the key doubles as the series number, as it
    // does for images below.
    series.number = row.key;
    result.children.push_back(
        std::make_unique<ArchiveNode>(NodeLevel::Series, ArchiveNode::Row(series)));
  }
  ChildResult reports = Reports(studyKey);
  if (!reports.children.empty()) {
    // A report group is added only when the study has reports. It is marked loaded because its
    // children are attached here, which keeps the child loader from being asked for them.
    auto group = std::make_unique<ArchiveNode>(NodeLevel::ReportGroup, ArchiveNode::Row());
    for (auto& report : reports.children) group->AddChild(std::move(report));
    group->childrenLoaded = true;
    result.children.push_back(std::move(group));
  }
  return result;
}

ChildResult DiscCatalogue::Images(int32_t seriesKey) const {
  ChildResult result;
  for (const ImageRow& row : ReadImages()) {
    if (row.seriesKey != seriesKey) continue;
    ImageInfo image;
    image.id = row.key;
    image.seriesId = row.seriesKey;
    image.uid = row.uid;
    image.number = row.key;
    image.filePath = ImageFolder() + row.fileName;
    result.children.push_back(
        std::make_unique<ArchiveNode>(NodeLevel::Image, ArchiveNode::Row(image)));
  }
  return result;
}

ChildResult DiscCatalogue::Reports(int32_t studyKey) const {
  ChildResult result;
  // The minimum size covers six 4-byte memo keys starting at byte 528.
  ForEachRecord(m_folder, "REPORT", kReportMemoKeysOffset + 6 * 4,
                [&](const std::vector<uint8_t>& record, const CatalogueTable& table) {
                  if (ReadI32At(record, kReportStudyKeyOffset) != studyKey) return;
                  ReportInfo info;
                  if (!info.report.ReadFixedPart(
                          std::span<const uint8_t>(record).first(db::REPORT_RECORD::kFixedSize))) {
                    return;
                  }
                  auto texts = info.report.Memos();
                  for (size_t i = 0; i < texts.size(); ++i) {
                    // Memo i is keyed by the 4-byte value at 528 + 4·i. A zero key means no memo,
                    // and a memo that cannot be read leaves the text as the fixed part set it.
                    const auto key =
                        static_cast<uint32_t>(ReadI32At(record, kReportMemoKeysOffset + 4 * i));
                    if (key == 0) continue;
                    if (auto memo = table.ReadMemo(key)) *texts[i] = *memo;
                  }
                  result.children.push_back(std::make_unique<ArchiveNode>(
                      NodeLevel::Report, ArchiveNode::Row(std::move(info))));
                });
  return result;
}

QStringList DiscCatalogue::ImageFiles(const QString& level, const std::vector<int32_t>& ids,
                                      const QStringList& uids) const {
  const std::set<int32_t> wantedIds(ids.begin(), ids.end());
  QSet<QString> wantedUids;
  for (const QString& uid : uids) {
    // Blank identifier texts are dropped, so an empty UID never matches a row.
    if (!uid.trimmed().isEmpty()) wantedUids.insert(uid.trimmed());
  }
  // The chosen objects, widened down to series keys or image keys.
  std::set<int32_t> studyKeys;
  std::set<int32_t> seriesKeys;
  std::set<int32_t> imageKeys;
  const std::vector<ImageRow> images = ReadImages();
  // Example: level STUDY with id 12 picks study 12, then every series whose study key is 12, then
  // every image of those series. Any level other than STUDY, SERIES or IMAGE chooses nothing and
  // gives an empty list.
  if (level == QStringLiteral("STUDY")) {
    for (const StudyRow& study : ReadStudies()) {
      if (wantedIds.count(study.key) || wantedUids.contains(study.uid)) studyKeys.insert(study.key);
    }
    for (const SeriesRow& series : ReadSeries()) {
      if (studyKeys.count(series.studyKey)) seriesKeys.insert(series.key);
    }
  } else if (level == QStringLiteral("SERIES")) {
    // The series table carries no identifier text; series are chosen by key.
    for (const SeriesRow& series : ReadSeries()) {
      if (wantedIds.count(series.key)) seriesKeys.insert(series.key);
    }
  } else if (level == QStringLiteral("IMAGE")) {
    for (const ImageRow& image : images) {
      if (wantedIds.count(image.key) || wantedUids.contains(image.uid)) imageKeys.insert(image.key);
    }
  }
  QStringList files;
  // Paths come out in IMAGE-file order, one per matching image row, whether it was chosen through
  // its series or by its own key.
  for (const ImageRow& image : images) {
    if (seriesKeys.count(image.seriesKey) || imageKeys.count(image.key)) {
      files << ImageFolder() + image.fileName;
    }
  }
  return files;
}

}  // namespace tolmar::archive
