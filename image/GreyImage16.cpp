#include "GreyImage16.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "StoredValueKernels.h"
#include "dicom/DicomDataSet.h"

namespace tolmar {

bool GreyImage16::LoadAttributes(const DicomDataSet& ds) {
  if (!GreyImage::LoadAttributes(ds)) return false;
  const bool ct = m_modality == "CT";
  m_intercept = ct ? -1000.0 : 0.0;
  if (!FirstDecimal(ds, 0x0028, 0x1052, m_intercept) || !std::isfinite(m_intercept)) {
    m_intercept = ct ? -1000.0 : 0.0;
  }
  m_slope = 1;
  if (!FirstDecimal(ds, 0x0028, 0x1053, m_slope) || m_slope == 0 || !std::isfinite(m_slope)) m_slope = 1;
  m_signed = ds.GetUShort(0x0028, 0x0103) == 1;
  m_storedOffset = 0;
  if (m_settings.loadLut) {
    std::string reason;
    if (m_modalityLut.Load(ds, reason) == ModalityLookupTable::Result::Invalid) return Fail(reason);
  }
  // The form is decided once from the header so that every frame is stored
  // alike. A modality table's entries are unsigned whatever the pixels were.
  const bool signedValues = m_signed && m_modalityLut.Empty();
  m_formOffset = 0;
  if (KeepsFull16Bit()) {
    m_form = StoredForm::Full16Bit;
  } else if (ct && m_intercept > -1000 && m_slope > 0 && !signedValues) {
    // -1000 HU moves to stored 0: the offset is (intercept + 1000) / slope, in
    // stored units, rounded up so that the stored values' intercept stays at
    // or below -1000 (an image written from them is not moved again).
    m_form = StoredForm::CtRemapped;
    m_formOffset = static_cast<int>(std::min(std::ceil((m_intercept + 1000) / m_slope), 65535.0));
  } else if (signedValues) {
    // Two's complement of bitsStored bits, offset by half the table: the most
    // negative value is stored as 0, zero as 2^(bitsStored - 1).
    m_form = StoredForm::Signed;
    m_formOffset = 1 << (m_bitsStored - 1);
  } else {
    m_form = m_bitsStored <= 12 ? StoredForm::Masked12Bit : StoredForm::Unsigned;
  }
  return true;
}

int GreyImage16::LookupTableSize() const {
  return KeepsFull16Bit() ? 65536 : (1 << m_bitsStored);
}

bool GreyImage16::ConvertRawFrame(std::span<const uint8_t> raw, FrameBuffer& stored) {
  stored.assign(StoredFrameSize(), 0);
  const int shift = std::max(0, m_highBit + 1 - m_bitsStored);
  const bool lut = !m_modalityLut.Empty();
  for (int y = 0; y < m_rows; ++y) {
    const uint8_t* source = raw.data() + static_cast<size_t>(y) * m_columns * 2;
    auto* target = reinterpret_cast<uint16_t*>(stored.data()) + static_cast<size_t>(y) * m_paddedColumns;
    if (shift == 0 && !lut) {
      std::memcpy(target, source, static_cast<size_t>(m_columns) * 2);
      continue;
    }
    for (int x = 0; x < m_columns; ++x) {
      uint32_t value = static_cast<uint32_t>((source[2 * x] | (source[2 * x + 1] << 8)) >> shift);
      if (lut) value = m_modalityLut.Map(value);
      target[x] = static_cast<uint16_t>(value);
    }
  }
  return true;
}

namespace {

// The remap loops run over fixed blocks so that the compiler turns each block
// into a few vector instructions even at -O2; a CT series remaps every pixel of
// every slice while it loads.
constexpr size_t kRemapBlock = 32;

bool AnyNegative(const uint16_t* values) {
  int16_t lowest = 0;
  for (size_t j = 0; j < kRemapBlock; ++j)
    lowest = std::min(lowest, static_cast<int16_t>(values[j]));
  return lowest < 0;
}

// CT values moved by `offset`: below 0 becomes 0; with `cap`, values above 4095
// become 4095 until the first negative stored value of the frame and 0 from it on.
uint16_t RemapCtValue(uint16_t stored, int offset, bool cap, bool negativeSeen) {
  int v = std::max(static_cast<int16_t>(stored) + offset, 0);
  if (cap && v > 4095) v = negativeSeen ? 0 : 4095;
  return static_cast<uint16_t>(std::min(v, 65535));
}

void RemapCtBlock(uint16_t* values, int offset, bool cap, bool negativeSeen) {
  for (size_t j = 0; j < kRemapBlock; ++j)
    values[j] = RemapCtValue(values[j], offset, cap, negativeSeen);
}

}  // namespace

void GreyImage16::RemapFrame(FrameBuffer& stored) {
  auto* values = reinterpret_cast<uint16_t*>(stored.data());
  const size_t count = stored.size() / 2;
  const size_t blocked = count / kRemapBlock * kRemapBlock;
  const auto mask = static_cast<uint16_t>((1u << m_bitsStored) - 1u);
  const bool lut = !m_modalityLut.Empty();
  switch (m_form) {
    case StoredForm::Full16Bit:
      break;
    case StoredForm::Masked12Bit:
      ClearNegativeAndMask(values, count, 0x0FFF);
      break;
    case StoredForm::Unsigned:
      // Bits above the stored ones (overlays) are dropped; a modality table's
      // entries are taken as they are.
      if (lut || mask == 0xFFFF) break;
      MaskAndFlip(values, count, mask, 0);
      break;
    case StoredForm::Signed: {
      // Sign bit flipped: value + 2^(bitsStored - 1) for every value of the range.
      MaskAndFlip(values, count, mask, static_cast<uint16_t>(1u << (m_bitsStored - 1)));
      break;
    }
    case StoredForm::CtRemapped: {
      const int offset = m_formOffset;
      if (m_bitsStored > 12) {
        for (size_t i = 0; i < count; ++i) {
          const int value = (lut ? values[i] : (values[i] & mask)) + offset;
          values[i] = static_cast<uint16_t>(std::min(value, 65535));
        }
        break;
      }
      // 12 bits stored or fewer: results above 4095 become 4095 until the first
      // negative (16-bit) value of the frame and 0 from it on.
      bool negativeSeen = false;
      for (size_t i = 0; i < blocked; i += kRemapBlock) {
        if (!negativeSeen && AnyNegative(values + i)) {
          // The block holding the first negative value changes rule half way.
          for (size_t j = i; j < i + kRemapBlock; ++j) {
            negativeSeen = negativeSeen || static_cast<int16_t>(values[j]) < 0;
            values[j] = RemapCtValue(values[j], offset, true, negativeSeen);
          }
          continue;
        }
        RemapCtBlock(values + i, offset, true, negativeSeen);
      }
      for (size_t i = blocked; i < count; ++i) {
        negativeSeen = negativeSeen || static_cast<int16_t>(values[i]) < 0;
        values[i] = RemapCtValue(values[i], offset, true, negativeSeen);
      }
      break;
    }
  }
  // Written once, with the first frame: later frames may be converted on the
  // frame reader's thread while the user-interface thread reads the offset.
  if (m_storedOffset != m_formOffset) m_storedOffset = m_formOffset;
}

bool GreyImage16::HasCommand(int number) const {
  return number == image_command::kWindowFromRegion || GreyImage::HasCommand(number);
}

bool GreyImage16::RunCommand(int number, CommandArgument& argument) {
  if (number == image_command::kWindowFromRegion) return WindowFromRegion(argument.rect);
  return GreyImage::RunCommand(number, argument);
}

bool GreyImage16::WindowFromRegion(const ImageRect& rect) {
  const auto* frame = Frame();
  // Only the image's own pixels count: the padding at the end of each row (or,
  // after a transform, wherever it went) would pull the minimum down to 0.
  const ImageRect part = rect.Normalised().Intersected(PixelArea());
  if (!frame || part.IsEmpty()) return false;
  const auto* values = reinterpret_cast<const uint16_t*>(frame->data());
  uint64_t sum = 0;
  // The search starts from the largest stored value, so that regions brighter
  // than 4096 (full 16-bit images) still find their minimum.
  int minimum = 65535, maximum = 0;
  for (int y = part.top; y < part.bottom; ++y) {
    const uint16_t* row = values + static_cast<size_t>(y) * m_paddedColumns;
    for (int x = part.left; x < part.right; ++x) {
      sum += row[x];
      minimum = std::min<int>(minimum, row[x]);
      maximum = std::max<int>(maximum, row[x]);
    }
  }
  const auto count = static_cast<uint64_t>(part.Width()) * static_cast<uint64_t>(part.Height());
  const auto mean = static_cast<int>(sum / count);
  const int width = 2 * std::min(maximum - mean, mean - minimum);
  return SetWindow(WidthToModality(width), ToModality(mean));
}

}  // namespace tolmar
