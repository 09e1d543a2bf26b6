#pragma once

#include <QString>
#include <cstdint>

namespace tolmar::reporter {

// A control's font as the format gives it, in the values of a Windows logical
// font. A height below 0 is a character height, above 0 a cell height, 0 the
// default size.
struct LogicalFont {
  static constexpr int kMaxFaceNameBytes = 31;

  int32_t height = 0;
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 400;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeOut = 0;
  uint8_t charSet = 134;
  uint8_t outPrecision = 3;
  uint8_t clipPrecision = 2;
  uint8_t quality = 1;
  uint8_t pitchAndFamily = 6;
  QString faceName = QStringLiteral("宋体");

  bool operator==(const LogicalFont&) const = default;

  // Keeps as many whole characters as fit in 31 bytes of the stored (code page
  // 936) form.
  void SetFaceName(const QString& name);
};

}  // namespace tolmar::reporter
