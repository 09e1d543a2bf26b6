/*
 * Writes and reads the viewer start file: the two bytes "QV", a 32-bit length, that many bytes of
 * entry list, and then the study block. Decode checks the magic and bounds the length by the bytes
 * that remain. It refuses a list that splits into no items and assigns out only on success.
 */
#include "suite/ViewerStartFile.h"

#include "dicom/ByteReader.h"
#include "dicom/ByteWriter.h"
#include "suite/ItemText.h"
#include "suite/RecordBlocks.h"

namespace tolmar::suite {

StartFileError ViewerStartFile::Encode(std::vector<std::uint8_t>& out) const {
  if (studyBlock.size() != kStudyRecordSize) return StartFileError::BadBlockSize;
  // The length field is 32 bits wide, so a longer list cannot be written.
  if (entryList.size() > 0xFFFFFFFFu) return StartFileError::TextTooLong;
  ByteWriter writer;
  writer.Bytes(std::string_view("QV"));
  writer.U32(static_cast<std::uint32_t>(entryList.size()));
  writer.Bytes(entryList);
  writer.Bytes(studyBlock);
  out = writer.Take();
  return StartFileError::None;
}

StartFileError ViewerStartFile::Decode(std::span<const std::uint8_t> bytes, ViewerStartFile& out) {
  ByteReader reader(bytes);
  std::string magic;
  if (!reader.Bytes(2, magic)) return StartFileError::Truncated;
  if (magic != "QV") return StartFileError::BadMagic;
  std::uint32_t length = 0;
  // The length is checked against the remaining bytes before anything is read.
  if (!reader.U32(length) || length > reader.Remaining()) return StartFileError::Truncated;
  ViewerStartFile file;
  if (!reader.Bytes(length, file.entryList) ||
      !reader.Bytes(kStudyRecordSize, file.studyBlock))
    return StartFileError::Truncated;
  // A list that splits into no items is refused as NoEntries even though all its bytes were read.
  if (SplitItems(file.entryList).empty()) return StartFileError::NoEntries;
  out = std::move(file);
  return StartFileError::None;
}

}  // namespace tolmar::suite
