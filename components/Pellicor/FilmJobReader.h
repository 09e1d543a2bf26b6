#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pellicor {

// One film job as the viewer hands it over in the swap area (see the viewer's
// film/FilmHandOver.h for the layout), read independently of the writer.
struct JobImage {
  std::string path;
  std::vector<uint8_t> state;  // the image's state record
};

struct JobCell {
  int rows = 1;
  int columns = 1;
  std::vector<JobImage> images;
};

struct FilmJobRecord {
  QByteArray folderText;            // as stored (the suite's code page)
  std::vector<uint8_t> studyBlock;  // 1412 bytes
  std::vector<JobCell> cells;
};

// Paths and state records longer than this are refused as damaged.
inline constexpr uint32_t kMaxPathLength = 4096;

// Reads a job from the used part of the swap area, busy flag first. False
// with the reason when a record is missing, out of order or runs past the end.
bool ReadFilmJob(std::span<const uint8_t> bytes, FilmJobRecord& job, QString& reason);

}  // namespace pellicor
