/*
 * Turns a file path into a LoadedFile. A path with ".JPG" is decoded by Qt and wrapped in a built
 * DICOM data set; any other path is read as DICOM. A presentation state is handed back as a data
 * set and is not built into an image. An image is built with its SOP class category. A multi-frame
 * image starts background frame reading and falls back to one full read if that cannot start.
 * Every built image is registered with the program image registry so scout lines link up.
 */
#include "viewer/ImageLoader.h"

#include <QImage>
#include <QImageReader>
#include <QString>
#include <algorithm>
#include <cstring>

#include "dicom/DicomCodec.h"
#include "dicom/DicomDataSet.h"
#include "dicom/DicomElement.h"
#include "image/DisplaySettings.h"
#include "image/ImageRegistry.h"
#include "viewer/cine/CLoadMultiframeThread.h"

namespace tolmar::viewer {
namespace {

// Trailing spaces and NULs go, because DICOM pads values with either; leading spaces are dropped
// too, so "  AB \0" becomes "AB".
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return text.substr(start);
}

std::string UpperCased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

void SetUShort(DicomDataSet& dataSet, uint16_t group, uint16_t element, uint16_t value) {
  // Little-endian, as the US value representation is stored: 512 becomes the bytes {0x00, 0x02}.
  const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
  dataSet.SetElement(DicomElement::FromBytes(group, element, vr::US, bytes));
}

}  // namespace

bool IsPresentationState(const DicomDataSet& dataSet) {
  return Trimmed(dataSet.GetText(0x0008, 0x0016)) == kPresentationStateSopClass;
}

std::unique_ptr<DicomDataSet> ReadJpegAsDataSet(const std::string& path, std::string& reason) {
  QImageReader reader(QString::fromStdString(path), "jpeg");
  QImage picture = reader.read();
  if (picture.isNull()) {
    reason = "not a readable JPEG file: " + reader.errorString().toStdString();
    return nullptr;
  }
  // Converting to RGB888 gives exactly three bytes per pixel, whatever format the decoder
  // produced.
  picture = picture.convertToFormat(QImage::Format_RGB888);
  const int width = picture.width();
  const int height = picture.height();
  // Rows and columns are 16-bit US values, so a side of more than 65535 pixels cannot be
  // described.
  if (width > 0xFFFF || height > 0xFFFF) {
    reason = "JPEG picture too large";
    return nullptr;
  }
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  std::vector<uint8_t> pixels(rowBytes * static_cast<size_t>(height));
  // Copies row by row because QImage pads each scan line to a 4-byte boundary: a 5-pixel row holds
  // 15 bytes of colour in a 16-byte line.
  for (int y = 0; y < height; ++y) {
    std::memcpy(pixels.data() + rowBytes * static_cast<size_t>(y), picture.constScanLine(y),
                rowBytes);
  }
  auto dataSet = std::make_unique<DicomDataSet>();
  // These are the DICOM pixel description elements: width as columns, height as rows, 8 bits
  // allocated and stored with high bit 7, and colour samples interleaved per pixel (planar
  // configuration 0).
  SetUShort(*dataSet, 0x0028, 0x0011, static_cast<uint16_t>(width));
  SetUShort(*dataSet, 0x0028, 0x0010, static_cast<uint16_t>(height));
  SetUShort(*dataSet, 0x0028, 0x0100, 8);
  SetUShort(*dataSet, 0x0028, 0x0101, 8);
  SetUShort(*dataSet, 0x0028, 0x0102, 7);
  SetUShort(*dataSet, 0x0028, 0x0006, 0);
  dataSet->SetElement(DicomElement::FromText(0x0028, 0x0004, vr::CS, "RGB "));
  dataSet->SetElement(DicomElement::FromBytes(0x7FE0, 0x0010, vr::OB, pixels));
  return dataSet;
}

LoadedFile::LoadedFile() = default;
LoadedFile::~LoadedFile() = default;
LoadedFile::LoadedFile(LoadedFile&&) noexcept = default;
LoadedFile& LoadedFile::operator=(LoadedFile&&) noexcept = default;

LoadedFile LoadImageFile(const std::string& path, const SopClassCategories& categories,
                         const ImageSettings& settings) {
  LoadedFile result;
  std::unique_ptr<DicomDataSet> dataSet;
  // Matches anywhere in the upper-cased path, so "scan.jpg" and "SCAN.JPG" are both read as JPEG.
  if (UpperCased(path).find(".JPG") != std::string::npos) {
    dataSet = ReadJpegAsDataSet(path, result.reason);
  } else {
    // A multi-frame file is read up to its pixel data; its frames follow from
    // the frame reader, the first at once and the rest in the background.
    DicomError error;
    dataSet = ReadDicomImage(path, ReadMode::HeaderIfMultiFrame, &error);
    if (!dataSet) result.reason = error.ToString();
  }
  if (!dataSet) return result;

  if (IsPresentationState(*dataSet)) {
    result.presentationState = std::move(dataSet);
    result.outcome = LoadOutcome::PresentationState;
    return result;
  }
  const int category = categories.CategoryOf(Trimmed(dataSet->GetText(0x0008, 0x0016)));
  // A header-only read leaves the pixel data element out but records its length; that pair is what
  // marks frames still to come.
  const bool framesToCome = !dataSet->FindElement(0x7FE0, 0x0010) && dataSet->pixelDataLength != 0;
  result.image = BuildImage(path, *dataSet, category, settings, result.reason, framesToCome);
  if (result.image && framesToCome && !StartFrameReading(*result.image, path, result.reason)) {
    // Frames the frame reader cannot cut (a palette-colour clip, say) come
    // from reading the whole file as before.
    DicomError error;
    dataSet = ReadDicomImage(path, ReadMode::FullRead, &error);
    // The image is rebuilt from the full data set without the frames-to-come flag; when that read
    // fails too, the result holds no image and the read error replaces the reason.
    result.image = dataSet ? BuildImage(path, *dataSet, category, settings, result.reason) : nullptr;
    if (!dataSet) result.reason = error.ToString();
  }
  if (result.image) {
    result.outcome = LoadOutcome::Image;
    // Scout lines: the new image gets its lines on every loaded scout (or, as
    // a scout, lines of every loaded image) as soon as it exists.
    ImageRegistry& registry = ImageRegistry::Program();
    // Registration comes before ImageLoaded, so the registry already knows the new image when it
    // links scouts and lines.
    registry.Register(result.image.get());
    registry.ImageLoaded(*result.image, CurrentDisplaySettings().checkFrameUid);
  }
  return result;
}

}  // namespace tolmar::viewer
