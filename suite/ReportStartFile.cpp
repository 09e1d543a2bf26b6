/*
 * Writes and reads the report start file: a zero-padded mode field, the study block, the fixed
 * part of the report block, then each entry of texts as a counted text. Decode accepts only the
 * kModifyReport mode and checks every length before reading it. It assigns out only after the
 * whole file has been read.
 */
#include "suite/ReportStartFile.h"

#include "dicom/ByteReader.h"
#include "dicom/ByteWriter.h"
#include "suite/RecordBlocks.h"

namespace tolmar::suite {

StartFileError ReportStartFile::Encode(std::vector<std::uint8_t>& out) const {
  if (studyBlock.size() != kStudyRecordSize || reportBlock.size() != kReportRecordFixedSize)
    return StartFileError::BadBlockSize;
  ByteWriter writer;
  // Encode writes any mode. Decode rejects every mode except kModifyReport, so a file written with
  // another mode does not read back.
  writer.FixedText(mode, kModeSize);
  writer.Bytes(studyBlock);
  writer.Bytes(reportBlock);
  for (const std::string& text : texts) {
    // An over-long text stops the encoding and leaves out unchanged.
    if (!writer.CountedText(text, kMaxCountedTextLength)) return StartFileError::TextTooLong;
  }
  out = writer.Take();
  return StartFileError::None;
}

StartFileError ReportStartFile::Decode(std::span<const std::uint8_t> bytes, ReportStartFile& out) {
  ByteReader reader(bytes);
  ReportStartFile file;
  std::string modeField;
  if (!reader.Bytes(kModeSize, modeField)) return StartFileError::Truncated;
  // The field is zero-padded; the text ends at its first zero and is then
  // right-trimmed of blanks.
  file.mode = modeField.substr(0, modeField.find('\0'));
  while (!file.mode.empty() && (file.mode.back() == ' ' || file.mode.back() == '\t'))
    file.mode.pop_back();
  // The mode is checked before the blocks are read, so a file with a wrong mode reports BadMode
  // even when it is also short.
  if (file.mode != kModifyReport) return StartFileError::BadMode;
  if (!reader.Bytes(kStudyRecordSize, file.studyBlock) ||
      !reader.Bytes(kReportRecordFixedSize, file.reportBlock))
    return StartFileError::Truncated;
  // Decode reads as many counted texts as the texts member of a fresh ReportStartFile holds.
  for (std::string& text : file.texts) {
    std::uint32_t length = 0;
    if (!reader.U32(length)) return StartFileError::Truncated;
    if (length > kMaxCountedTextLength) return StartFileError::TextTooLong;
    if (!reader.Bytes(length, text)) return StartFileError::Truncated;
  }
  out = std::move(file);
  return StartFileError::None;
}

}  // namespace tolmar::suite
