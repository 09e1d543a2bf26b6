/*
 * Maps REPORT_RECORD fields to numeric column ids for reading and writing them as text, and
 * converts the record to and from bytes. The byte form is a fixed part of 32-bit integers,
 * NUL-padded fixed-width texts, two pad bytes and doubles, followed by counted memo texts. Column
 * lookups go through FindInteger and FindText, and ids 105–107 are handled directly as the numeric
 * spares. FromBytes reads the fixed part through ReadFixedPart and then the memos, and it replaces
 * the record only when everything parsed.
 */
#include "database/ReportRecord.h"

#include <cstdio>
#include <cstdlib>

#include "database/TextCut.h"
#include "dicom/ByteReader.h"
#include "dicom/ByteWriter.h"
#include "database/StudyRecord.h"

namespace tolmar::db {
namespace {

// Each size includes the terminating NUL, so a UID field holds at most 64 bytes of text.
constexpr size_t kUidSize = 65;
constexpr size_t kDateSize = 11;
constexpr size_t kUserSize = 21;
constexpr size_t kSpareSize = 51;
constexpr size_t kReservedSize = 2;

// Always two decimals, so 3.14159 reads back as "3.14" and a get/set round trip loses precision.
std::string FormatDouble(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// There is no end check: text that is not a number gives 0.0, and "12abc" gives 12.
double ParseDouble(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Fixed-width text fields by column id, with their field size.
struct TextSlot {
  std::string* value;
  size_t size;
};

// Ids 98–104 map to F_RPT_SPARE at index id minus 98, e.g. 100 maps to F_RPT_SPARE[2]. Ids that
// hold no text answer a null value.
TextSlot FindText(REPORT_RECORD& r, int id) {
  switch (id) {
    case 93: return {&r.F_RPT_UID, kUidSize};
    case 94: return {&r.F_RPT_WRITE_DATE, kDateSize};
    case 95: return {&r.F_RPT_AUDIT_DATE, kDateSize};
    case 96: return {&r.F_RPT_WRITER, kUserSize};
    case 97: return {&r.F_RPT_AUDITOR, kUserSize};
    default: break;
  }
  if (id >= 98 && id <= 104) return {&r.F_RPT_SPARE[static_cast<size_t>(id - 98)], kSpareSize};
  // Memo texts have no fixed size; 0 means "any length".
  if (id >= 108 && id <= 112) return {&r.F_MEMO_SPARE[static_cast<size_t>(id - 108)], 0};
  if (id == 113) return {&r.F_RPT_IMG_LIST, 0};
  return {nullptr, 0};
}

int32_t* FindInteger(REPORT_RECORD& r, int id) {
  switch (id) {
    case 90: return &r.F_RPT_ID;
    case 20: return &r.F_STU_ID;
    case 91: return &r.F_FMT_ID;
    case 92: return &r.F_RPT_FLAG;
    default: return nullptr;
  }
}

}  // namespace

bool REPORT_RECORD::HasColumn(int columnId) const {
  // The const_cast lets const readers reuse the non-const finders; nothing is written through the
  // pointers here.
  auto& self = const_cast<REPORT_RECORD&>(*this);
  return FindInteger(self, columnId) != nullptr || FindText(self, columnId).value != nullptr ||
         (columnId >= 105 && columnId <= 107);
}

std::string REPORT_RECORD::GetColumn(int columnId) const {
  auto& self = const_cast<REPORT_RECORD&>(*this);
  if (const int32_t* number = FindInteger(self, columnId)) return std::to_string(*number);
  // The numeric spares are not found by either finder, so each method handles them itself.
  if (columnId >= 105 && columnId <= 107) {
    return FormatDouble(F_RPT_SPARE_NUM[static_cast<size_t>(columnId - 105)]);
  }
  if (const TextSlot slot = FindText(self, columnId); slot.value) return *slot.value;
  // An unknown id gives the same empty string as an empty text; use HasColumn to tell the two
  // apart.
  return {};
}

bool REPORT_RECORD::SetColumn(int columnId, const std::string& value) {
  if (int32_t* number = FindInteger(*this, columnId)) {
    *number = ParseRecordInteger(value);
    return true;
  }
  if (columnId >= 105 && columnId <= 107) {
    F_RPT_SPARE_NUM[static_cast<size_t>(columnId - 105)] = ParseDouble(value);
    return true;
  }
  const TextSlot slot = FindText(*this, columnId);
  // An unknown id answers false and leaves the record unchanged.
  if (!slot.value) return false;
  *slot.value = slot.size == 0 ? CutText(value, kMaxCountedText) : CutText(value, slot.size - 1);
  return true;
}

std::array<const std::string*, REPORT_RECORD::kMemoCount> REPORT_RECORD::Memos() const {
  // This order, five memo spares then the image list, fixes the memo order in the byte form for
  // both ToBytes and FromBytes.
  return {&F_MEMO_SPARE[0], &F_MEMO_SPARE[1], &F_MEMO_SPARE[2],
          &F_MEMO_SPARE[3], &F_MEMO_SPARE[4], &F_RPT_IMG_LIST};
}

std::array<std::string*, REPORT_RECORD::kMemoCount> REPORT_RECORD::Memos() {
  return {&F_MEMO_SPARE[0], &F_MEMO_SPARE[1], &F_MEMO_SPARE[2],
          &F_MEMO_SPARE[3], &F_MEMO_SPARE[4], &F_RPT_IMG_LIST};
}

std::vector<uint8_t> REPORT_RECORD::FixedPartBytes() const {
  std::vector<uint8_t> out;
  out.reserve(kFixedSize);
  ByteWriter writer(std::move(out));
  // A text field holds at most its size less one byte, cut between characters, and a NUL.
  const auto fixedText = [&writer](const std::string& text, size_t size) {
    // For example, a UID gets at most 64 bytes of text and is padded to 65.
    writer.FixedText(CutText(text, size - 1), size);
  };
  writer.I32(F_RPT_ID);
  writer.I32(F_STU_ID);
  writer.I32(F_FMT_ID);
  writer.I32(F_RPT_FLAG);
  fixedText(F_RPT_UID, kUidSize);
  fixedText(F_RPT_WRITE_DATE, kDateSize);
  fixedText(F_RPT_AUDIT_DATE, kDateSize);
  fixedText(F_RPT_WRITER, kUserSize);
  fixedText(F_RPT_AUDITOR, kUserSize);
  for (const auto& spare : F_RPT_SPARE) fixedText(spare, kSpareSize);
  // Two bytes that align the floating fields on eight bytes.
  writer.Zeros(kReservedSize);
  for (double spare : F_RPT_SPARE_NUM) writer.F64(spare);
  return writer.Take();
}

bool REPORT_RECORD::ReadFixedPart(std::span<const uint8_t> bytes) {
  // Shorter input is refused; longer input is allowed, and only its first kFixedSize bytes are
  // read.
  if (bytes.size() < kFixedSize) return false;
  // Parsing goes into a fresh record, so a failure midway leaves this one untouched.
  REPORT_RECORD parsed;
  ByteReader reader(bytes.first(kFixedSize));
  bool ok = reader.I32(parsed.F_RPT_ID) && reader.I32(parsed.F_STU_ID) &&
            reader.I32(parsed.F_FMT_ID) && reader.I32(parsed.F_RPT_FLAG) &&
            reader.FixedText(kUidSize, parsed.F_RPT_UID) &&
            reader.FixedText(kDateSize, parsed.F_RPT_WRITE_DATE) &&
            reader.FixedText(kDateSize, parsed.F_RPT_AUDIT_DATE) &&
            reader.FixedText(kUserSize, parsed.F_RPT_WRITER) &&
            reader.FixedText(kUserSize, parsed.F_RPT_AUDITOR);
  // The && short-circuits, so after the first failed read no further reads are made.
  for (auto& spare : parsed.F_RPT_SPARE) ok = ok && reader.FixedText(kSpareSize, spare);
  ok = ok && reader.Skip(kReservedSize);
  for (double& spare : parsed.F_RPT_SPARE_NUM) ok = ok && reader.F64(spare);
  if (!ok) return false;
  // The fixed part carries no texts of its own beyond its fields; keep ours.
  auto memos = Memos();
  auto parsedMemos = parsed.Memos();
  // The memos are moved into the parsed record before it replaces this one, so they survive the
  // assignment.
  for (size_t i = 0; i < kMemoCount; ++i) *parsedMemos[i] = std::move(*memos[i]);
  *this = std::move(parsed);
  return true;
}

std::vector<uint8_t> REPORT_RECORD::ToBytes() const {
  ByteWriter writer(FixedPartBytes());
  for (const std::string* memo : Memos()) {
    writer.CountedText(CutText(*memo, kMaxCountedText), kMaxCountedText);
  }
  return writer.Take();
}

bool REPORT_RECORD::FromBytes(std::span<const uint8_t> bytes, size_t* consumed) {
  REPORT_RECORD parsed;
  // The fresh record's memos start empty and are then filled from the bytes after the fixed part.
  if (!parsed.ReadFixedPart(bytes)) return false;
  ByteReader reader(bytes.subspan(kFixedSize));
  for (std::string* memo : parsed.Memos()) {
    if (!reader.CountedText(*memo, kMaxCountedText)) return false;
  }
  // The count covers the fixed part plus the memo bytes, so a caller can step to the next record
  // in a buffer.
  if (consumed) *consumed = kFixedSize + reader.Position();
  *this = std::move(parsed);
  return true;
}

std::string ReadRecordColumn(const STUDY_RECORD& study, const REPORT_RECORD& report,
                             int columnId) {
  // When both records know the id, the study's value wins.
  if (study.HasColumn(columnId)) return study.GetColumn(columnId);
  return report.GetColumn(columnId);
}

bool WriteRecordColumn(STUDY_RECORD& study, REPORT_RECORD& report, int columnId,
                       const std::string& value) {
  // Both setters always run, so an id known to both records is written to each; the answer is true
  // if either one took it.
  const bool inStudy = study.SetColumn(columnId, value);
  const bool inReport = report.SetColumn(columnId, value);
  return inStudy || inReport;
}

}  // namespace tolmar::db
