/*
 * Reads, writes and clears a fixed 1536-byte report file. EncodeSimpleReport starts from zeros and
 * copies each text, cut by FittingBytes to one byte less than its field, so every field ends in a
 * zero; WriteSimpleReport saves those bytes through QSaveFile. Both readers go through ReadAtMost
 * and FieldText, which decodes a field up to its first zero. SimpleReportKeeper registers itself
 * with the document when built and unregisters when destroyed, and on each update compares
 * StudyIdentity with the last identity it saw.
 */
#include "viewer/film/SimpleReport.h"

#include <QFile>
#include <QSaveFile>
#include <cstring>

#include "suite/Gb18030.h"
#include "suite/RecordBlocks.h"
#include "viewer/CPictoriumDoc.h"

namespace tolmar::viewer {
namespace {

// The text's bytes, cut at a character boundary to at most `limit` bytes.
QByteArray FittingBytes(QString text, int limit) {
  // GB18030 gives each UTF-16 unit at least one byte, so a text longer than `limit` units can
  // never fit; cutting it first keeps the loop short.
  if (text.size() > limit) text.truncate(limit);
  QByteArray bytes = suite::ToGb18030(text);
  while (bytes.size() > limit && !text.isEmpty()) {
    // A trailing low surrogate is removed together with its high surrogate, so no half character
    // is encoded. Example: 600 two-byte characters with limit 1023 encode to 1200 bytes, and the
    // loop stops at 511 characters, 1022 bytes.
    text.chop(text.size() >= 2 && text.back().isLowSurrogate() ? 2 : 1);
    bytes = suite::ToGb18030(text);
  }
  return bytes;
}

QString FieldText(const QByteArray& bytes, int offset, int size) {
  // A file that ends before the field gives an empty text; one that ends inside it gives the part
  // present.
  if (bytes.size() <= offset) return {};
  const QByteArray field = bytes.mid(offset, size);
  const qsizetype end = field.indexOf('\0');
  return suite::FromGb18030(end < 0 ? field : field.left(end));
}

QByteArray ReadAtMost(const QString& path, bool& exists) {
  QFile file(path);
  // `exists` separates a file that opened but is empty from one that could not be opened.
  exists = file.open(QIODevice::ReadOnly);
  return exists ? file.read(kSimpleReportSize) : QByteArray();
}

}  // namespace

QString SimpleReportPath(const QString& programFolder) {
  return programFolder + QString::fromLatin1(kSimpleReportFileName);
}

std::vector<uint8_t> EncodeSimpleReport(const SimpleReport& report) {
  std::vector<uint8_t> bytes(kSimpleReportSize, 0);
  const QByteArray findings = FittingBytes(report.findings, kFindingsFieldSize - 1);
  const QByteArray impression = FittingBytes(report.impression, kImpressionFieldSize - 1);
  std::memcpy(bytes.data(), findings.constData(), static_cast<size_t>(findings.size()));
  std::memcpy(bytes.data() + kFindingsFieldSize, impression.constData(),
              static_cast<size_t>(impression.size()));
  return bytes;
}

std::optional<SimpleReport> ReadSimpleReport(const QString& path) {
  bool exists = false;
  const QByteArray bytes = ReadAtMost(path, exists);
  // Only a file holding the whole findings field counts; the impression may still be partial or
  // empty.
  if (!exists || bytes.size() < kFindingsFieldSize) return std::nullopt;
  return SimpleReport{FieldText(bytes, 0, kFindingsFieldSize),
                      FieldText(bytes, kFindingsFieldSize, kImpressionFieldSize)};
}

SimpleReport ReadSimpleReportForPrint(const QString& path) {
  bool exists = false;
  const QByteArray bytes = ReadAtMost(path, exists);
  SimpleReport report;
  // A missing file gives no bytes, so both texts stay empty.
  report.findings = FieldText(bytes, 0, kFindingsFieldSize);
  if (bytes.size() >= kFindingsFieldSize)
    report.impression = FieldText(bytes, kFindingsFieldSize, kImpressionFieldSize);
  return report;
}

bool WriteSimpleReport(const QString& path, const SimpleReport& report, QString* reason) {
  const std::vector<uint8_t> bytes = EncodeSimpleReport(report);
  QSaveFile file(path);
  // Without a successful commit the temporary file is discarded and the old report stays as it
  // was.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
      file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
          static_cast<qint64>(bytes.size()) ||
      !file.commit()) {
    if (reason) *reason = path + QStringLiteral(": ") + file.errorString();
    return false;
  }
  return true;
}

std::string StudyIdentity(CPictoriumDoc& doc) {
  const auto& block = doc.StudyBlock();
  const int32_t key = doc.StudyKey();
  const auto* uidStart = reinterpret_cast<const char*>(block.data() + suite::kStudyUidOffset);
  // strnlen stops at the field's size, so a UID filling its field without a zero is still read
  // within the block.
  const std::string uid(uidStart, strnlen(uidStart, suite::kStudyUidSize));
  std::string identity;
  // A key of 0 with an empty UID counts as no study block. Example: key 12 with UID "1.2.3" gives
  // "block:12/1.2.3".
  if (key != 0 || !uid.empty()) identity = "block:" + std::to_string(key) + "/" + uid;
  if (!doc.FolderText().isEmpty()) identity += "|folder:" + doc.FolderText().toStdString();
  // The first image's patient texts are used only when neither the block nor the folder text gave
  // anything.
  if (identity.empty() && doc.CellCount() > 0 && doc.Cell(0).ImageCount() > 0) {
    const PatientTexts& patient = doc.Cell(0).Image(0).Patient();
    identity = "image:" + patient.id + "/" + patient.studyId + "/" + patient.studyDate;
  }
  return identity;
}

SimpleReportKeeper::SimpleReportKeeper(CPictoriumDoc& doc, QString path)
    : m_doc(doc), m_path(std::move(path)) {
  m_doc.AddObserver(this);
}

SimpleReportKeeper::~SimpleReportKeeper() { m_doc.RemoveObserver(this); }

bool SimpleReportKeeper::Check() {
  const std::string identity = StudyIdentity(m_doc);
  // An empty identity never clears the file and leaves the stored identity as it was; the same
  // study again changes nothing, so the current study's report survives repeated updates.
  if (identity.empty() || identity == m_identity) return false;
  // The identity is stored before the removal, so a later update with this same study does not try
  // to remove the file again.
  m_identity = identity;
  // A missing file counts as cleared; false only when removal fails.
  return !QFile::exists(m_path) || QFile::remove(m_path);
}

// Every hint and cell index leads to the same check; its result is not used here.
void SimpleReportKeeper::OnDocumentUpdate(UpdateHint, int) { Check(); }

}  // namespace tolmar::viewer
