#pragma once

#include <cmath>

#include "GreyImage.h"
#include "ModalityLookupTable.h"

namespace tolmar {

// Grey images of 9 to 16 allocated bits: rescale to modality units, CT
// remapping so that -1000 HU is stored near 0, signed values offset into the
// lookup table's range, and the "Full16Bit" mode that keeps the whole 16-bit
// range.
//
// The stored frames hold unsigned indices into the window lookup table: the
// file's value (after the bit shift) plus StoredOffset(). ToModality and
// ToStored take the offset out exactly, and Intercept() is the intercept of the
// stored frame values (the file's intercept moved by the offset), so that
// stored value x slope + Intercept() is the modality value.
class GreyImage16 : public GreyImage {
 public:
  int BitsCode() const override { return 16; }
  double ToStored(double value) const override { return (value - m_intercept) / m_slope + m_storedOffset; }
  double ToModality(double value) const override { return (value - m_storedOffset) * m_slope + m_intercept; }
  double WidthToStored(double width) const override { return width / std::fabs(m_slope); }
  double WidthToModality(double width) const override { return width * std::fabs(m_slope); }
  double PixelValueForDisplay(int stored) const override { return ToModality(stored); }
  int ReadoutValue(int stored) const override {
    return m_form == StoredForm::Signed && stored >= 0 ? stored - m_storedOffset : stored;
  }
  int LookupTableSize() const override;
  double Intercept() const { return m_intercept - m_storedOffset * m_slope; }
  double Slope() const { return m_slope; }
  // What was added to the file's values to make the stored frame values.
  int StoredOffset() const { return m_storedOffset; }
  bool IsSigned() const { return m_signed; }
  bool KeepsFull16Bit() const { return m_settings.full16Bit || (m_displayFlags & 2) != 0; }

  bool HasCommand(int number) const override;
  bool RunCommand(int number, CommandArgument& argument) override;
  // Window from the mean and spread of the stored values inside `rect`; false
  // (nothing changed) for an empty rectangle or one outside the image.
  bool WindowFromRegion(const ImageRect& rect);

 protected:
  GreyImage16(int category, const ImageSettings& settings) : GreyImage(category, settings) {}

  int ClassBitsLimit() const override { return 16; }
  int LookupTableCapacity() const override { return 65536; }
  double ClassDefaultCentre() const override { return m_category == 1 ? 40 : 2047; }
  double ClassDefaultWidth() const override { return m_category == 1 ? 400 : 4096; }
  bool LoadAttributes(const DicomDataSet& dataSet) override;
  bool ConvertRawFrame(std::span<const uint8_t> raw, FrameBuffer& stored) override;
  void RemapFrame(FrameBuffer& stored) override;

  // How a converted frame's values become stored values (decided once per image
  // from the header and the settings, so that every frame is stored alike).
  enum class StoredForm {
    Full16Bit,    // the values as they are
    Masked12Bit,  // 12 bits stored or fewer: negative (16-bit) values 0, the low 12 bits kept
    Unsigned,     // more than 12 bits stored: the stored bits kept
    Signed,       // the stored bits as a signed number, offset by half the table
    CtRemapped,   // moved so that -1000 HU is stored at 0 (or just above)
  };

  double m_intercept = 0;  // the file's
  double m_slope = 1;
  bool m_signed = false;
  StoredForm m_form = StoredForm::Masked12Bit;
  // The offset of the stored values: the one the form gives, in force from the
  // first converted frame on (frames appended as they are keep the file's).
  int m_formOffset = 0;
  int m_storedOffset = 0;
  ModalityLookupTable m_modalityLut;
};

}  // namespace tolmar
