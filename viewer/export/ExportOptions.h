#pragma once

#include <QString>
#include <optional>

#include "image/ImageRect.h"

namespace tolmar::viewer {

// The formats of the export dialog's combo box, in its order.
enum class ExportFormat : int {
  Bmp = 0,
  Jpeg = 1,
  Avi = 2,
  Dicom = 3,        // "DICOM格式": the data set alone (writer mode 1), ".DCM"
  DicomPart10 = 4,  // "DICOM Part10格式": preamble and meta header (mode 2), ".IMG"
  Dump = 5,
};
inline constexpr int kExportFormatCount = 6;

// ".BMP", ".JPG", ".AVI", ".DCM", ".IMG" or ".txt".
QString ExportExtension(ExportFormat format);

// Which images an export takes: every image of every cell, the images whose
// selected flag is set, or the current image alone (the dialog's radio buttons).
enum class ExportRange { All, Selected, Current };

enum class AviCodec { Uncompressed, MotionJpeg };

// What the compression question of an AVI export answers.
struct AviOptions {
  AviCodec codec = AviCodec::MotionJpeg;
  int quality = 90;  // Motion JPEG, 1..100
};

// The frame period of exported clips: 50 ms, 20 frames a second.
inline constexpr int kAviFramePeriodMs = 50;

struct ExportOptions {
  ExportFormat format = ExportFormat::Jpeg;
  QString folder;
  // JPEG only: the part of the bitmap to keep, in image pixels.
  std::optional<ImageRect> crop;
  // DICOM formats: the suite's own compressions become what any toolkit reads.
  bool standardForm = false;
};

// Quality of JPEG exports (clips take theirs from AviOptions).
inline constexpr int kJpegExportQuality = 100;

}  // namespace tolmar::viewer
