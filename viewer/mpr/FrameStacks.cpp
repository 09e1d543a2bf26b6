/*
 * Builds coronal and sagittal multi-frame files from a grey multi-frame clip. WriteFrameStacks
 * reads the file in full, checks that the frame count, rows, columns and bytes per pixel multiply
 * to the pixel data's length, then takes a header without pixels from a second read, removes the
 * position, orientation and planning elements, and sets the window from the shown image. Each
 * stack clones that header, rearranges the pixels into its own buffer, sets its size, spacing,
 * thickness and new UIDs, and goes to the sink. Problems are collected as text in `failures`; one
 * stack can fail while the other is written.
 */
#include "viewer/mpr/FrameStacks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "dicom/DicomCodec.h"
#include "dicom/DicomDataSet.h"
#include "viewer/ImageOperations.h"

namespace tolmar::viewer {
namespace {

void SetUShort(DicomDataSet& d, uint16_t group, uint16_t element, int value) {
  // A US value is written little-endian, low byte first; values above 0xFFFF lose their high bits.
  const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF),
                            static_cast<uint8_t>((value >> 8) & 0xFF)};
  d.SetElement(DicomElement::FromBytes(group, element, vr::US, bytes));
}

void SetText(DicomDataSet& d, uint16_t group, uint16_t element, uint16_t vrCode, std::string text) {
  // DICOM values have even length, so odd texts get a trailing space; UI values are passed
  // unpadded.
  if (text.size() % 2 != 0 && vrCode != vr::UI) text += ' ';
  d.SetElement(DicomElement::FromText(group, element, vrCode, text));
}

std::string Fixed(double value) {
  char text[64];
  // "%f" gives six decimals, e.g. 0.5 becomes "0.500000".
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

// The product's frame count: a decimal text, or a 16- or 32-bit number.
long FrameCountOf(const DicomElement& e) {
  // An absent or empty count gives 0, which the frame check later rejects.
  if (!e.HasValue() || e.length == 0) return 0;
  const std::string text = e.Text();
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  // A value starting with a decimal number is taken as text; otherwise a 2- or 4-byte value is
  // read little-endian, e.g. bytes 0x40 0x00 give 64.
  if (end != text.c_str()) return number;
  const uint8_t* v = e.Value();
  if (e.length == 2) return v[0] | (v[1] << 8);
  if (e.length == 4)
    return static_cast<long>(v[0] | (v[1] << 8) | (v[2] << 16) | (uint32_t(v[3]) << 24));
  return 0;
}

// The count written back in the element's own form.
void SetFrameCount(DicomDataSet& d, const DicomElement& original, long count) {
  const std::string text = original.Text();
  char* end = nullptr;
  std::strtol(text.c_str(), &end, 10);
  // The same test as in FrameCountOf chooses the form; any other length is also written as text.
  // Example: a 2-byte original and a count of 512 give bytes 0x00 0x02.
  if (end != text.c_str() || (original.length != 2 && original.length != 4)) {
    SetText(d, 0x0501, 0x0011, original.vr, std::to_string(count));
    return;
  }
  uint8_t bytes[4] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                      static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 24)};
  d.SetElement(DicomElement::FromBytes(0x0501, 0x0011, original.vr,
                                       std::span<const uint8_t>(bytes, original.length)));
}

double SpacingValue(const std::string& text, int index) {
  const auto slash = text.find('\\');
  const double first = std::strtod(text.c_str(), nullptr);
  // Pixel Spacing is "row\column"; without a backslash both indices give the first value.
  if (index == 0 || slash == std::string::npos) return first;
  return std::strtod(text.c_str() + slash + 1, nullptr);
}

}  // namespace

FrameStackFiles WriteFrameStacks(const DicomImage& image, DerivedFileSink& sink) {
  FrameStackFiles result;
  // Other pixel types return an empty result with no failure.
  if (image.Type() != PixelType::Grey) return result;
  DicomError error;
  auto source = ReadDicomImage(image.Path(), ReadMode::FullRead, &error);
  if (!source) {
    result.failures.push_back(error.ToString());
    return result;
  }
  long frames = 0;
  std::unique_ptr<DicomElement> productCount = source->CopyElement(0x0501, 0x0011);
  if (productCount) frames = FrameCountOf(*productCount);
  // Number of Frames is used only when the product element is absent, not when it is present but
  // unreadable.
  if (!productCount) frames = std::strtol(source->GetText(0x0028, 0x0008).c_str(), nullptr, 10);
  const long rows = source->GetUShort(0x0028, 0x0010);
  const long columns = source->GetUShort(0x0028, 0x0011);
  // Bits Allocated rounded up to whole bytes: 12 or 16 bits give 2, 8 give 1.
  const long bytes = (source->GetUShort(0x0028, 0x0100) + 7) / 8;
  const DicomElement* pixels = source->FindElement(0x7FE0, 0x0010);
  // A negative count becomes 0 so it cannot wrap in the unsigned product.
  const uint64_t expected = static_cast<uint64_t>(bytes) * columns * rows * std::max(frames, 0L);
  // Example: 100 frames of 512 by 512 at 2 bytes need exactly 52428800 bytes. The 0xFFFF bounds
  // matter because frames become a stack's rows or columns, which are written as 16-bit US values.
  if (frames <= 1 || rows == 0 || columns == 0 || bytes == 0 || !pixels || !pixels->HasValue() ||
      pixels->length != expected || rows > 0xFFFF || columns > 0xFFFF || frames > 0xFFFF) {
    result.failures.push_back("the pixel data is not the frames the file announces");
    return result;
  }
  const std::string spacing = source->GetText(0x0028, 0x0030);
  const double rowSpacing = SpacingValue(spacing, 0);
  const double columnSpacing = SpacingValue(spacing, 1);
  const double thickness = std::strtod(source->GetText(0x0018, 0x0050).c_str(), nullptr);

  // What both stacks share: the file's header without its pixels, frame count
  // and encoding, with the image's window.
  auto header = ReadDerivedTemplate(image.Path());
  if (!header) {
    result.failures.push_back("the file cannot be read again");
    return result;
  }
  // Planning lines and the patient position describe the slices as they were.
  constexpr uint16_t kPlanningElements[] = {0x0001, 0x0002, 0x0003};
  for (const uint16_t element : kPlanningElements) header->RemoveElement(0x0501, element);
  // Image Position and Image Orientation (Patient) describe the source slices and are dropped.
  header->RemoveElement(0x0020, 0x0032);
  header->RemoveElement(0x0020, 0x0037);
  OperationArgument window;
  // When the operation fails, the stacks keep the window of the template header.
  if (RunImageOperation(const_cast<DicomImage&>(image), operation::kGetWindow, window)) {
    SetText(*header, 0x0028, 0x1050, vr::DS, std::to_string(static_cast<int>(window.centre)));
    SetText(*header, 0x0028, 0x1051, vr::DS, std::to_string(static_cast<int>(window.width)));
  }
  const uint8_t* in = pixels->Value();

  struct Stack {
    const char* name;
    long frameCount, stackRows, stackColumns;
    std::string spacing;
    double thickness;
    std::string* path;
  };
  // Coronal: rows become frames and frames become rows, so its row spacing is the slice thickness
  // and its thickness the source row spacing; sagittal exchanges columns and frames the same way.
  const Stack stacks[] = {
      {"coronal", rows, frames, columns, Fixed(thickness) + "\\" + Fixed(columnSpacing), rowSpacing,
       &result.coronal},
      {"sagittal", columns, rows, frames, Fixed(rowSpacing) + "\\" + Fixed(thickness),
       columnSpacing, &result.sagittal},
  };
  const size_t frameBytes = static_cast<size_t>(rows) * columns * bytes;
  const size_t rowBytes = static_cast<size_t>(columns) * bytes;
  for (const Stack& stack : stacks) {
    // Each stack holds every source pixel once, so its buffer has the source pixel length.
    auto out = std::make_unique<uint8_t[]>(pixels->length);
    uint8_t* at = out.get();
    if (stack.path == &result.coronal) {
      // Coronal frame y is row y of every frame in frame order; e.g. with 3 frames it has rows
      // frame 0 row y, frame 1 row y, frame 2 row y.
      for (long y = 0; y < rows; ++y) {
        for (long f = 0; f < frames; ++f, at += rowBytes)
          std::memcpy(at, in + f * frameBytes + y * rowBytes, rowBytes);
      }
    } else {
      // Sagittal frame x takes column x: for each source row one pixel from every frame, so its
      // rows are the source rows and its columns the frames.
      for (long x = 0; x < columns; ++x) {
        for (long y = 0; y < rows; ++y) {
          for (long f = 0; f < frames; ++f, at += bytes)
            std::memcpy(at, in + f * frameBytes + y * rowBytes + x * bytes,
                        static_cast<size_t>(bytes));
        }
      }
    }
    // A fresh clone per stack, so the second stack does not carry values set for the first.
    auto dataSet = header->Clone();
    SetUShort(*dataSet, 0x0028, 0x0010, static_cast<int>(stack.stackRows));
    SetUShort(*dataSet, 0x0028, 0x0011, static_cast<int>(stack.stackColumns));
    SetText(*dataSet, 0x0028, 0x0008, vr::IS, std::to_string(stack.frameCount));
    if (productCount) SetFrameCount(*dataSet, *productCount, stack.frameCount);
    SetText(*dataSet, 0x0028, 0x0030, vr::DS, stack.spacing);
    SetText(*dataSet, 0x0018, 0x0050, vr::DS, Fixed(stack.thickness));
    // New SOP Instance and Series Instance UIDs make each stack a new image in a new series.
    SetText(*dataSet, 0x0008, 0x0018, vr::UI, NewUid());
    SetText(*dataSet, 0x0020, 0x000E, vr::UI, NewUid());
    // The buffer is handed over to the element; OW for 2-byte pixels, OB otherwise.
    dataSet->SetElement(DicomElement::Adopt(0x7FE0, 0x0010, bytes == 2 ? vr::OW : vr::OB,
                                            std::move(out), pixels->length));
    std::string reason;
    *stack.path = sink.Write(std::move(dataSet), stack.path == &result.coronal ? 1 : 2, reason);
    if (stack.path->empty()) result.failures.push_back(std::string(stack.name) + ": " + reason);
  }
  return result;
}

}  // namespace tolmar::viewer
