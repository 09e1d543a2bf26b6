/*
 * Cuts a format text into its top-level name(...) items by counting parenthesis depth, and turns a
 * character offset into a 1-based line and column. Offsets are shifted by baseOffset, so nested
 * calls still give positions within the outermost text.
 */
#include "reporter/format/FormatLexer.h"

namespace tolmar::reporter {

FormatItemList SplitFormatItems(QStringView text, qsizetype baseOffset) {
  FormatItemList list;
  // White space at both ends of the whole text does not belong to any item.
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin].isSpace()) ++begin;
  while (end > begin && text[end - 1].isSpace()) --end;

  qsizetype position = begin;
  while (position < end) {
    const qsizetype open = text.indexOf(u'(', position);
    if (open < 0 || open >= end) break;  // trailing text without an item
    int depth = 0;
    qsizetype close = -1;
    // Depth starts at the item's own "(", so for "a(b(c))d" the inner pair raises it to 2 and the
    // match is the last ")", where depth returns to 0.
    for (qsizetype i = open; i < end; ++i) {
      if (text[i] == u'(') {
        ++depth;
      } else if (text[i] == u')' && --depth == 0) {
        close = i;
        break;
      }
    }
    if (close < 0) {
      list.balanced = false;
      list.unclosedOffset = baseOffset + open;
      break;
    }
    qsizetype start = position;
    while (start < open && text[start].isSpace()) ++start;
    const QString name = text.mid(start, open - start).trimmed().toString();
    // A bare "(x)" with nothing before it gives no item, but it is still skipped past.
    if (!name.isEmpty()) {
      list.items.push_back(
          {name, text.mid(start, close + 1 - start).toString(), baseOffset + start});
    }
    position = close + 1;
  }
  return list;
}

TextPosition PositionOf(QStringView text, qsizetype offset) {
  TextPosition position;
  // An offset past the end stops at the end of the text.
  const qsizetype stop = std::min(offset, text.size());
  for (qsizetype i = 0; i < stop; ++i) {
    if (text[i] == u'\n') {
      ++position.line;
      position.column = 1;
    } else {
      ++position.column;
    }
  }
  return position;
}

}  // namespace tolmar::reporter
