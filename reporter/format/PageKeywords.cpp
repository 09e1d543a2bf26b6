/*
 * Recognises the keywords in a format's page item names, maps control keywords to control kinds,
 * and reads pageformat and subpage items. Both readers take an item's inner text and split it
 * again with SplitFormatItems. They pass offsets, so any problem points into the whole format.
 */
#include "reporter/format/PageKeywords.h"

#include "reporter/format/FormatArguments.h"
#include "reporter/format/FormatLexer.h"

namespace tolmar::reporter {
namespace {

struct KeywordName {
  PageKeyword keyword;
  const char* text;
};

// The order of this table is the order in which MatchPageKeywords returns the keywords of one
// name.
constexpr KeywordName kPageKeywords[] = {
    {PageKeyword::PageSize, "pagesize"}, {PageKeyword::PrintFormat, "printformat"},
    {PageKeyword::Line, "line"},         {PageKeyword::Static, "static"},
    {PageKeyword::Edit, "edit"},         {PageKeyword::Title, "title"},
    {PageKeyword::SubPage, "subpage"},   {PageKeyword::PageFormat, "pageformat"},
    {PageKeyword::Combox, "combox"},     {PageKeyword::Rect, "rect"},
    {PageKeyword::Image, "image"},       {PageKeyword::Button, "button"},
    {PageKeyword::SetValue, "setvalue"},
};

}  // namespace

std::vector<PageKeyword> MatchPageKeywords(const QString& name) {
  std::vector<PageKeyword> matched;
  for (const KeywordName& entry : kPageKeywords) {
    // The test is a case-sensitive substring match, so "Static" matches nothing while "editbox"
    // matches edit.
    if (name.contains(QLatin1String(entry.text))) matched.push_back(entry.keyword);
  }
  return matched;
}

std::optional<ItemKind> ControlKindOf(PageKeyword keyword) {
  switch (keyword) {
    case PageKeyword::Line:
      return ItemKind::Line;
    case PageKeyword::Static:
      return ItemKind::Static;
    case PageKeyword::Edit:
      return ItemKind::Edit;
    case PageKeyword::Combox:
      return ItemKind::Combox;
    case PageKeyword::Rect:
      return ItemKind::Rect;
    case PageKeyword::Image:
      return ItemKind::Image;
    case PageKeyword::Button:
      return ItemKind::Button;
    case PageKeyword::SetValue:
      return ItemKind::SetValue;
    default:
      return std::nullopt;
  }
}

// The 10-unit offset is the page's top-left, so a size of (600,800) becomes (10,10)-(610,810).
PageRect PageRectOfSize(int32_t width, int32_t height) { return {10, 10, width + 10, height + 10}; }

bool PageFormatRule::AppliesTo(uint32_t functionRights, uint32_t systemRights) const {
  if (!pageRect) return false;
  // A rule that names no rights applies to everyone. Otherwise one shared bit with either mask is
  // enough; for example, haveFunc 4 with functionRights 6 applies.
  if (haveFunc == 0 && haveSysFunc == 0) return true;
  return (functionRights & haveFunc) != 0 || (systemRights & haveSysFunc) != 0;
}

std::optional<PageFormatRule> ParsePageFormat(QStringView item, qsizetype offset,
                                              FormatProblem* problem) {
  const auto inner = InnerText(item);
  if (!inner) return std::nullopt;
  // This is one past the item's first "(", so part offsets count from the outermost text.
  const qsizetype innerOffset = offset + item.indexOf(u'(') + 1;
  PageFormatRule rule;
  const auto fail = [&](const FormatItem& part) -> std::optional<PageFormatRule> {
    if (problem) {
      problem->offset = part.offset;
      problem->reason = QStringLiteral("%1: a size needs (width,height)").arg(part.text.left(40));
    }
    return std::nullopt;
  };
  for (const FormatItem& part : SplitFormatItems(*inner, innerOffset).items) {
    // These tests look at the whole part text, not its name. A part holding both size keywords
    // sets both sizes, and a later part replaces an earlier one.
    if (part.text.contains(QLatin1String("pagesize"))) {
      const auto size = ReadTwoNumbers(part.text);
      if (!size) return fail(part);
      rule.pageRect = PageRectOfSize((*size)[0], (*size)[1]);
    }
    if (part.text.contains(QLatin1String("printsize"))) {
      const auto size = ReadTwoNumbers(part.text);
      if (!size) return fail(part);
      rule.printRect = PageRectOfSize((*size)[0], (*size)[1]);
    }
    if (part.text.contains(QLatin1String("havefunc"))) {
      // A missing or unreadable number becomes 0, which means no right is asked for.
      rule.haveFunc = static_cast<uint32_t>(ReadNumberArgument(part.text).value_or(0));
    }
    if (part.text.contains(QLatin1String("havesysfunc"))) {
      rule.haveSysFunc = static_cast<uint32_t>(ReadNumberArgument(part.text).value_or(0));
    }
  }
  // With only a page size, printing uses the same rectangle. A rule that gives only a print size
  // has no page rectangle, so it never applies.
  if (rule.pageRect && !rule.printRect) rule.printRect = rule.pageRect;
  return rule;
}

std::optional<int32_t> SubPageId(QStringView item, qsizetype offset) {
  const auto inner = InnerText(item);
  if (!inner) return std::nullopt;
  for (const FormatItem& part : SplitFormatItems(*inner, offset).items) {
    // Unlike ParsePageFormat, this tests the part's name. Only the first matching part counts,
    // even when its number is not above 0.
    if (!part.name.contains(QLatin1String("pageid"))) continue;
    const int32_t id = ReadNumberArgument(part.text).value_or(0);
    if (id <= 0) return std::nullopt;
    return id;
  }
  return std::nullopt;
}

}  // namespace tolmar::reporter
