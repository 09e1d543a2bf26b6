#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "reporter/format/ControlDefinition.h"

namespace tolmar::reporter {

// Keywords of a format's page items, in the order they are tested.
enum class PageKeyword {
  PageSize,
  PrintFormat,
  Line,
  Static,
  Edit,
  Title,
  SubPage,
  PageFormat,
  Combox,
  Rect,
  Image,
  Button,
  SetValue,
};

// Every keyword that occurs in an item's name, in testing order ("mystatic"
// is a static; a name holding two keywords does both).
std::vector<PageKeyword> MatchPageKeywords(const QString& name);
// The control kind a keyword creates, if it creates one.
std::optional<ItemKind> ControlKindOf(PageKeyword keyword);

// The page rectangle a page size (w,h) gives: (10,10)-(w+10,h+10).
PageRect PageRectOfSize(int32_t width, int32_t height);

// A `pageformat` item: page and print size for users with given rights.
struct PageFormatRule {
  std::optional<PageRect> pageRect;
  std::optional<PageRect> printRect;
  uint32_t haveFunc = 0;
  uint32_t haveSysFunc = 0;

  // It applies when it gives a page size and either asks for no rights or the
  // user shares a bit with one of them.
  bool AppliesTo(uint32_t functionRights, uint32_t systemRights) const;
};
std::optional<PageFormatRule> ParsePageFormat(QStringView item, qsizetype offset,
                                              FormatProblem* problem = nullptr);

// The number of a sub-page: the first item whose name holds "pageid". Nothing
// when there is none or it is not above 0 (such a sub-page is ignored).
std::optional<int32_t> SubPageId(QStringView item, qsizetype offset = 0);

}  // namespace tolmar::reporter
