/*
 * Turns the report's Windows-style logical fonts into Qt fonts sized for a scale. Before each font
 * is made, it registers, once per process, substitutes that map Windows Chinese and Latin face
 * names to Noto, DejaVu and Liberation faces. FontOf runs the registration itself, so callers need
 * no setup call first.
 */
#include "reporter/paint/ReportFonts.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace tolmar::reporter {

void RegisterChineseFaceSubstitutes() {
  static std::once_flag once;
  // std::call_once runs the registration exactly once, even when several threads make fonts at the
  // same time.
  std::call_once(once, [] {
    const QStringList serif{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                            QStringLiteral("DejaVu Serif")};
    const QStringList sans{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")};
    // Song, FangSong and Kai faces fall back to the serif list; the Hei and YaHei faces use the
    // sans list.
    for (const char* face : {"宋体", "SimSun", "新宋体", "NSimSun", "仿宋", "FangSong",
                             "仿宋_GB2312", "楷体", "KaiTi", "楷体_GB2312"}) {
      QFont::insertSubstitutions(QString::fromUtf8(face), serif);
    }
    for (const char* face : {"黑体", "SimHei", "微软雅黑", "Microsoft YaHei"}) {
      QFont::insertSubstitutions(QString::fromUtf8(face), sans);
    }
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"),
                                                         QStringLiteral("Noto Sans CJK SC")});
    QFont::insertSubstitutions(
        QStringLiteral("Times New Roman"),
        {QStringLiteral("Liberation Serif"), QStringLiteral("Noto Serif CJK SC")});
  });
}

QFont FontOf(const LogicalFont& logical, double scaleY, double scaleX) {
  RegisterChineseFaceSubstitutes();
  // An empty face name becomes "宋体", which the substitutions then resolve.
  QFont font(logical.faceName.isEmpty() ? QStringLiteral("宋体") : logical.faceName);
  // A negative height counts by its size. Height 12 at scale 2.5 becomes 30 pixels, and the result
  // is never below 1.
  const int height = logical.height == 0 ? kDefaultFontHeight : std::abs(logical.height);
  const int pixels = std::max(1, static_cast<int>(std::lround(height * scaleY)));
  font.setPixelSize(pixels);
  if (logical.width != 0) {
    // A Windows width is the average character width; about half the height is usual.
    const double usual = 0.5 * height * scaleY;
    const double wanted = std::abs(logical.width) * scaleX;
    font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * wanted / usual)), 25, 400));
  }
  font.setWeight(
      static_cast<QFont::Weight>(std::clamp(logical.weight == 0 ? 400 : logical.weight, 100, 900)));
  font.setItalic(logical.italic != 0);
  font.setUnderline(logical.underline != 0);
  font.setStrikeOut(logical.strikeOut != 0);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

}  // namespace tolmar::reporter
