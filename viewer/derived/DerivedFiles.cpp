/*
 * Builds derived DICOM files from a viewed image and writes them. ReadDerivedTemplate reads a
 * file's header without its pixels or meta group. PutStoredFrame puts one held frame, with a
 * matching pixel description, into such a data set. The sinks encode the result and store it
 * either as a temporary file handed to OwnedFiles or as a numbered file in a folder. NewUid and
 * DecimalText give the identifier and number texts the elements need.
 */
#include "viewer/derived/DerivedFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

#include "dicom/DicomCodec.h"
#include "dicom/DicomDataSet.h"
#include "image/GreyImage16.h"
#include "image/OwnedFiles.h"
#include "suite/TempFiles.h"

namespace tolmar::viewer {
namespace {

void SetUShort(DicomDataSet& d, uint16_t group, uint16_t element, int value) {
  // Low byte first: 512 gives bytes 0x00, 0x02.
  const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF),
                            static_cast<uint8_t>((value >> 8) & 0xFF)};
  d.SetElement(DicomElement::FromBytes(group, element, vr::US, bytes));
}

// Texts are padded to an even length with a blank, UIDs with a zero byte.
void SetText(DicomDataSet& d, uint16_t group, uint16_t element, uint16_t vrCode, std::string text) {
  if (text.size() % 2 != 0 && vrCode != vr::UI) text += ' ';
  d.SetElement(DicomElement::FromText(group, element, vrCode, text));
}

void RemoveGroup(DicomDataSet& d, uint16_t group) {
  // The element numbers are gathered first and removed afterwards, so the walk over SortedElements
  // is not changed under it.
  std::vector<uint16_t> elements;
  for (const DicomElement* e : d.SortedElements()) {
    if (e->group == group) elements.push_back(e->element);
  }
  for (const uint16_t element : elements) d.RemoveElement(group, element);
}

int BitLength(unsigned value) {
  // Counts up to the highest set bit: 4095 gives 12, 4096 gives 13, 0 gives 0.
  int bits = 0;
  while (value != 0) {
    ++bits;
    value >>= 1;
  }
  return bits;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    // write may store fewer bytes than asked; the loop goes on from where it stopped and retries a
    // call cut short by a signal.
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string NewUid() {
  static std::mutex mutex;
  static std::random_device device;
  // 128 bits as four 32-bit limbs, most significant first, divided down by ten.
  uint32_t limbs[4];
  {
    std::lock_guard lock(mutex);
    // Four 32-bit draws make 128 bits; the lock keeps the shared random_device to one caller at a
    // time.
    for (uint32_t& limb : limbs) limb = device();
  }
  std::string digits;
  bool nonZero = true;
  // Each pass divides the whole 128-bit number by ten, limb by limb with the remainder carried
  // down, and puts the remainder in front. A value of 1234 gives 4, 3, 2, 1 and the text "1234",
  // stopping after the pass whose quotient is zero.
  while (nonZero) {
    uint64_t remainder = 0;
    nonZero = false;
    for (uint32_t& limb : limbs) {
      const uint64_t value = (remainder << 32) | limb;
      limb = static_cast<uint32_t>(value / 10);
      remainder = value % 10;
      nonZero = nonZero || limb != 0;
    }
    digits.insert(digits.begin(), static_cast<char>('0' + remainder));
  }
  // The 2.25 root takes a UUID written as a decimal integer; 128 bits give at most 39 digits.
  return "2.25." + digits;
}

std::unique_ptr<DicomDataSet> ReadDerivedTemplate(const std::string& path) {
  // Only the header is read; the pixel data, Number of Frames and the recorded pixel length are
  // cleared so each frame can add its own.
  auto dataSet = ReadDicomFile(path, ReadMode::HeaderOnly);
  if (!dataSet) return nullptr;
  DropSourceEncoding(*dataSet);
  dataSet->RemoveElement(0x7FE0, 0x0010);
  dataSet->RemoveElement(0x0028, 0x0008);
  dataSet->pixelDataLength = 0;
  return dataSet;
}

void DropSourceEncoding(DicomDataSet& dataSet) {
  // Group 0x0002 is the source file's meta information, including its transfer syntax.
  RemoveGroup(dataSet, 0x0002);
  // Compression markers describe the pixels of the source file, not ours.
  RemoveGroup(dataSet, 0x0500);
}

std::string DecimalText(double value) {
  // Non-finite values give "0". Whole numbers below 1e15 have no decimal point, so 40.0 gives
  // "40". Others take six significant digits, so 0.0012345678 gives "0.00123457".
  if (!std::isfinite(value)) return "0";
  if (value == std::floor(value) && std::abs(value) < 1e15)
    return std::to_string(static_cast<long long>(value));
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

bool PutStoredFrame(DicomDataSet& d, const DicomImage& image, int frame) {
  const FrameBuffer* stored = image.Frame(frame);
  // A missing frame, or one shorter than the stored frame size, is refused before d is changed.
  if (!stored || stored->size() < image.StoredFrameSize()) return false;
  const int rows = image.Rows();
  const int columns = image.Columns();
  const int bytes = image.BytesPerPixel();
  const size_t rowStride = static_cast<size_t>(image.PaddedColumns()) * bytes;
  const size_t rowBytes = static_cast<size_t>(columns) * bytes;
  std::vector<uint8_t> pixels(rowBytes * static_cast<size_t>(rows));
  // Row padding is dropped: 510 columns padded to 512 at 2 bytes lose 4 bytes per row.
  for (int y = 0; y < rows; ++y) {
    std::memcpy(pixels.data() + rowBytes * y, stored->data() + rowStride * y, rowBytes);
  }
  SetUShort(d, 0x0028, 0x0010, rows);
  SetUShort(d, 0x0028, 0x0011, columns);
  if (image.Type() == PixelType::Colour) {
    SetUShort(d, 0x0028, 0x0103, 0);
    // Held as blue, green, red: written as red, green, blue, interleaved.
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) std::swap(pixels[i], pixels[i + 2]);
    SetUShort(d, 0x0028, 0x0002, 3);
    SetText(d, 0x0028, 0x0004, vr::CS, "RGB");
    SetUShort(d, 0x0028, 0x0006, 0);
    SetUShort(d, 0x0028, 0x0100, 8);
    SetUShort(d, 0x0028, 0x0101, 8);
    SetUShort(d, 0x0028, 0x0102, 7);
    // The palette of a palette-colour source is in the values now.
    constexpr uint16_t kPaletteElements[] = {0x1101, 0x1102, 0x1103, 0x1199, 0x1201,
                                             0x1202, 0x1203, 0x1221, 0x1222, 0x1223};
    for (const uint16_t element : kPaletteElements) d.RemoveElement(0x0028, element);
    d.SetElement(DicomElement::FromBytes(0x7FE0, 0x0010, vr::OB, pixels));
    return true;
  }
  SetUShort(d, 0x0028, 0x0002, 1);
  SetText(d, 0x0028, 0x0004, vr::CS, image.Photometric());
  // The frames hold the values after the bit shift of the source: their high
  // bit is the top of the stored bits.
  int bitsStored = image.BitsStored();
  if (bytes == 2) {
    const auto* values = reinterpret_cast<const uint16_t*>(pixels.data());
    unsigned largest = 0;
    // The largest value decides how many bits the unsigned output needs.
    for (size_t i = 0; i < pixels.size() / 2; ++i) largest = std::max<unsigned>(largest, values[i]);
    const auto* grey16 = dynamic_cast<const GreyImage16*>(&image);
    const bool keepsFull = grey16 && grey16->KeepsFull16Bit();
    // With "Full16Bit" the values are the file's own, signed or not, and keep
    // its pixel representation. Otherwise they are made unsigned (and a CT is
    // moved up), so they may need more bits than the source stored.
    if (!keepsFull) {
      SetUShort(d, 0x0028, 0x0103, 0);
      // 12 stored bits and a largest value of 5000 give 13.
      bitsStored = std::max(bitsStored, BitLength(largest));
    }
    SetUShort(d, 0x0028, 0x0100, 16);
    if (grey16) {
      // Rescale intercept and slope come from the 16-bit image rather than from the file's header.
      SetText(d, 0x0028, 0x1052, vr::DS, DecimalText(grey16->Intercept()));
      SetText(d, 0x0028, 0x1053, vr::DS, DecimalText(grey16->Slope()));
    }
    d.SetElement(DicomElement::FromBytes(0x7FE0, 0x0010, vr::OW, pixels));
  } else {
    // 8-bit grey frames are written unsigned with eight bits allocated; bitsStored keeps the
    // source's value.
    SetUShort(d, 0x0028, 0x0100, 8);
    SetUShort(d, 0x0028, 0x0103, 0);
    d.SetElement(DicomElement::FromBytes(0x7FE0, 0x0010, vr::OB, pixels));
  }
  SetUShort(d, 0x0028, 0x0101, bitsStored);
  // The high bit is one below bits stored: 13 stored gives 12.
  SetUShort(d, 0x0028, 0x0102, bitsStored - 1);
  // A modality table the viewer applied is in the values already.
  if (image.Settings().loadLut) d.RemoveElement(0x0028, 0x3000);
  return true;
}

std::string TempFileSink::Write(std::unique_ptr<DicomDataSet> dataSet, int, std::string& reason) {
  std::vector<uint8_t> bytes;
  DicomError error;
  // An encoding failure returns an empty path with the encoder's reason.
  if (!EncodeDicomFile(FileLayout::PartTenImplicit, *dataSet, bytes, &error)) {
    reason = error.ToString();
    return {};
  }
  const QString path = suite::WriteUniqueTempFile(suite::TempPrefix::kHl, bytes);
  if (path.isEmpty()) {
    reason = "no temporary file could be created";
    return {};
  }
  const std::string file = QFile::encodeName(path).toStdString();
  OwnedFiles::Program().Adopt(file);
  return file;
}

std::string FolderSink::Write(std::unique_ptr<DicomDataSet> dataSet, int number,
                              std::string& reason) {
  std::vector<uint8_t> bytes;
  DicomError error;
  if (!EncodeDicomFile(FileLayout::PartTenImplicit, *dataSet, bytes, &error)) {
    reason = error.ToString();
    return {};
  }
  char name[32];
  // Zero-padded to four digits: frame 7 with prefix "s" gives "s0007.dcm".
  std::snprintf(name, sizeof name, "%04d.dcm", number);
  const std::string path = m_folder + "/" + m_prefix + name;
  // O_EXCL refuses an existing name, so a file already at the path is never overwritten; the call
  // fails instead.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    reason = std::string("cannot create ") + path + ": " + std::strerror(errno);
    return {};
  }
  const bool written = WriteAll(fd, bytes);
  // A failed write or close removes the partial file, so no truncated file stays behind at that
  // path.
  if (::close(fd) != 0 || !written) {
    ::unlink(path.c_str());
    reason = std::string("cannot write ") + path;
    return {};
  }
  return path;
}

}  // namespace tolmar::viewer
