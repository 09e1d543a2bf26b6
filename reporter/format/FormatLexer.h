#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace tolmar::reporter {

// One item of a format text, at any level (page items, control attributes, font
// attributes, sub-page and page-size items): a name followed by a parenthesised
// part. There are no quotes and no escapes; only parentheses count.
struct FormatItem {
  QString name;          // the text before the item's first "(", trimmed
  QString text;          // the whole item, from its name to its closing ")"
  qsizetype offset = 0;  // where `text` starts, counted in the outermost text
};

struct FormatItemList {
  std::vector<FormatItem> items;
  // False when an item had no closing ")": reading stopped there and the items
  // before it are kept.
  bool balanced = true;
  qsizetype unclosedOffset = -1;  // the "(" that was never closed
};

// Splits a text into its items. `baseOffset` is where `text` starts in the
// outermost text, so that nested lists report positions a user can find.
FormatItemList SplitFormatItems(QStringView text, qsizetype baseOffset = 0);

// 1-based line and column of an offset (columns count characters).
struct TextPosition {
  int line = 1;
  int column = 1;
};
TextPosition PositionOf(QStringView text, qsizetype offset);

}  // namespace tolmar::reporter
