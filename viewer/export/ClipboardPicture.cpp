/*
 * Makes the clipboard picture of an image in one of two ways. With raw set, it takes the bare
 * bitmap area. Otherwise it paints the image as the view does into a black picture of the image's
 * own columns and rows. The Settings "CopyRawDIB" switch picks between the two.
 */
#include "viewer/export/ClipboardPicture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

#include "image/DicomImage.h"
#include "suite/ProfileStore.h"
#include "viewer/CellPaint.h"
#include "viewer/export/ImageExport.h"

namespace tolmar::viewer {

QImage ClipboardPicture(DicomImage& image, bool raw) {
  if (raw) {
    const ExportPicture picture = PictureOf(image);
    // No bitmap gives a null image, which CopyToClipboard reports as nothing copied.
    if (!picture.bitmap) return {};
    return picture.bitmap->ToQImage(picture.area).convertToFormat(QImage::Format_RGB32);
  }
  if (image.Columns() < 1 || image.Rows() < 1) return {};
  QImage picture(image.Columns(), image.Rows(), QImage::Format_RGB32);
  picture.fill(Qt::black);
  QPainter painter(&picture);
  // Fitted into a rectangle of its own size, whatever zoom the view shows it at.
  const int zoom = image.Zoom();
  // Zoom() hands back a reference; the view's zoom is restored right after painting, so copying
  // leaves the view as it was.
  image.Zoom() = 0;
  PaintImage(painter, image, picture.rect(), ImagePaintOptions{});
  image.Zoom() = zoom;
  return picture;
}

bool CopyToClipboard(DicomImage& image, bool raw) {
  const QImage picture = ClipboardPicture(image, raw);
  if (picture.isNull()) return false;
  QGuiApplication::clipboard()->setImage(picture);
  return true;
}

bool CopyRawSetting(const suite::ProfileStore* profile) {
  return profile &&
         profile->GetProfileInt(QStringLiteral("Settings"), QStringLiteral("CopyRawDIB"), 0) != 0;
}

bool ToggleCopyRawSetting(suite::ProfileStore& profile) {
  // Reads the stored value and writes its opposite, so two toggles return to the start.
  const bool raw = !CopyRawSetting(&profile);
  profile.WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("CopyRawDIB"), raw ? 1 : 0);
  return raw;
}

}  // namespace tolmar::viewer
