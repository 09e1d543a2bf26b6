#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <optional>

#include "reporter/format/LogicalFont.h"

namespace tolmar::reporter {

// Control kinds as the page numbers them.
enum class ItemKind : int {
  SetValue = 0,
  Line = 1,
  Static = 2,
  Edit = 3,
  Rect = 4,
  Image = 5,
  Combox = 6,
  Button = 7,
};

const char* ItemKindKeyword(ItemKind kind);

// Rectangle in page units, edges as the format writes them.
struct PageRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  PageRect Moved(int32_t dx, int32_t dy) const {
    return {left + dx, top + dy, right + dx, bottom + dy};
  }
  bool operator==(const PageRect&) const = default;
};

// Window style bits the page gives a meaning to.
namespace ControlStyle {
inline constexpr uint32_t kCentre = 0x1;     // static and edit text centred
inline constexpr uint32_t kRight = 0x2;      // right-aligned
inline constexpr uint32_t kMultiLine = 0x4;  // edit with several lines
inline constexpr uint32_t kReadOnly = 0x800;
inline constexpr uint32_t kBorder = 0x00800000;
inline constexpr uint32_t kExClientEdge = 0x200;  // extended: sunken edge
}  // namespace ControlStyle

// Everything a control's attribute list says, with the defaults of the format
// language for what it does not say.
struct ControlDefinition {
  ItemKind kind = ItemKind::Static;
  LogicalFont font;
  PageRect rect;
  uint32_t colour = 0;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int32_t columnId = 0;
  int32_t visible = 3;  // bit 0 shown on the screen, bit 1 printed
  int32_t penWidth = 1;
  QString context;

  // static, edit, combox
  std::optional<uint32_t> backColour;  // none: the window's default
  std::optional<uint32_t> textColour;  // none: the common colour
  // edit
  double rowSpacing = 0.0;
  QString displayFormat = QStringLiteral("%s");
  // combox
  bool hasDataList = false;
  QStringList dataCodes;
  QStringList dataTexts;
  QString where;
  // image
  uint32_t grayColour = 0;
  uint32_t focusColour = 255;
  int32_t resource = 0;
  std::optional<QString> file;
  int32_t haveIcon = 0;
  int32_t draft = 0;
  int32_t readOnly = 0;
  int32_t stretch = 0;
  int32_t barColumnId = 0;
  // button
  int32_t commandId = 0;
  uint32_t haveFunc = 0;
  uint32_t haveSysFunc = 0;

  uint32_t EffectiveTextColour() const { return textColour.value_or(colour); }
  bool ShownOnScreen() const { return (visible & 1) != 0; }
  bool Printed() const { return (visible & 2) != 0; }
};

// Where and why a format says something the page cannot use.
struct FormatProblem {
  qsizetype offset = -1;  // in the outermost text
  QString reason;
};

// Reads a control's attribute list (the text inside the control's parentheses).
// False when an attribute lacks its "(", its ")" or a comma it needs: the control
// is then not created, and `problem` (when given) says where.
bool ParseControlAttributes(ItemKind kind, QStringView attributes, qsizetype baseOffset,
                            ControlDefinition& out, FormatProblem* problem = nullptr);

// Reads a font attribute list into a logical font.
bool ParseFontAttributes(QStringView attributes, qsizetype baseOffset, LogicalFont& font,
                         FormatProblem* problem = nullptr);

}  // namespace tolmar::reporter
