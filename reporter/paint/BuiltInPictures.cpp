/*
 * Draws the program's built-in pictures in code instead of loading them: two round stamps, seven
 * small arrow markers and a tiled off-white paper. The marker tables share one index, so entry i
 * of each belongs to the same marker. MarkerColour gives black and MarkerResource gives 0 for any
 * index outside 0..6.
 */
#include "reporter/paint/BuiltInPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace tolmar::reporter {
namespace {

// Parallel to kMarkerColours: the resource at index i is the marker drawn in colour i.
constexpr int kMarkerResources[] = {243, 244, 245, 246, 247, 249, 250};
constexpr QRgb kMarkerColours[] = {qRgb(0, 128, 0),   qRgb(255, 0, 0),   qRgb(0, 0, 255),
                                   qRgb(128, 0, 128), qRgb(0, 255, 255), qRgb(0, 0, 128),
                                   qRgb(128, 128, 0)};

// A round stamp with a two-character word in its colour.
QImage Stamp(const QColor& colour, const QString& word) {
  // A 64x64 transparent canvas; both rings are inset so their pens stay inside the image.
  QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 4));
  painter.drawEllipse(QRectF(3, 3, 58, 58));
  painter.setPen(QPen(colour, 1.5));
  painter.drawEllipse(QRectF(9, 9, 46, 46));
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(17);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRectF(0, 0, 64, 64), Qt::AlignCenter, word);
  return image;
}

// An 11x11 arrow with its tip at the top-left corner, filled in the colour and outlined in white
// so it shows on dark and light pictures.
QImage Marker(const QColor& colour) {
  QImage image(11, 11, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath arrow;
  arrow.moveTo(0, 0);
  arrow.lineTo(10, 4);
  arrow.lineTo(4, 10);
  arrow.closeSubpath();
  painter.fillPath(arrow, colour);
  painter.setPen(QPen(Qt::white, 1));
  painter.drawPath(arrow);
  return image;
}

}  // namespace

QImage BuiltInPicture(int resource) {
  if (resource == BuiltInResource::kAuditedStamp) {
    return Stamp(QColor(200, 0, 0), QStringLiteral("审核"));
  }
  if (resource == BuiltInResource::kRejectedStamp) {
    return Stamp(QColor(0, 0, 180), QStringLiteral("驳回"));
  }
  // The resource number is looked up in the marker table, and the matched index picks the colour:
  // 245 is index 2 and is drawn in MarkerColour(2).
  for (int i = 0; i < 7; ++i) {
    if (kMarkerResources[i] == resource) return Marker(MarkerColour(i));
  }
  // Any other number gives a null QImage.
  return {};
}

QColor MarkerColour(int index) {
  return index >= 0 && index < 7 ? QColor(kMarkerColours[index]) : QColor(Qt::black);
}

int MarkerResource(int index) { return index >= 0 && index < 7 ? kMarkerResources[index] : 0; }

QImage DefaultBackground() {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(QColor(252, 252, 249));
  // i takes 0, 4, 8 and 12: four darker pixels on the diagonal and four lighter ones shifted by
  // (2, 10), wrapped modulo 16 to stay inside the tile.
  for (int i = 0; i < 16; i += 4) {
    image.setPixel(i, i, qRgb(246, 246, 242));
    image.setPixel((i + 2) % 16, (i + 10) % 16, qRgb(249, 249, 245));
  }
  return image;
}

}  // namespace tolmar::reporter
