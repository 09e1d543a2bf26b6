/*
 * Writes and reads the capture start file as one flat byte record: kind and command number as
 * 32-bit integers, the function name and device text as counted texts, then a study block of
 * exactly kStudyRecordSize bytes. Encode and Decode keep the same field order. Decode fills a
 * local copy, so out is changed only on success. ClearStudyUid zeroes the UID field inside a study
 * block.
 */
#include "suite/CaptureStartFile.h"

#include <algorithm>

#include "dicom/ByteReader.h"
#include "dicom/ByteWriter.h"
#include "suite/RecordBlocks.h"

namespace tolmar::suite {

StartFileError CaptureStartFile::Encode(std::vector<std::uint8_t>& out) const {
  // A block of the wrong size is refused before anything is written, so out keeps its old
  // contents.
  if (studyBlock.size() != kStudyRecordSize) return StartFileError::BadBlockSize;
  ByteWriter writer;
  writer.I32(static_cast<std::int32_t>(kind));
  writer.I32(commandNumber);
  // An over-long text stops the encoding and leaves out unchanged.
  if (!writer.CountedText(functionName, kMaxCountedTextLength) ||
      !writer.CountedText(deviceText, kMaxCountedTextLength))
    return StartFileError::TextTooLong;
  writer.Bytes(studyBlock);
  out = writer.Take();
  return StartFileError::None;
}

StartFileError CaptureStartFile::Decode(std::span<const std::uint8_t> bytes,
                                        CaptureStartFile& out) {
  ByteReader reader(bytes);
  CaptureStartFile file;
  std::int32_t kind = 0;
  if (!reader.I32(kind) || !reader.I32(file.commandNumber))
    return StartFileError::Truncated;
  file.kind = static_cast<CaptureKind>(kind);
  // Each text is a 32-bit length followed by that many bytes. The length is checked against the
  // limit before any bytes are read, so a huge length gives TextTooLong rather than a huge read.
  for (std::string* text : {&file.functionName, &file.deviceText}) {
    std::uint32_t length = 0;
    if (!reader.U32(length)) return StartFileError::Truncated;
    if (length > kMaxCountedTextLength) return StartFileError::TextTooLong;
    if (!reader.Bytes(length, *text)) return StartFileError::Truncated;
  }
  if (!reader.Bytes(kStudyRecordSize, file.studyBlock)) return StartFileError::Truncated;
  out = std::move(file);
  return StartFileError::None;
}

void ClearStudyUid(std::vector<std::uint8_t>& studyBlock) {
  // A block too short to hold the whole UID field is left untouched.
  if (studyBlock.size() < kStudyUidOffset + kStudyUidSize) return;
  std::fill_n(studyBlock.begin() + static_cast<std::ptrdiff_t>(kStudyUidOffset), kStudyUidSize,
              std::uint8_t{0});
}

}  // namespace tolmar::suite
