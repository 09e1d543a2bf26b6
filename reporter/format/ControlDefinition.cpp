/*
 * Turns the attribute text of one format control into a ControlDefinition, and a font's attribute
 * text into a LogicalFont. The text is split into items. Each item is compared, by substring, with
 * every keyword of the common table and then with every keyword of the table for the control's
 * kind. Each keyword the item contains runs its handler, which reads the item's argument into a
 * field. The first handler that fails describes the problem with an offset and a reason and ends
 * the parse. Font items parse their inner text through ParseFontAttributes, with offsets carried
 * on from the item.
 */
#include "reporter/format/ControlDefinition.h"

#include <span>

#include "reporter/format/FormatArguments.h"
#include "reporter/format/FormatLexer.h"

namespace tolmar::reporter {
namespace {

using Handler = bool (*)(QStringView item, qsizetype offset, ControlDefinition& control,
                         FormatProblem* problem);

// One keyword and the handler that reads an item containing it into the control; a handler returns
// false only after going through Fail.
struct Attribute {
  const char* keyword;
  Handler apply;
};

// Quotes at most the item's first 40 characters, so a long item does not swamp the message; with
// no problem object it only returns false.
bool Fail(FormatProblem* problem, qsizetype offset, QStringView item, const char* what) {
  if (problem) {
    problem->offset = offset;
    problem->reason = QStringLiteral("%1: %2; the control is not created")
                          .arg(item.left(40).toString(), QString::fromLatin1(what));
  }
  return false;
}

// Copies the parsed value only when there is one, leaving the target untouched when parsing fails.
template <typename T>
bool Take(const std::optional<T>& value, T& target) {
  if (!value) return false;
  target = *value;
  return true;
}

bool SetNumber(QStringView item, int32_t& target) { return Take(ReadNumberArgument(item), target); }

// Reads a signed number and keeps its bit pattern, so a number read as -1 becomes 0xFFFFFFFF.
bool SetBits(QStringView item, uint32_t& target) {
  int32_t value = 0;
  if (!SetNumber(item, value)) return false;
  target = static_cast<uint32_t>(value);
  return true;
}

bool SetColour(QStringView item, qsizetype offset, uint32_t& target, FormatProblem* problem) {
  if (Take(ReadColourArgument(item), target)) return true;
  return Fail(problem, offset, item, "a colour needs (red,green,blue)");
}

// The optional gets a value only when the colour parses; otherwise it keeps what it held, so an
// absent backcolor stays unset.
bool SetOptionalColour(QStringView item, qsizetype offset, std::optional<uint32_t>& target,
                       FormatProblem* problem) {
  uint32_t value = 0;
  if (!SetColour(item, offset, value, problem)) return false;
  target = value;
  return true;
}

bool SetText(QStringView item, qsizetype offset, QString& target, FormatProblem* problem) {
  if (Take(ReadTextArgument(item), target)) return true;
  return Fail(problem, offset, item, "the text has no closing \")\"");
}

bool NumberOrFail(QStringView item, qsizetype offset, int32_t& target, FormatProblem* problem) {
  if (SetNumber(item, target)) return true;
  return Fail(problem, offset, item, "the number has no closing \")\"");
}

bool BitsOrFail(QStringView item, qsizetype offset, uint32_t& target, FormatProblem* problem) {
  if (SetBits(item, target)) return true;
  return Fail(problem, offset, item, "the number has no closing \")\"");
}

// Common attributes of every control, in the order they are tested.
constexpr Attribute kCommon[] = {
    {"itemsize",
     [](QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
       // The four numbers become the rectangle in the order left, top, right, bottom; when
       // ReadFourNumbers gives nothing, the control is rejected.
       const auto numbers = ReadFourNumbers(item);
       if (!numbers) return Fail(problem, offset, item, "itemsize needs (left,top,right,bottom)");
       c.rect = {(*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]};
       return true;
     }},
    {"color", [](QStringView item, qsizetype offset, ControlDefinition& c,
                 FormatProblem* problem) { return SetColour(item, offset, c.colour, problem); }},
    {"style", [](QStringView item, qsizetype offset, ControlDefinition& c,
                 FormatProblem* problem) { return BitsOrFail(item, offset, c.style, problem); }},
    {"exstyle",
     [](QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
       return BitsOrFail(item, offset, c.exStyle, problem);
     }},
    {"columnid",
     [](QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
       return NumberOrFail(item, offset, c.columnId, problem);
     }},
    {"visible",
     [](QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
       return NumberOrFail(item, offset, c.visible, problem);
     }},
    // The pen width is also what a font's own height or width item gives: the
    // number read right after the font's "(" (usually nothing, so 0).
    {"width",
     [](QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
       return NumberOrFail(item, offset, c.penWidth, problem);
     }},
    {"context", [](QStringView item, qsizetype offset, ControlDefinition& c,
                   FormatProblem* problem) { return SetText(item, offset, c.context, problem); }},
    {"font",
     [](QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
       // The inner text starts one past the "(", so its offsets stay absolute. Example: an item at
       // offset 100 reading font(height(12)) has open 4 and an inner offset of 105.
       const qsizetype open = item.indexOf(u'(');
       const auto inner = InnerText(item);
       if (!inner) return Fail(problem, offset, item, "the font has no closing \")\"");
       return ParseFontAttributes(*inner, offset + open + 1, c.font, problem);
     }},
};

// Static, edit and combo-box controls share these two handlers, so their back and text colours
// stay unset unless an item gives them.
bool BackColour(QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
  return SetOptionalColour(item, offset, c.backColour, problem);
}
bool TextColour(QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
  return SetOptionalColour(item, offset, c.textColour, problem);
}

bool Where(QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
  const auto text = ArgumentToLastClose(item);
  if (!text) return Fail(problem, offset, item, "where has no closing \")\"");
  // A repeated where item replaces the previous text.
  c.where = text->toString();
  return true;
}

// Drops trailing whitespace only; leading spaces stay, so " 2" keeps its space.
QString RightTrimmed(QStringView text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1].isSpace()) --end;
  return text.left(end).toString();
}

bool Data(QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
  const auto text = ArgumentToLastClose(item);
  if (!text) return Fail(problem, offset, item, "data has no closing \")\"");
  // Every data item replaces the earlier list. Entries split at commas, and each entry splits at
  // its first slash into code and text. Example: an argument reading 1/Yes, 2/No,X gives codes
  // "1", " 2", "X" and texts "Yes", "No", "X"; an entry a/b/c gives code "a" and text "b/c".
  c.hasDataList = true;
  c.dataCodes.clear();
  c.dataTexts.clear();
  // An empty argument still yields one empty entry, so the lists hold a single empty code and
  // text.
  for (QStringView entry : text->split(u',')) {
    const qsizetype slash = entry.indexOf(u'/');
    if (slash < 0) {
      c.dataCodes << RightTrimmed(entry);
      c.dataTexts << RightTrimmed(entry);
    } else {
      c.dataCodes << RightTrimmed(entry.left(slash));
      c.dataTexts << RightTrimmed(entry.mid(slash + 1));
    }
  }
  return true;
}

constexpr Attribute kStatic[] = {{"backcolor", BackColour}, {"textcolor", TextColour}};

constexpr Attribute kEdit[] = {
    {"rowspaceing",
     [](QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
       // The argument is read as a fraction into rowSpacing; the keyword is matched exactly as it
       // is spelled here.
       if (Take(ReadFractionArgument(item), c.rowSpacing)) return true;
       return Fail(problem, offset, item, "rowspaceing has no closing \")\"");
     }},
    {"format",
     [](QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
       return SetText(item, offset, c.displayFormat, problem);
     }},
    {"backcolor", BackColour},
    {"textcolor", TextColour},
};

// Only combo boxes take where and data.
constexpr Attribute kCombox[] = {
    {"backcolor", BackColour}, {"textcolor", TextColour}, {"where", Where}, {"data", Data}};

constexpr Attribute kImage[] = {
    {"graycolor",
     [](QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
       return SetColour(item, offset, c.grayColour, problem);
     }},
    {"focuscolor",
     [](QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
       return SetColour(item, offset, c.focusColour, problem);
     }},
    {"resource",
     [](QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
       return NumberOrFail(item, offset, c.resource, problem);
     }},
    {"file",
     [](QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
       // The path goes through a local variable, so file changes only when the text parses.
       QString path;
       if (!SetText(item, offset, path, problem)) return false;
       c.file = path;
       return true;
     }},
    {"haveicon",
     [](QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
       return NumberOrFail(item, offset, c.haveIcon, problem);
     }},
    {"draft", [](QStringView item, qsizetype offset, ControlDefinition& c,
                 FormatProblem* problem) { return NumberOrFail(item, offset, c.draft, problem); }},
    {"readonly",
     [](QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
       return NumberOrFail(item, offset, c.readOnly, problem);
     }},
    {"strech",
     [](QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
       return NumberOrFail(item, offset, c.stretch, problem);
     }},
    {"barcolid",
     [](QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
       return NumberOrFail(item, offset, c.barColumnId, problem);
     }},
};

constexpr Attribute kButton[] = {
    {"commandid",
     [](QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
       return NumberOrFail(item, offset, c.commandId, problem);
     }},
    {"havefunc",
     [](QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
       // havefunc and havesysfunc are read through BitsOrFail, so they keep the bit pattern of a
       // negative number.
       return BitsOrFail(item, offset, c.haveFunc, problem);
     }},
    {"havesysfunc",
     [](QStringView item, qsizetype offset, ControlDefinition& c, FormatProblem* problem) {
       return BitsOrFail(item, offset, c.haveSysFunc, problem);
     }},
};

// Kinds with no table of their own, such as setvalue, line and rect, take only the common
// attributes.
std::span<const Attribute> ParticularAttributes(ItemKind kind) {
  switch (kind) {
    case ItemKind::Static:
      return kStatic;
    case ItemKind::Edit:
      return kEdit;
    case ItemKind::Combox:
      return kCombox;
    case ItemKind::Image:
      return kImage;
    case ItemKind::Button:
      return kButton;
    default:
      return {};
  }
}

// A case-sensitive substring test. "backcolor" also contains "color", so a backcolor item sets the
// common colour as well as backColour, and "textcolor" does the same.
bool Matches(const QString& itemText, const char* keyword) {
  return itemText.contains(QLatin1String(keyword));
}

// A font's own "height" item also counts for the pen width (see kCommon).
bool MatchesCommon(const QString& itemText, const char* keyword) {
  // Only the width keyword widens its match, and an item needs both font and height to count, so
  // font(weight(700)) alone does not match.
  if (qstrcmp(keyword, "width") == 0) {
    return Matches(itemText, "width") || (Matches(itemText, "font") && Matches(itemText, "height"));
  }
  return Matches(itemText, keyword);
}

}  // namespace

// Gives the keyword each kind is written with, and an empty string for any value outside the
// enumeration.
const char* ItemKindKeyword(ItemKind kind) {
  switch (kind) {
    case ItemKind::SetValue:
      return "setvalue";
    case ItemKind::Line:
      return "line";
    case ItemKind::Static:
      return "static";
    case ItemKind::Edit:
      return "edit";
    case ItemKind::Rect:
      return "rect";
    case ItemKind::Image:
      return "image";
    case ItemKind::Combox:
      return "combox";
    case ItemKind::Button:
      return "button";
  }
  return "";
}

bool ParseControlAttributes(ItemKind kind, QStringView attributes, qsizetype baseOffset,
                            ControlDefinition& out, FormatProblem* problem) {
  // The control is built in a local variable and moved out only at the end, so out keeps its old
  // contents whenever the parse fails.
  ControlDefinition control;
  control.kind = kind;
  const FormatItemList list = SplitFormatItems(attributes, baseOffset);
  // Items are handled in order and every matching keyword of both tables runs, so a later item
  // overwrites what an earlier one set.
  for (const FormatItem& item : list.items) {
    for (const Attribute& attribute : kCommon) {
      if (MatchesCommon(item.text, attribute.keyword) &&
          !attribute.apply(item.text, item.offset, control, problem)) {
        return false;
      }
    }
    for (const Attribute& attribute : ParticularAttributes(kind)) {
      if (Matches(item.text, attribute.keyword) &&
          !attribute.apply(item.text, item.offset, control, problem)) {
        return false;
      }
    }
  }
  // Balance is checked only after every item has been applied, so a handler's failure is reported
  // in preference to an unclosed "(".
  if (!list.balanced) {
    if (problem) {
      problem->offset = list.unclosedOffset;
      problem->reason =
          QStringLiteral("unbalanced \"(\" in the attributes; the control is not created");
    }
    return false;
  }
  out = std::move(control);
  return true;
}

bool ParseFontAttributes(QStringView attributes, qsizetype baseOffset, LogicalFont& font,
                         FormatProblem* problem) {
  struct FontNumber {
    const char* keyword;
    void (*set)(LogicalFont&, int32_t);
  };
  // Byte-sized fields keep only the low eight bits of the number, so italic(257) gives 1.
  static constexpr FontNumber kNumbers[] = {
      {"height", [](LogicalFont& f, int32_t v) { f.height = v; }},
      {"width", [](LogicalFont& f, int32_t v) { f.width = v; }},
      {"weight", [](LogicalFont& f, int32_t v) { f.weight = v; }},
      {"escapement", [](LogicalFont& f, int32_t v) { f.escapement = v; }},
      {"orienttation", [](LogicalFont& f, int32_t v) { f.orientation = v; }},
      {"italic", [](LogicalFont& f, int32_t v) { f.italic = static_cast<uint8_t>(v); }},
      {"underline", [](LogicalFont& f, int32_t v) { f.underline = static_cast<uint8_t>(v); }},
      {"strikeout", [](LogicalFont& f, int32_t v) { f.strikeOut = static_cast<uint8_t>(v); }},
      {"charset", [](LogicalFont& f, int32_t v) { f.charSet = static_cast<uint8_t>(v); }},
      {"outprecision", [](LogicalFont& f, int32_t v) { f.outPrecision = static_cast<uint8_t>(v); }},
      {"clipprecision",
       [](LogicalFont& f, int32_t v) { f.clipPrecision = static_cast<uint8_t>(v); }},
      {"quality", [](LogicalFont& f, int32_t v) { f.quality = static_cast<uint8_t>(v); }},
      {"pitchandfamily",
       [](LogicalFont& f, int32_t v) { f.pitchAndFamily = static_cast<uint8_t>(v); }},
  };
  // Unlike the control parse, the font is changed in place, so after a failure it keeps the fields
  // that earlier items set.
  const FormatItemList list = SplitFormatItems(attributes, baseOffset);
  for (const FormatItem& item : list.items) {
    for (const FontNumber& number : kNumbers) {
      // An item that matches no keyword is ignored without error.
      if (!Matches(item.text, number.keyword)) continue;
      const auto value = ReadNumberArgument(item.text);
      if (!value) return Fail(problem, item.offset, item.text, "the number has no closing \")\"");
      number.set(font, *value);
    }
    // facename is checked on every item, after the numbers, so one item may set both a number and
    // the face name.
    if (Matches(item.text, "facename")) {
      const auto name = ReadTextArgument(item.text);
      if (!name) return Fail(problem, item.offset, item.text, "facename has no closing \")\"");
      font.SetFaceName(*name);
    }
  }
  return true;
}

}  // namespace tolmar::reporter
