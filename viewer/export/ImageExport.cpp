/*
 * Turns a list of images into export files. CollectExportImages picks the images in document
 * order, and RunExport walks them, sending each to the writer for the chosen format; every writer
 * returns an Outcome holding either the written path or a reason for failure. The BMP and JPEG
 * writers, and each frame of a clip, render through PictureOf. ExportPrompts is told of every step
 * and every written path, supplies the compression of each clip and is asked after each failure
 * whether to go on. An AVI step can take several consecutive images at once, so the loop counts
 * images rather than iterations.
 */
#include "viewer/export/ImageExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "dicom/DicomDump.h"
#include "image/DibBitmap.h"
#include "image/DicomImage.h"
#include "viewer/CPictoriumDoc.h"
#include "viewer/export/AviWriter.h"
#include "viewer/export/DicomExport.h"
#include "viewer/export/ExportFileName.h"
#include "viewer/export/JpegEncoder.h"

namespace tolmar::viewer {
namespace {

// The name combines the source path with the patient's name and id, so every writer for the same
// image derives the same name.
QString NameOf(const DicomImage& image) {
  return ExportFileName(image.Path(), image.Patient().name, image.Patient().id);
}

// One export target and what went wrong with it.
struct Outcome {
  QString path;
  QString reason;
  // Success is judged only by a non-empty path, so an Outcome with an empty path counts as failed
  // even when its reason is empty.
  bool ok() const { return !path.isEmpty(); }
};

Outcome Failed(QString reason) { return {QString(), std::move(reason)}; }

Outcome WriteWhole(const DicomImage& image, const QString& folder, const QString& extension,
                   std::span<const uint8_t> bytes) {
  Outcome outcome;
  // An empty path from WriteExportFile leaves the outcome failed, with the reason it wrote through
  // the pointer.
  outcome.path = WriteExportFile(folder, NameOf(image), ExportBaseName(image.Path()), extension,
                                 bytes, &outcome.reason);
  return outcome;
}

// The bitmap cut to `area` as its own bitmap (BMP files hold whole bitmaps).
std::unique_ptr<DibBitmap> CutBitmap(const DibBitmap& bitmap, const QRect& area) {
  auto cut = DibBitmap::Create(area.width(), area.height(), bitmap.BitsPerPixel());
  if (!cut) return nullptr;
  // The palette is copied so that 8-bit pixel values keep the colours they had in the source.
  cut->Palette() = bitmap.Palette();
  // Row and offset sizes come from the bit depth: a 300-pixel-wide cut of a 24-bit bitmap copies
  // 900 bytes per row, and a left edge of 10 skips 30 bytes.
  const size_t bytes = static_cast<size_t>(area.width()) * bitmap.BitsPerPixel() / 8;
  const size_t skip = static_cast<size_t>(area.left()) * bitmap.BitsPerPixel() / 8;
  for (int y = 0; y < area.height(); ++y)
    std::memcpy(cut->Row(y), bitmap.Row(area.top() + y) + skip, bytes);
  return cut;
}

Outcome WriteBmp(DicomImage& image, const QString& folder) {
  const ExportPicture picture = PictureOf(image);
  if (!picture.bitmap) return Failed(QStringLiteral("the image cannot be rendered"));
  std::vector<uint8_t> bytes;
  // PictureOf narrows the area to the image's own size. For example, a 510-column image in a
  // 512-wide bitmap gets a 510-wide area, so it is cut into a new bitmap rather than written as it
  // is.
  if (picture.area == QRect(0, 0, picture.bitmap->Width(), picture.bitmap->Height())) {
    bytes = picture.bitmap->ToBmpFile();
  } else {
    const auto cut = CutBitmap(*picture.bitmap, picture.area);
    if (!cut) return Failed(QStringLiteral("the image cannot be rendered"));
    bytes = cut->ToBmpFile();
  }
  return WriteWhole(image, folder, ExportExtension(ExportFormat::Bmp), bytes);
}

Outcome WriteJpeg(DicomImage& image, const ExportOptions& options) {
  const ExportPicture picture = PictureOf(image);
  if (!picture.bitmap) return Failed(QStringLiteral("the image cannot be rendered"));
  QRect area = picture.area;
  if (options.crop) {
    // The crop is intersected with the picture area. A crop lying wholly outside the image leaves
    // the whole picture in use rather than failing.
    const ImageRect crop = options.crop->Normalised();
    const QRect clipped = QRect(crop.left, crop.top, crop.Width(), crop.Height()) & picture.area;
    if (!clipped.isEmpty()) area = clipped;
  }
  std::string reason;
  // An empty result always means failure, and the encoder's reason is passed on.
  const auto bytes = EncodeJpeg(*picture.bitmap, area, kJpegExportQuality, &reason);
  if (bytes.empty()) return Failed(QString::fromStdString(reason));
  return WriteWhole(image, options.folder, ExportExtension(ExportFormat::Jpeg), bytes);
}

Outcome WriteDicom(const DicomImage& image, const ExportOptions& options) {
  // Only the two DICOM formats reach this point, so anything but Dicom means the Part 10 layout.
  // The extension follows options.format, giving ".DCM" or ".IMG".
  const FileLayout layout =
      options.format == ExportFormat::Dicom ? FileLayout::RawDataSet : FileLayout::PartTenImplicit;
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!EncodeDicomExport(image.Path(), layout, options.standardForm, bytes, reason))
    return Failed(QString::fromStdString(reason));
  return WriteWhole(image, options.folder, ExportExtension(options.format), bytes);
}

Outcome WriteDump(const DicomImage& image, const QString& folder) {
  std::string text;
  DicomError error;
  if (!DumpDicomFile(image.Path(), text, &error))
    return Failed(QString::fromStdString(error.ToString()));
  // The dump text is written byte for byte, without conversion.
  return WriteWhole(image, folder, ExportExtension(ExportFormat::Dump),
                    std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// One clip: the frames of one multi-frame image, or one frame from each of a
// run of single-frame images.
Outcome WriteClip(const std::vector<DicomImage*>& run, const ExportOptions& options,
                  ExportPrompts& prompts) {
  DicomImage& first = *run.front();
  // RunExport passes a single-image run only when that image is itself multi-frame, so a run of
  // one means "clip of its frames".
  const bool frames = run.size() == 1;
  // The wait comes before the compression question, so the user is not asked about a clip whose
  // frames then turn out to be unreadable.
  if (frames && !WaitForAllFrames(first))
    return Failed(QStringLiteral("the frames of the clip could not all be read"));
  const std::optional<AviOptions> avi = prompts.AviOptionsFor(NameOf(first));
  if (!avi) return Failed(QStringLiteral("no compression was chosen"));
  // The clip takes its frame size from the first image. RunExport only groups single-frame images
  // of the same columns and rows.
  const int width = first.Columns();
  const int height = first.Rows();
  QString reason;
  auto file = ExportFile::Create(options.folder, NameOf(first), ExportBaseName(first.Path()),
                                 ExportExtension(ExportFormat::Avi), &reason);
  if (!file) return Failed(reason);
  AviWriter writer(*file, width, height, *avi);
  bool ok = writer.Begin();
  if (frames) {
    // The displayed frame is remembered because SetCurrentFrame is used to step through the
    // frames; it is restored below whether or not every frame was added.
    const int shown = first.CurrentFrame();
    for (int k = 0; ok && k < first.FrameCount(); ++k) {
      first.SetCurrentFrame(k);
      const ExportPicture picture = PictureOf(first);
      ok = picture.bitmap && writer.AddFrame(*picture.bitmap, picture.area);
    }
    first.SetCurrentFrame(shown);
  } else {
    for (DicomImage* image : run) {
      const ExportPicture picture = PictureOf(*image);
      ok = picture.bitmap && writer.AddFrame(*picture.bitmap, picture.area);
      if (!ok) break;
    }
  }
  // Finish and Commit run only when every frame went in. The file is committed last, so it is only
  // kept once the writer has closed the clip.
  ok = ok && writer.Finish() && file->Commit();
  if (!ok) {
    // The reason is taken from the first source that has one: the writer, then the file, then a
    // rendering failure (a null bitmap sets neither).
    QString why = QString::fromStdString(writer.Error());
    if (why.isEmpty()) why = file->Error();
    if (why.isEmpty()) why = QStringLiteral("a frame cannot be rendered");
    return Failed(why);
  }
  return {file->Path(), QString()};
}

bool IsClip(const DicomImage& image) {
  // Either frame count above one makes the image a clip of its own.
  return image.NumberOfFrames() > 1 || image.FrameCount() > 1;
}

}  // namespace

std::vector<DicomImage*> CollectExportImages(CPictoriumDoc& doc, ExportRange range,
                                             DicomImage* current) {
  std::vector<DicomImage*> images;
  // The Current range with a null current image yields an empty list.
  if (range == ExportRange::Current) {
    if (current) images.push_back(current);
    return images;
  }
  for (auto& cell : doc.Cells()) {
    for (int i = 0; i < cell->ImageCount(); ++i) {
      // Images are taken cell by cell, in each cell's order, which is the order RunExport writes
      // them and groups clips.
      if (range == ExportRange::All || cell->IsSelected(i)) images.push_back(&cell->Image(i));
    }
  }
  return images;
}

ExportPicture PictureOf(DicomImage& image) {
  ExportPicture picture;
  // A colour image lends its rendered bitmap, which stays owned by the image. A grey image is
  // rendered into a new bitmap held in `owned`, which keeps `bitmap` valid for as long as the
  // ExportPicture lives.
  if (image.Type() == PixelType::Colour) {
    picture.bitmap = image.RenderedBitmap();
  } else {
    picture.owned = image.CreateBitmap(-1, -1);
    if (picture.owned && image.RenderToDib(*picture.owned, nullptr))
      picture.bitmap = picture.owned.get();
  }
  if (picture.bitmap) {
    // The area is the smaller of the image size and the bitmap size in each direction, so padding
    // columns are left out.
    picture.area = QRect(0, 0, std::min(image.Columns(), picture.bitmap->Width()),
                         std::min(image.Rows(), picture.bitmap->Height()));
  }
  return picture;
}

bool WaitForAllFrames(DicomImage& image) { return image.WaitForFrames() == FrameReading::Complete; }

QString WriteDumpBeside(const QString& sourcePath, QString* reason) {
  std::string text;
  DicomError error;
  // The path is converted to the local 8-bit file name encoding that DumpDicomFile takes as a
  // std::string.
  if (!DumpDicomFile(QFile::encodeName(sourcePath).toStdString(), text, &error)) {
    if (reason) *reason = QString::fromStdString(error.ToString());
    return {};
  }
  const QFileInfo info(sourcePath);
  // The source's own folder and full file name are used, so "scan.dcm" gets the dump
  // "scan.dcm.txt".
  return WriteExportFile(
      info.absolutePath(), info.fileName(), info.fileName(), QStringLiteral(".txt"),
      std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), reason);
}

QString ExportFolderBeside(const QString& folderText, const QString& suffix) {
  if (folderText.isEmpty()) return {};
  // The suffix is appended directly to the folder text, with no separator added.
  const QString folder = folderText + suffix;
  QDir().mkpath(folder);
  return folder;
}

ExportSummary RunExport(const std::vector<DicomImage*>& images, const ExportOptions& options,
                        ExportPrompts& prompts) {
  ExportSummary summary;
  const int count = static_cast<int>(images.size());
  prompts.Begin(count);
  int next = 0;
  while (next < count) {
    DicomImage& image = *images[static_cast<size_t>(next)];
    // This is the number of images the step uses up: one, except for a run of single-frame images
    // gathered into a clip.
    int covered = 1;
    Outcome outcome;
    prompts.Step(next + 1);
    switch (options.format) {
      case ExportFormat::Bmp:
        outcome = WriteBmp(image, options.folder);
        break;
      case ExportFormat::Jpeg:
        outcome = WriteJpeg(image, options);
        break;
      case ExportFormat::Dicom:
      case ExportFormat::DicomPart10:
        outcome = WriteDicom(image, options);
        break;
      case ExportFormat::Dump:
        outcome = WriteDump(image, options.folder);
        break;
      case ExportFormat::Avi: {
        std::vector<DicomImage*> run{&image};
        if (!IsClip(image)) {
          // Consecutive single-frame images join the run until a multi-frame image or a size
          // change. For example, with A, B and C single-frame at 512×512 and D at 256×256, the run
          // is A, B, C (covered 3), and D starts the next step.
          while (next + covered < count) {
            DicomImage* following = images[static_cast<size_t>(next + covered)];
            if (IsClip(*following) || following->Columns() != image.Columns() ||
                following->Rows() != image.Rows())
              break;
            run.push_back(following);
            ++covered;
          }
        }
        if (run.size() == 1 && !IsClip(image)) {
          outcome = Failed(QStringLiteral("a single-frame image makes no clip"));
          break;
        }
        // Progress is stepped once for each extra image the clip took, so the positions still
        // reach the image count.
        for (int k = 1; k < covered; ++k) prompts.Step(next + k + 1);
        outcome = WriteClip(run, options, prompts);
        break;
      }
    }
    // The loop moves past every image of the run before the outcome is looked at, so a failed clip
    // counts as one failure and its images are not retried.
    next += covered;
    if (outcome.ok()) {
      summary.written << outcome.path;
      prompts.Written(outcome.path);
      continue;
    }
    ++summary.failed;
    // The prompt is given the first image of the step, even when a clip covered several.
    if (!prompts.ContinueAfterFailure(image, outcome.reason)) {
      summary.stopped = true;
      break;
    }
  }
  return summary;
}

QString ExportExtension(ExportFormat format) {
  switch (format) {
    case ExportFormat::Bmp:
      return QStringLiteral(".BMP");
    case ExportFormat::Jpeg:
      return QStringLiteral(".JPG");
    case ExportFormat::Avi:
      return QStringLiteral(".AVI");
    case ExportFormat::Dicom:
      return QStringLiteral(".DCM");
    case ExportFormat::DicomPart10:
      return QStringLiteral(".IMG");
    case ExportFormat::Dump:
      return QStringLiteral(".txt");
  }
  // This is reached only for values outside the enum, and gives an empty extension.
  return {};
}

}  // namespace tolmar::viewer
