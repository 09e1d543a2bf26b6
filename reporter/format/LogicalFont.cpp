/*
 * Shortens a face name so that its code page 936 form fits the font's 31-byte face field.
 */
#include "reporter/format/LogicalFont.h"

#include "suite/Gb18030.h"

namespace tolmar::reporter {

void LogicalFont::SetFaceName(const QString& name) {
  QString kept;
  for (qsizetype i = 0; i < name.size();) {
    // A surrogate pair is kept or dropped as one unit, and each step encodes the whole prefix
    // again to measure it.
    const qsizetype length = name[i].isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
    const QString next = kept + name.mid(i, length);
    if (suite::ToGb18030(next).size() > kMaxFaceNameBytes) break;
    kept = next;
    i += length;
  }
  faceName = kept;
}

}  // namespace tolmar::reporter
