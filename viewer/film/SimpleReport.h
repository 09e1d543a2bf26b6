#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "viewer/DocumentObserver.h"

namespace tolmar::viewer {

class CPictoriumDoc;

// The simple report "QVDiag.Txt" in the program folder: the findings in a
// 1024-byte field, then the impression in a 512-byte field, each a text in
// the suite's code page (GB18030) followed by zeros.
inline constexpr int kFindingsFieldSize = 1024;
inline constexpr int kImpressionFieldSize = 512;
inline constexpr int kSimpleReportSize = kFindingsFieldSize + kImpressionFieldSize;
inline constexpr const char* kSimpleReportFileName = "QVDiag.Txt";

struct SimpleReport {
  QString findings;
  QString impression;
  bool operator==(const SimpleReport&) const = default;
};

QString SimpleReportPath(const QString& programFolder);

// The 1536 bytes of the file. Each text is cut, at a character boundary, to
// one byte less than its field, so that the field always ends in a zero.
std::vector<uint8_t> EncodeSimpleReport(const SimpleReport& report);

// What dialog 161 starts from: the file's texts when it exists and holds at
// least the findings field; nothing otherwise.
std::optional<SimpleReport> ReadSimpleReport(const QString& path);

// What the printed report form shows: empty texts when the file is missing,
// the findings as far as the file holds them, the impression only when the
// findings field is complete.
SimpleReport ReadSimpleReportForPrint(const QString& path);

// Writes the whole file under a temporary name and renames it into place, so
// that a reader never sees half a report. False with the reason.
bool WriteSimpleReport(const QString& path, const SimpleReport& report, QString* reason = nullptr);

// The study the document shows, as far as the viewer knows it: the study
// block's key and instance UID, the load command's folder text, and without
// either the patient and study of the first image.
std::string StudyIdentity(CPictoriumDoc& doc);

// Clears the simple report whenever the document's study changes (also when
// the first study arrives: the file may hold the last session's findings),
// so one patient's findings never reach another's printed form.
class SimpleReportKeeper : public DocumentObserver {
 public:
  SimpleReportKeeper(CPictoriumDoc& doc, QString path);
  ~SimpleReportKeeper() override;
  SimpleReportKeeper(const SimpleReportKeeper&) = delete;
  SimpleReportKeeper& operator=(const SimpleReportKeeper&) = delete;

  // Looks at the document again; true when the report was cleared.
  bool Check();
  void OnDocumentUpdate(UpdateHint hint, int cellIndex) override;

 private:
  CPictoriumDoc& m_doc;
  QString m_path;
  std::string m_identity;
};

}  // namespace tolmar::viewer
