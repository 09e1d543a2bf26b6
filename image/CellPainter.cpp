/*
 * Paints one image into a rectangular cell of a QPainter and does the zoom and pan arithmetic that
 * decides which part of the image is shown. PaintCell records the cell on the image, seeds the
 * shared program reference rectangle, and paints either directly or through a per-thread
 * off-screen QImage. PaintInto asks PlaceImage for a source rectangle of the image and the
 * destination rectangle it lands on. It then draws the background, the picture, the border, the
 * overlay texts, the ruler, the window and frame texts, the annotations, the planning or scout
 * lines and the caller's extras, in that order. RenderedPicture and InterpolatedPicture keep their
 * converted QImages in the image's display state, keyed by the render generation, so repeated
 * paints skip the conversion. The program reference rectangle is read and written only under one
 * mutex.
 */
#include "CellPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "BilinearScaler.h"
#include "DicomImage.h"
#include "DisplaySettings.h"
#include "GreyImage16.h"

namespace tolmar {

namespace {

// Function-local statics are built on first use; ProgramReference is only touched while
// ReferenceMutex is held, both here and in PaintCell.
std::mutex& ReferenceMutex() {
  static std::mutex mutex;
  return mutex;
}
ImageRect& ProgramReference() {
  static ImageRect rect;
  return rect;
}

// The colour value holds red in the low byte, green in the next byte and blue in the third, so
// 0x00FF00 is pure green.
QColor FromColorRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// Keeps a zoom in [2, 800]: 800 and above become 800, and anything below 3 becomes 2, including 0
// and negatives. Callers that mean "fit" by 0 must handle it before calling.
int ClampZoom(int zoom) { return zoom >= 800 ? 800 : (zoom < 3 ? 2 : zoom); }

// ImageRect keeps right and bottom one past the last pixel (PaintInto builds right as left plus
// width), so going through width and height carries the same pixels into QRect's inclusive form.
QRect ToQRect(const ImageRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Aspect text "a/b": 1 and 1 when absent or either number is 0.
void ParseAspect(const std::string& text, int& a, int& b) {
  a = b = 1;
  int x = 0, y = 0;
  // sscanf must fill both numbers and both must be positive: "3/2" gives 3 and 2, while "3", "0/2"
  // or "abc" keep 1 and 1.
  if (std::sscanf(text.c_str(), "%d/%d", &x, &y) == 2 && x > 0 && y > 0) {
    a = x;
    b = y;
  }
}

// The rendered bitmap as a 32-bit picture the painter draws without converting.
const QImage& RenderedPicture(DicomImage& image) {
  ImageDisplayState& d = image.Display();
  const DibBitmap* dib = image.RenderedBitmap();
  // Without a bitmap the cached picture is cleared, so a stale one is never drawn; PaintInto
  // treats the null result as nothing shown.
  if (!dib) {
    d.rendered = QImage();
    return d.rendered;
  }
  // A picture made for the current render generation is reused as it is.
  if (d.renderedFor == image.RenderGeneration() && !d.rendered.isNull()) return d.rendered;
  QImage picture(dib->Width(), dib->Height(), QImage::Format_RGB32);
  // For 8-bit bitmaps the palette is turned into a 256-entry table once, and each pixel byte then
  // indexes it.
  if (dib->BitsPerPixel() == 8) {
    QRgb table[256];
    for (int i = 0; i < 256; ++i) {
      const auto& e = dib->Palette()[static_cast<size_t>(i)];
      table[i] = qRgb(e.red, e.green, e.blue);
    }
    for (int y = 0; y < dib->Height(); ++y) {
      const uint8_t* from = dib->Row(y);
      auto* to = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < dib->Width(); ++x) to[x] = table[from[x]];
    }
  } else {
    // 24-bit rows hold blue, green and red per pixel, so the bytes are read back to front into
    // qRgb.
    for (int y = 0; y < dib->Height(); ++y) {
      const uint8_t* from = dib->Row(y);
      auto* to = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < dib->Width(); ++x) to[x] = qRgb(from[3 * x + 2], from[3 * x + 1], from[3 * x]);
    }
  }
  d.rendered = std::move(picture);
  // Storing the generation makes the next call with an unchanged bitmap return at the cache check.
  d.renderedFor = image.RenderGeneration();
  return d.rendered;
}

// The interpolated picture of `source` at the destination's size (rounded down
// to multiples of 4), kept until the destination, the source or the bitmap
// changes. Null when it cannot be made.
const QImage& InterpolatedPicture(DicomImage& image, const CellPlacement& place, bool scalar) {
  ImageDisplayState& d = image.Display();
  // The cache key is the render generation plus the exact source and destination rectangles; any
  // pan, zoom or cell change makes a new picture.
  if (d.interpolatedFor == image.RenderGeneration() && d.interpolatedSource == place.source &&
      d.interpolatedDestination == place.destination && !d.interpolated.isNull()) {
    return d.interpolated;
  }
  // Clearing first means any failure below returns a null picture rather than one made for other
  // rectangles.
  d.interpolated = QImage();
  const DibBitmap* dib = image.RenderedBitmap();
  // Rounding down to multiples of 4 turns a 203×150 destination into 200×148; a destination under
  // 4 pixels on either side yields no picture.
  const int dw = place.destination.Width() & ~3, dh = place.destination.Height() & ~3;
  if (!dib || dw <= 0 || dh <= 0) return d.interpolated;
  PictureView view;
  view.bits = dib->Row(0);
  view.width = dib->Width();
  view.height = dib->Height();
  // The negative stride makes the scaler step from Row(0) downward through memory, which matches
  // the bottom-up row order the bitmap is written in.
  view.stride = -dib->Stride();
  view.bytesPerPixel = dib->BitsPerPixel() / 8;
  // The scaler and its output buffer live per thread and are reused from paint to paint, so no
  // allocation is shared between painting threads.
  thread_local BilinearScaler scaler;
  thread_local std::vector<uint8_t> bytes;
  // The scalar flag picks the static pixel-by-pixel routine instead of the scaler object's own.
  const bool done = scalar ? BilinearScaler::ScaleScalar(view, place.source, dw, dh, bytes)
                           : scaler.Scale(view, place.source, dw, dh, bytes);
  if (!done) return d.interpolated;
  QImage picture(dw, dh, QImage::Format_RGB32);
  // A null QImage here means the allocation of dw×dh pixels failed.
  if (picture.isNull()) return d.interpolated;
  if (view.bytesPerPixel == 1) {
    QRgb table[256];
    for (int i = 0; i < 256; ++i) {
      const auto& e = dib->Palette()[static_cast<size_t>(i)];
      table[i] = qRgb(e.red, e.green, e.blue);
    }
    for (int y = 0; y < dh; ++y) {
      // The scaler's output rows are packed without padding, so row y starts y×dw bytes in for one
      // byte per pixel.
      const uint8_t* from = bytes.data() + static_cast<size_t>(y) * dw;
      auto* to = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < dw; ++x) to[x] = table[from[x]];
    }
  } else {
    for (int y = 0; y < dh; ++y) {
      // Three-byte output is blue, green, red per pixel, as in the bitmap, and is reordered the
      // same way.
      const uint8_t* from = bytes.data() + static_cast<size_t>(y) * dw * 3;
      auto* to = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < dw; ++x) to[x] = qRgb(from[3 * x + 2], from[3 * x + 1], from[3 * x]);
    }
  }
  d.interpolated = std::move(picture);
  d.interpolatedFor = image.RenderGeneration();
  d.interpolatedSource = place.source;
  d.interpolatedDestination = place.destination;
  return d.interpolated;
}

// Text outlined in black on screen, plain white on a printer.
void OutlinedText(QPainter& p, const QRectF& box, int flags, const QString& text, const QColor& colour,
                  bool printing) {
  // On a printer the text is plain white without an outline, whatever colour was asked for.
  if (printing) {
    p.setPen(Qt::white);
    p.drawText(box, flags, text);
    return;
  }
  p.setPen(Qt::black);
  // Four black copies shifted one pixel left, right, up and down make an outline, so the coloured
  // text stays readable over any grey.
  for (const QPointF offset : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)}) {
    p.drawText(box.translated(offset), flags, text);
  }
  p.setPen(colour);
  p.drawText(box, flags, text);
}

void ShadowedText(QPainter& p, const QRectF& box, int flags, const QString& text, const QColor& colour,
                  bool printing) {
  // The shadow is one black copy shifted one pixel right and down, drawn only on screen.
  if (!printing) {
    p.setPen(Qt::black);
    p.drawText(box.translated(1, 1), flags, text);
  }
  p.setPen(printing ? QColor(Qt::white) : colour);
  p.drawText(box, flags, text);
}

void DrawOverlayTexts(QPainter& p, const DicomImage& image, const QRect& cell, const DisplaySettings& s,
                      bool printing) {
  const ImageDisplayState& d = image.Display();
  // Texts stay hSpace and vSpace inside the cell; if nothing is left, nothing is drawn.
  const QRect area = cell.adjusted(s.hSpace, s.vSpace, -s.hSpace, -s.vSpace);
  if (area.isEmpty()) return;
  const QFontMetrics metrics(p.font());
  const int h = metrics.height();
  const QColor colour = FromColorRef(s.textColour);
  p.save();
  p.setClipRect(area, Qt::IntersectClip);
  // Items and texts are paired by index, and only as far as the shorter list reaches.
  const size_t count = std::min(d.overlayItems.size(), d.overlayTexts.size());
  for (size_t k = 0; k < count; ++k) {
    const ImageInfoItem& item = d.overlayItems[k];
    const QString text = QString::fromLocal8Bit(d.overlayTexts[k].c_str());
    if (text.isEmpty()) continue;
    const int n = item.line;
    QRectF band;
    int flags = Qt::AlignVCenter;
    if (item.horizontal == 3) {
      if (n != 0) continue;
      flags |= Qt::AlignHCenter;
      if (item.vertical == 1) {
        band = QRectF(area.left(), area.top(), area.width(), h + 1);
      } else if (item.vertical == 2) {
        band = QRectF(area.left(), area.bottom() + 1 - (h + 1), area.width(), h + 1);
      } else {
        continue;
      }
    } else {
      flags |= item.horizontal == 2 ? Qt::AlignRight : Qt::AlignLeft;
      if (item.vertical == 1) {
        band = QRectF(area.left(), area.top() + double(h + 1) * n, area.width(), h + 1);
      } else if (item.vertical == 2) {
        band = QRectF(area.left(), area.bottom() + 1 - double(h + 1) * (n + 1), area.width(), h + 1);
      } else if (item.vertical == 3) {
        if (n != 0) continue;
        band = QRectF(area.left(), area.top() + (area.height() - h) / 2.0, area.width(), h + 1);
      } else {
        continue;
      }
    }
    OutlinedText(p, band, flags, text, colour, printing);
  }
  // Only the first two of the four orientation strings are drawn: the first at the left middle and
  // the second at the top centre.
  if (d.orientation.size() == 4) {
    OutlinedText(p, QRectF(area.left(), area.top(), area.width(), area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                 QString::fromStdString(d.orientation[0]), colour, printing);
    OutlinedText(p, QRectF(area.left(), area.top(), area.width(), h + 1), Qt::AlignHCenter | Qt::AlignTop,
                 QString::fromStdString(d.orientation[1]), colour, printing);
  }
  p.restore();
}

void DrawRuler(QPainter& p, const DicomImage& image, const QRect& cell, double zoom, bool printing) {
  // ComputeRuler returns a length of 0 when the spacings, the zoom or the cell give no ruler, and
  // then nothing is drawn.
  const RulerGeometry r =
      ComputeRuler(image.ColumnSpacing(), image.RowSpacing(), zoom, cell.width(), cell.height(), printing);
  if (r.lengthMm == 0) return;
  p.save();
  const double x = cell.right() + 1 - cell.width() / 20;
  // The bar is centred vertically in the cell.
  const double top = cell.top() + (cell.height() - r.pixels) / 2;
  // On screen the bar is XORed onto the picture, so it shows over both light and dark pixels; a
  // printer gets plain white lines.
  if (!printing) p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.setPen(QPen(Qt::white, 1));
  p.drawLine(QPointF(x, top), QPointF(x, top + r.pixels));
  for (int k = 0; k < r.tickCount; ++k) {
    const double y = top + r.tickSpacing * k;
    // Ticks alternate between full and short length: with a tick length of 8, they run 8, 5, 8, 5
    // from the top.
    const int length = k % 2 == 0 ? r.tickLength : r.tickLength / 2 + 1;
    p.drawLine(QPointF(x, y), QPointF(x - length, y));
  }
  // Normal composition is restored before the label, so the text is not XORed.
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  char label[32];
  // The ruler length is a multiple of 10 mm, so dividing by 10 gives whole centimetres, such as
  // "15cm".
  std::snprintf(label, sizeof label, "%dcm", r.lengthMm / 10);
  const QFontMetrics metrics(p.font());
  ShadowedText(p, QRectF(x - 50, top + r.pixels + 1, 100, metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
               label, Qt::white, printing);
  p.restore();
}

void DrawWindowAndFrames(QPainter& p, const DicomImage& image, const QRect& cell, const DisplaySettings& s,
                         bool printing) {
  const QFontMetrics metrics(p.font());
  const QColor colour = FromColorRef(s.textColour);
  // Only 16-bit grey images show the window text. The first number is grey->Width() as it is, and
  // the second is Centre() converted by ToModality and rounded.
  if (const auto* grey = dynamic_cast<const GreyImage16*>(&image)) {
    char text[64];
    std::snprintf(text, sizeof text, "W:%d L:%d", grey->Width(),
                  static_cast<int>(std::lround(grey->ToModality(grey->Centre()))));
    // The window text sits on the bottom line of the cell, vSpace above its edge.
    ShadowedText(p, QRectF(cell.left(), cell.bottom() + 1 - metrics.height() - s.vSpace, cell.width(), metrics.height()),
                 Qt::AlignHCenter | Qt::AlignVCenter, text, colour, printing);
  }
  const int expected = std::max(1, image.NumberOfFrames());
  // A frame counter shows for multi-frame images, and also for images that announce several frames
  // before they arrive.
  if (image.FrameCount() > 1 || expected > 1) {
    char text[64];
    // While frames are still missing, the text shows the loaded count and the announced count,
    // such as "3/10(40)"; once all are there, it reads "3/40".
    if (image.FrameCount() < expected) {
      std::snprintf(text, sizeof text, "%ld/%ld(%ld)", long(image.CurrentFrame() + 1), long(image.FrameCount()),
                    long(expected));
    } else {
      std::snprintf(text, sizeof text, "%d/%d", image.CurrentFrame() + 1, image.FrameCount());
    }
    // The frame counter goes on the second text line from the top, one font height below the
    // vSpace margin.
    ShadowedText(p, QRectF(cell.left(), cell.top() + s.vSpace + metrics.height(), cell.width(), metrics.height()),
                 Qt::AlignHCenter | Qt::AlignVCenter, text, colour, printing);
  }
}

bool PaintInto(DicomImage& image, QPainter& p, const QRect& cell, const PaintCellOptions& o,
               const DisplaySettings& s) {
  // Right and bottom are exclusive, one past the cell's last pixel.
  const ImageRect cellRect{cell.left(), cell.top(), cell.left() + cell.width(), cell.top() + cell.height()};
  // The second border style uses one pixel of border and inset; the normal style uses kCellInset,
  // which is 2.
  const int inset = o.secondBorderStyle ? 1 : kCellInset;
  bool inverted = image.Inverted();
  QColor background = FromColorRef(s.background);
  // An inverted image swaps a black or white background, so the area around the picture matches
  // the image's own black; other colours are kept.
  if (inverted && (background == Qt::black || background == Qt::white)) {
    background = background == Qt::black ? QColor(Qt::white) : QColor(Qt::black);
  }
  const auto place = PlaceImage(image, cellRect, o.aspect, inset);
  // When the image cannot be placed, the whole cell is filled and false is returned.
  if (!place) {
    p.fillRect(cell, background);
    return false;
  }
  const QRect dest = ToQRect(place->destination);
  // Background around the picture only, so that the picture is written once.
  QRegion around(cell);
  around -= dest;
  for (const QRect& r : around) p.fillRect(r, background);

  const QImage& picture = RenderedPicture(image);
  // If the bitmap cannot be rendered, the background around the destination is already painted but
  // the destination itself is left as it was.
  if (picture.isNull()) return false;
  image.Display().printing = o.printing;
  // The shutter may set a clip path in cell coordinates; the returned flag says so, and clipping
  // is switched off again right after the picture so the borders and texts are not cut.
  const bool clipped = image.Shutter().Clip(
      p, [&](const ImageRect& r) { return place->ToCell(r); }, nullptr);
  // Interpolation only runs for enlargements, on screen, with both the setting and the caller
  // allowing it; if it yields nothing, the plain path below draws instead.
  const bool enlarge = place->destination.Width() > place->source.Width() ||
                       place->destination.Height() > place->source.Height();
  bool drawn = false;
  if (s.interpolation && !o.printing && o.allowInterpolation && enlarge) {
    const QImage& smooth = InterpolatedPicture(image, *place, o.scalarInterpolation);
    if (!smooth.isNull()) {
      p.drawImage(dest.topLeft(), smooth);
      drawn = true;
    }
  }
  if (!drawn) {
    const QRect source = ToQRect(place->source);
    // At equal sizes the pixels are copied unscaled; otherwise smooth transformation is turned
    // off, so scaled pixels stay as sharp blocks.
    if (source.size() == dest.size()) {
      p.drawImage(dest.topLeft(), picture, source);
    } else {
      p.setRenderHint(QPainter::SmoothPixmapTransform, false);
      p.drawImage(dest, picture, source);
    }
  }
  if (clipped) p.setClipping(false);

  if (!o.printing) {
    QColor border = FromColorRef(0x004000);
    if (o.border == CellBorder::Active) border = FromColorRef(0x0000FF);
    if (o.border == CellBorder::Selected) border = FromColorRef(0x93FFFF);
    p.setPen(QPen(border, 1));
    p.setBrush(Qt::NoBrush);
    // Two one-pixel rings, the second one pixel further in, or a single ring with the second
    // border style; the border is drawn on screen only.
    const int rings = o.secondBorderStyle ? 1 : 2;
    for (int k = 0; k < rings; ++k) p.drawRect(cell.adjusted(k, k, -1 - k, -1 - k));
  }

  const QRect inner = cell.adjusted(inset, inset, -inset, -inset);
  // Overlays appear only when the smaller side of the inner cell exceeds maxDispSize.
  if (s.showOverlays && std::min(inner.width(), inner.height()) > s.maxDispSize) {
    QFont font(QString::fromStdString(s.fontFace));
    const double ratio = o.printing ? o.printerRatio : 1.0;
    // The font size is |fontHeight| pixels, multiplied by printerRatio on a printer and at least
    // 1: a height of -13 with a ratio of 4.2 gives 55.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(std::abs(s.fontHeight) * ratio))));
    // A weight of 600 or more is shown bold.
    font.setWeight(s.fontWeight >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(s.fontItalic);
    p.setFont(font);
    if (s.showAnnotation && !o.hidePatientTexts) DrawOverlayTexts(p, image, inner, s, o.printing);
    // The bar measures half the cell's own height and stands a twentieth of
    // its width inside its right edge.
    if (s.showRuler) DrawRuler(p, image, cell, ZoomInEffect(image) / 100.0, o.printing);
    if (s.showAnnotation) DrawWindowAndFrames(p, image, inner, s, o.printing);
  }

  if (o.drawAnnotations) {
    // Annotations() may create the object through the factory on first use; the clip keeps
    // drawings inside the picture's destination.
    if (ImageAnnotations* annotations = image.Annotations(); annotations && !annotations->IsEmpty()) {
      p.save();
      p.setClipRect(dest, Qt::IntersectClip);
      annotations->Paint(p, place->ImageToCell(), o.printing);
      p.restore();
    }
  }
  ImageDisplayState& d = image.Display();
  if (!d.planning.empty()) {
    // An image that carries planning lines shows them instead of its scout lines.
    PlanningDrawOptions po;
    po.printing = o.printing;
    po.printerScale = o.printerRatio;
    DrawPlanningObjects(p, cell, *place, image.PaddedColumns(), d.planning, po);
  } else if (d.scoutLinesOn && image.Transforms().empty() && !o.drawingLayerActive &&
             d.scoutLines.Exists()) {
    ScoutDrawOptions so;
    so.regionMode = s.seqLineRegion;
    so.drawOneSeries = s.drawOneSeries;
    so.printing = o.printing;
    so.currentOnly = o.scoutCurrentOnly;
    so.printerRatio = o.printerRatio;
    so.imageCentreColumn = image.PaddedColumns() / 2;
    d.scoutLines.Draw(p, cell, *place, so);
  }
  // The caller's extras are painted last, on top of everything else.
  if (o.extras) o.extras(p, *place);
  return true;
}

}  // namespace

// Returns a copy taken under the lock.
ImageRect ProgramReferenceRect() {
  std::lock_guard lock(ReferenceMutex());
  return ProgramReference();
}

void SetProgramReferenceRect(const ImageRect& rect) {
  std::lock_guard lock(ReferenceMutex());
  ProgramReference() = rect;
}

int FitZoom(const DicomImage& image) {
  ImageRect reference = image.Display().referenceRect;
  // The reference is the image's own rectangle, then the program's first painted cell, then this
  // image's last cell.
  if (reference.IsEmpty()) reference = ProgramReferenceRect();
  if (reference.IsEmpty()) reference = const_cast<DicomImage&>(image).CellRect();
  const int64_t w = reference.Width(), h = reference.Height();
  const int64_t c = image.PaddedColumns(), r = image.Rows();
  // Any empty reference or image dimension gives 100.
  if (w <= 0 || h <= 0 || c <= 0 || r <= 0) return 100;
  // If the image is relatively wider than the reference, the width decides; otherwise the height
  // does. A 512×512 image in 600×400 gives 400×100/512, which is 78.
  const int64_t zoom = double(c) / double(r) > double(w) / double(h) ? w * 100 / c : h * 100 / r;
  // Integer division can give 0 for a huge image, so the result is at least 1.
  return static_cast<int>(std::max<int64_t>(zoom, 1));
}

int ZoomInEffect(const DicomImage& image) {
  const int zoom = const_cast<DicomImage&>(image).Zoom();
  // A stored zoom of 0 means "fit".
  return zoom == 0 ? FitZoom(image) : zoom;
}

std::optional<CellPlacement> PlaceImage(const DicomImage& image, const ImageRect& cellIn, const std::string& aspect,
                                        int inset) {
  auto& im = const_cast<DicomImage&>(image);
  // The inset is taken off every side before any placement.
  const ImageRect cell{cellIn.left + inset, cellIn.top + inset, cellIn.right - inset, cellIn.bottom - inset};
  if (cell.IsEmpty() || image.PaddedColumns() <= 0 || image.Rows() <= 0) return std::nullopt;
  const double sx = image.ColumnSpacing(), sy = image.RowSpacing();
  double horizontal = 1, vertical = 1;
  // The axis with the larger spacing gets factor 1 and the other a smaller one: with a column
  // spacing of 0.5 and a row spacing of 1, vertical becomes 0.5, so rows are drawn twice as tall.
  if (sx > 0 && sy > 0) {
    horizontal = sy / std::max(sx, sy);
    vertical = sx / std::max(sx, sy);
  }
  int a = 1, b = 1;
  ParseAspect(aspect, a, b);
  // The aspect text scales further: "2/1" halves horizontal and leaves vertical, which stretches
  // the picture twice as wide.
  horizontal = horizontal * b / std::max(a, b);
  vertical = vertical * a / std::max(a, b);
  const double z = ZoomInEffect(image) / 100.0;
  if (z <= 0) return std::nullopt;
  // hx and hy are half the source extent the cell can show: a cell 400 wide at zoom 200 with
  // factor 1 gives hx 100, so 200 columns around the pan centre.
  const int hx = static_cast<int>(horizontal * cell.Width() / z / 2);
  const int hy = static_cast<int>(vertical * cell.Height() / z / 2);
  const int cx = im.PanX(), cy = im.PanY();
  ImageRect source{cx - hx, cy - hy, cx + hx, cy + hy};
  // Each edge moves outward to an even coordinate, so the source never shrinks.
  if (source.left & 1) source.left -= 1;
  if (source.top & 1) source.top -= 1;
  if (source.right & 1) source.right += 1;
  if (source.bottom & 1) source.bottom += 1;
  // Never beyond the frame, whatever the pan centre or a restored source
  // rectangle says.
  source = source.Intersected(im.SourceRect()).Intersected({0, 0, image.PaddedColumns(), image.Rows()});
  if (source.IsEmpty()) return std::nullopt;
  const int centreX = (cell.left + cell.right) / 2, centreY = (cell.top + cell.bottom) / 2;
  CellPlacement place;
  place.source = source;
  // Destination edges are the source edges' distance from the pan centre, scaled by the zoom and
  // divided by the axis factor, around the cell centre; a source clipped at the frame edge
  // therefore leaves part of the cell empty.
  place.destination = {centreX + static_cast<int>((source.left - cx) * z / horizontal),
                       centreY + static_cast<int>((source.top - cy) * z / vertical),
                       centreX + static_cast<int>((source.right - cx) * z / horizontal),
                       centreY + static_cast<int>((source.bottom - cy) * z / vertical)};
  if (place.destination.IsEmpty()) return std::nullopt;
  return place;
}

int ZoomBy(DicomImage& image, int delta) {
  const int before = ZoomInEffect(image);
  // The sum is formed in 64 bits and clamped before narrowing, so a huge delta cannot overflow. A
  // fit zoom becomes fixed here: 780 plus 50 stores 800 and returns 20.
  const int after = ClampZoom(static_cast<int>(std::clamp<int64_t>(int64_t{before} + delta, -1000000, 1000000)));
  image.Zoom() = after;
  return after - before;
}

bool SetZoom(DicomImage& image, int zoom) {
  const int before = image.Zoom();
  // 0 stays "fit", and other values are clamped; clearing the image's reference rectangle makes
  // FitZoom fall back to the program reference or the cell.
  image.Zoom() = zoom == 0 ? 0 : ClampZoom(zoom);
  image.Display().referenceRect = {};
  return image.Zoom() != before;
}

int PanBy(DicomImage& image, int dx, int dy, int* movedX, int* movedY) {
  const int x = image.PanX(), y = image.PanY();
  // The delta is subtracted, so the centre moves against the drag and stays within [0,
  // PaddedColumns] and [0, Rows]. From x 10, a dx of 20 stops at 0 and reports 10 moved.
  image.PanX() = static_cast<int>(std::clamp<int64_t>(int64_t{x} - dx, 0, image.PaddedColumns()));
  image.PanY() = static_cast<int>(std::clamp<int64_t>(int64_t{y} - dy, 0, image.Rows()));
  if (movedX) *movedX = x - image.PanX();
  if (movedY) *movedY = y - image.PanY();
  // The return value is the sum of the absolute moves on both axes, 0 when the centre is already
  // at the edge.
  return std::abs(image.PanX() - x) + std::abs(image.PanY() - y);
}

bool SetPan(DicomImage& image, int x, int y) {
  // Coordinates are clamped into the frame first, so an out-of-range request that clamps to the
  // current centre reports no change.
  const int nx = std::clamp(x, 0, image.PaddedColumns()), ny = std::clamp(y, 0, image.Rows());
  if (nx == image.PanX() && ny == image.PanY()) return false;
  image.PanX() = nx;
  image.PanY() = ny;
  return true;
}

RulerGeometry ComputeRuler(double sx, double sy, double z, int cellWidth, int cellHeight, bool printing) {
  RulerGeometry r;
  if (sx <= 0 || sy <= 0 || z <= 0 || cellHeight <= 0) return r;
  const double m = std::max(sx, sy);
  // The length is half the cell height in millimetres, truncated to a multiple of 10. With both
  // spacings 0.5, zoom 1 and a height of 600, it is 150 mm.
  const double length = std::trunc(sy * cellHeight / 2 / (z * m / sx) / 10) * 10;
  // A cell too small for 10 mm, or a result that is not finite, leaves lengthMm at 0, which means
  // no ruler.
  if (!std::isfinite(length) || length <= 0 || length > 1e6) return r;
  r.lengthMm = static_cast<int>(length);
  // Back to pixels for the truncated length: the example gives 1×0.5×150/0.25, which is 300
  // pixels.
  r.pixels = z * m * r.lengthMm / sx / sy;
  // One tick every 5 mm including both ends: 150 mm gives 31 ticks, spaced 300/30, which is 10
  // pixels.
  r.tickCount = r.lengthMm / 5 + 1;
  r.tickSpacing = r.pixels / (r.lengthMm / 5.0);
  r.tickLength = cellWidth / 40;
  // Ticks are a fortieth of the cell width, at most 8 pixels on screen; a printer has no cap.
  if (!printing) r.tickLength = std::min(r.tickLength, 8);
  return r;
}

bool PaintCell(DicomImage& image, QPainter& painter, const ImageRect& cell, const PaintCellOptions& o) {
  if (!image.Frame() || cell.IsEmpty()) return false;
  // A fixed zoom keeps the image's size relative to the cell when the cell is resized.
  const ImageRect old = image.CellRect();
  if (image.Zoom() != 0 && !old.IsEmpty() && old.Width() != cell.Width()) {
    // The zoom is scaled by the width ratio in 64 bits: 200 with the width going from 400 to 300
    // becomes 150.
    image.Zoom() = ClampZoom(static_cast<int>(int64_t{image.Zoom()} * cell.Width() / old.Width()));
  }
  // The new cell is stored after the rescale, so the next paint compares against it.
  image.CellRect() = cell;
  {
    std::lock_guard lock(ReferenceMutex());
    // The first cell painted becomes the program reference until someone resets it.
    if (ProgramReference().IsEmpty()) ProgramReference() = cell;
  }
  // The settings are copied once, so one cell is painted with a single consistent set.
  const DisplaySettings settings = CurrentDisplaySettings();
  const QRect area = ToQRect(cell);
  // Printers and direct painting bypass the off-screen picture; save and restore keep PaintInto's
  // pen, font and clip changes from leaking to the caller.
  if (o.printing || !o.offscreen) {
    painter.save();
    const bool ok = PaintInto(image, painter, area, o, settings);
    painter.restore();
    return ok;
  }
  // One off-screen picture per thread, reused from cell to cell.
  thread_local QImage offscreen;
  // The off-screen picture only grows, to the largest cell seen on this thread, and is never
  // shrunk.
  if (offscreen.width() < area.width() || offscreen.height() < area.height()) {
    offscreen = QImage(std::max(offscreen.width(), area.width()), std::max(offscreen.height(), area.height()),
                       QImage::Format_RGB32);
  }
  // If the allocation failed, the cell is painted directly instead.
  if (offscreen.isNull()) {
    painter.save();
    const bool ok = PaintInto(image, painter, area, o, settings);
    painter.restore();
    return ok;
  }
  bool ok = false;
  {
    // The inner painter must end before the picture is copied out, which the closing brace of the
    // scope ensures.
    QPainter off(&offscreen);
    // The translation lets PaintInto use the cell's own coordinates while it draws at the
    // picture's top-left corner.
    off.translate(-area.left(), -area.top());
    ok = PaintInto(image, off, area, o, settings);
  }
  // Only the cell-sized top-left part of the possibly larger picture is copied.
  painter.drawImage(area.topLeft(), offscreen, QRect(0, 0, area.width(), area.height()));
  return ok;
}

}  // namespace tolmar
