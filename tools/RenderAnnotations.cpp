/*
 * Adds annotation painting to the render command. LoadRenderAnnotations attaches the data set's
 * annotations to an image. WriteAnnotatedBitmap later paints them over a bitmap already rendered
 * from that image, scaled from image pixels to bitmap pixels, and writes the result as PNG or BMP.
 */
#include "RenderAnnotations.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "OutputImage.h"
#include "ToolCommand.h"
#include "annotation/DrawObjList.h"
#include "annotation/ImageAnnotationLoader.h"
#include "image/DibBitmap.h"
#include "image/DicomImage.h"

namespace tolmar::tool {

void LoadRenderAnnotations(DicomImage& image, const DicomDataSet& dataSet) {
  InstallDrawObjects();
  LoadImageAnnotations(image, dataSet);
}

int WriteAnnotatedBitmap(DicomImage& image, const DibBitmap& bitmap, const std::string& output,
                         const std::string& extension) {
  // Texts need the font database, which lives with a GUI application.
  std::unique_ptr<QGuiApplication> app;
  // An existing application is reused. One created here is owned by app and destroyed on return. A
  // non-empty QT_QPA_PLATFORM set by the caller is kept.
  if (!QGuiApplication::instance()) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tolmar";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QGuiApplication>(argc, argv);
  }
  QImage canvas = bitmap.ToQImage().convertToFormat(QImage::Format_RGB32);
  if (canvas.isNull()) {
    PrintError(output, "the bitmap cannot be painted on");
    return kExitFailure;
  }
  if (ImageAnnotations* annotations = image.Annotations(); annotations && !annotations->IsEmpty()) {
    QPainter painter(&canvas);
    // Maps image coordinates onto the canvas: a 512-column image rendered into a 1024-wide bitmap
    // gives sx 2.0.
    const double sx = static_cast<double>(canvas.width()) / image.PaddedColumns();
    const double sy = static_cast<double>(canvas.height()) / image.Rows();
    annotations->Paint(painter, QTransform::fromScale(sx, sy), false);
  }
  // Any extension other than exactly ".png" writes BMP; the render command passes it lower-cased.
  const bool png = extension == ".png";
  return WriteOutputImage(canvas, output, png ? "PNG" : "BMP") ? kExitOk : kExitFailure;
}

}  // namespace tolmar::tool
