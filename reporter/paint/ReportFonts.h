#pragma once

#include <QFont>

#include "reporter/format/LogicalFont.h"

namespace tolmar::reporter {

// Size a font of height 0 gets, in page units.
inline constexpr int kDefaultFontHeight = 12;

// The Qt font of a logical font, with its heights and widths multiplied by the
// scale (page units to device pixels). "宋体", "黑体" and the other Windows
// faces resolve to the Simplified Chinese faces of this system.
QFont FontOf(const LogicalFont& font, double scaleY = 1.0, double scaleX = 1.0);

// Registers the substitutions once per process.
void RegisterChineseFaceSubstitutes();

}  // namespace tolmar::reporter
