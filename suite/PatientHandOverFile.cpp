/*
 * Writes and reads the patient hand-over file: a fixed station field of kStationSize bytes
 * followed by a study block of kStudyRecordSize bytes. Decode fills a local copy and assigns out
 * only when both fields have been read.
 */
#include "suite/PatientHandOverFile.h"

#include "dicom/ByteReader.h"
#include "dicom/ByteWriter.h"
#include "suite/RecordBlocks.h"

namespace tolmar::suite {

StartFileError PatientHandOverFile::Encode(std::vector<std::uint8_t>& out) const {
  if (studyBlock.size() != kStudyRecordSize) return StartFileError::BadBlockSize;
  // A station name longer than kStationSize - 1 bytes is cut, not refused.
  ByteWriter writer;
  // The last byte stays zero so the station text is always terminated.
  writer.FixedText(std::string_view(station).substr(0, kStationSize - 1), kStationSize);
  writer.Bytes(studyBlock);
  out = writer.Take();
  return StartFileError::None;
}

StartFileError PatientHandOverFile::Decode(std::span<const std::uint8_t> bytes,
                                           PatientHandOverFile& out) {
  ByteReader reader(bytes);
  PatientHandOverFile file;
  std::string stationField;
  if (!reader.Bytes(kStationSize, stationField) ||
      !reader.Bytes(kStudyRecordSize, file.studyBlock))
    return StartFileError::Truncated;
  // The station text ends at the first zero byte; if there is none, all kStationSize bytes are
  // kept. Bytes after the study block are not checked.
  file.station = stationField.substr(0, stationField.find('\0'));
  out = std::move(file);
  return StartFileError::None;
}

}  // namespace tolmar::suite
