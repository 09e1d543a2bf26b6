/*
 * Builds small DICOM data sets in memory for the viewer tests and writes them to files.
 * MakeImageDataSet fills a single-frame image from an ImageSpec. MakeClipDataSet starts from that
 * image and swaps in multi-frame pixels computed by ClipValue, so tests can check decoded pixels
 * against the same formula. The Write functions pass a data set to WriteDicomFile in the explicit
 * Part 10 layout, and WriteClipFile can then cut the file short. PrivateProfileFolder points
 * XDG_CONFIG_HOME at a temporary folder while it lives.
 */
#include "ViewerFixtures.h"

#include <QFile>

#include "dicom/DicomCodec.h"
#include "dicom/DicomDataSet.h"
#include "dicom/DicomElement.h"
#include "image/ImageFactory.h"

namespace tolmar::viewer::test {
namespace {

void Text(DicomDataSet& d, uint16_t group, uint16_t element, uint16_t vrCode,
          const std::string& text) {
  d.SetElement(DicomElement::FromText(group, element, vrCode, text));
}

void UShort(DicomDataSet& d, uint16_t group, uint16_t element, int value) {
  // Two little-endian bytes: 0x0102 gives {0x02, 0x01}. Only the low 16 bits are kept, so 70000
  // would be stored as 4464.
  const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF),
                            static_cast<uint8_t>((value >> 8) & 0xFF)};
  d.SetElement(DicomElement::FromBytes(group, element, vr::US, bytes));
}

}  // namespace

PrivateProfileFolder::PrivateProfileFolder()
    : m_hadOld(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")), m_old(qgetenv("XDG_CONFIG_HOME")) {
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
}

PrivateProfileFolder::~PrivateProfileFolder() {
  if (m_hadOld) {
    qputenv("XDG_CONFIG_HOME", m_old);
  } else {
    qunsetenv("XDG_CONFIG_HOME");
  }
}

std::unique_ptr<DicomDataSet> MakeImageDataSet(const ImageSpec& shape) {
  auto d = std::make_unique<DicomDataSet>();
  Text(*d, 0x0008, 0x0016, vr::UI, "1.2.840.10008.5.1.4.1.1.2");
  Text(*d, 0x0008, 0x0018, vr::UI,
       "1.2.826.0.1.3680043.9.7777." + std::to_string(shape.series) + "." +
           std::to_string(shape.instance));
  Text(*d, 0x0008, 0x0060, vr::CS, shape.modality);
  Text(*d, 0x0010, 0x0020, vr::LO, shape.patientId);
  Text(*d, 0x0020, 0x0011, vr::IS, std::to_string(shape.series));
  Text(*d, 0x0020, 0x0013, vr::IS, std::to_string(shape.instance));
  const bool colour = shape.photometric == "RGB";
  const int samples = colour ? 3 : 1;
  UShort(*d, 0x0028, 0x0002, samples);
  Text(*d, 0x0028, 0x0004, vr::CS, shape.photometric);
  UShort(*d, 0x0028, 0x0010, shape.rows);
  UShort(*d, 0x0028, 0x0011, shape.columns);
  UShort(*d, 0x0028, 0x0100, shape.bitsAllocated);
  // 16 bits allocated gives 12 stored bits (high bit 11); 8 or fewer gives 8 (high bit 7).
  const int stored = shape.bitsAllocated > 8 ? std::min(shape.bitsAllocated, 12) : 8;
  UShort(*d, 0x0028, 0x0101, stored);
  UShort(*d, 0x0028, 0x0102, stored - 1);
  UShort(*d, 0x0028, 0x0103, 0);
  Text(*d, 0x0028, 0x1050, vr::DS, "100");
  Text(*d, 0x0028, 0x1051, vr::DS, "400");
  const size_t bytesPerSample = shape.bitsAllocated > 8 ? 2 : 1;
  // The default 8 by 8 grey image at 16 bits needs 8*8*1*2 = 128 bytes.
  std::vector<uint8_t> pixels(static_cast<size_t>(shape.rows * shape.columns * samples) *
                              bytesPerSample);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint8_t>(i * 7 + shape.instance);
  if (bytesPerSample == 2) {
    // Each odd (high) byte is masked to four bits, which keeps every 16-bit sample below 4096.
    // With instance 1 the first sample is bytes 1 and 8: 8*256+1 = 2049.
    for (size_t i = 1; i < pixels.size(); i += 2) pixels[i] &= 0x0F;
  }
  d->SetElement(
      DicomElement::FromBytes(0x7FE0, 0x0010, bytesPerSample == 2 ? vr::OW : vr::OB, pixels));
  return d;
}

std::unique_ptr<DicomImage> MakeImage(const ImageSpec& shape) {
  auto dataSet = MakeImageDataSet(shape);
  std::string reason;
  return BuildImage("memory", *dataSet, 255, ImageSettings{}, reason);
}

bool WriteImageFile(const QString& path, const ImageSpec& shape) {
  return WriteDicomFile(QFile::encodeName(path).toStdString(), FileLayout::PartTenExplicit,
                        MakeImageDataSet(shape));
}

// The value is kept to 12 bits. Frame 2, x 3, y 1 gives 194+13+3 = 210; frame 50 at the origin
// gives 4850 & 4095 = 755.
int ClipValue(int frame, int x, int y) { return (frame * 97 + y * 13 + x) & 0x0FFF; }

std::unique_ptr<DicomDataSet> MakeClipDataSet(const ClipSpec& clip) {
  ImageSpec shape;
  shape.rows = clip.rows;
  shape.columns = clip.columns;
  shape.modality = clip.modality;
  shape.series = clip.series;
  // Uses ImageSpec's other defaults (16 bits allocated, instance 1, MONOCHROME2), then sets the
  // class UID again, adds the frame count and replaces the pixel data.
  auto d = MakeImageDataSet(shape);
  Text(*d, 0x0008, 0x0016, vr::UI, "1.2.840.10008.5.1.4.1.1.12.1");
  Text(*d, 0x0028, 0x0008, vr::IS, std::to_string(clip.frames));
  // The default clip holds 10*16*20*2 = 6400 bytes, frame by frame, row by row, low byte first.
  std::vector<uint8_t> pixels(static_cast<size_t>(clip.frames) * clip.rows * clip.columns * 2);
  size_t at = 0;
  for (int f = 0; f < clip.frames; ++f) {
    for (int y = 0; y < clip.rows; ++y) {
      for (int x = 0; x < clip.columns; ++x) {
        const int value = ClipValue(f, x, y);
        pixels[at++] = static_cast<uint8_t>(value & 0xFF);
        pixels[at++] = static_cast<uint8_t>(value >> 8);
      }
    }
  }
  d->SetElement(DicomElement::FromBytes(0x7FE0, 0x0010, vr::OW, pixels));
  return d;
}

bool WriteClipFile(const QString& path, const ClipSpec& clip) {
  const std::string file = QFile::encodeName(path).toStdString();
  if (!WriteDicomFile(file, FileLayout::PartTenExplicit, MakeClipDataSet(clip))) return false;
  // Any negative count leaves the file whole.
  if (clip.pixelBytesWritten < 0) return true;
  const long long whole = 2LL * clip.frames * clip.rows * clip.columns;
  QFile written(path);
  // The new size is the size minus the full pixel length plus the bytes kept. This trims only
  // pixel data when pixel data ends the file. With 6400 bytes and pixelBytesWritten 1000, the file
  // loses 5400 bytes.
  return written.resize(written.size() - whole + clip.pixelBytesWritten);
}

bool WritePresentationStateFile(const QString& path) {
  // Only the class UID, instance UID and modality PR are set; the file has no pixel data.
  auto d = std::make_unique<DicomDataSet>();
  Text(*d, 0x0008, 0x0016, vr::UI, "1.2.840.10008.5.1.4.1.1.11.1");
  Text(*d, 0x0008, 0x0018, vr::UI, "1.2.826.0.1.3680043.9.7777.99");
  Text(*d, 0x0008, 0x0060, vr::CS, "PR");
  return WriteDicomFile(QFile::encodeName(path).toStdString(), FileLayout::PartTenExplicit,
                        std::move(d));
}

}  // namespace tolmar::viewer::test
