#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "image/DibBitmap.h"
#include "viewer/export/ExportOptions.h"

namespace tolmar {
class DicomImage;
}  // namespace tolmar

namespace tolmar::viewer {

class CPictoriumDoc;

// What an export asks and tells while it runs: the dialog answers with its
// progress bar, list box and message boxes, `tolmar export` on the terminal.
class ExportPrompts {
 public:
  virtual ~ExportPrompts() = default;
  virtual void Begin(int /*imageCount*/) {}
  // Position = the number of the image being written, from 1.
  virtual void Step(int /*position*/) {}
  virtual void Written(const QString& /*path*/) {}
  // Message 370 after a failed image: true continues with the rest.
  virtual bool ContinueAfterFailure(const DicomImage& image, const QString& reason) = 0;
  // The compression of a clip about to be written; nothing when cancelled
  // (the clip then fails).
  virtual std::optional<AviOptions> AviOptionsFor(const QString& /*name*/) { return AviOptions{}; }
};

struct ExportSummary {
  QStringList written;
  int failed = 0;
  bool stopped = false;  // the user declined to go on after a failure
};

// The images an export takes, in document order: every image of every cell,
// those whose selected flag is set, or the current image alone.
std::vector<DicomImage*> CollectExportImages(CPictoriumDoc& doc, ExportRange range,
                                             DicomImage* current);

// Writes the images. Every format writes one file per image, except clips:
// an image of several frames becomes one clip of its frames, and consecutive
// single-frame images of one size (a run of cells) become one clip with an
// image per frame; a single-frame image on its own makes no clip and fails.
ExportSummary RunExport(const std::vector<DicomImage*>& images, const ExportOptions& options,
                        ExportPrompts& prompts);

// The picture an export writes of an image: its bitmap of the current frame,
// cut to the image's own width (the bitmap's rows are padded to four pixels).
// Grey images are rendered afresh, so that exporting a whole series does not
// leave a cached bitmap in every image; colour images keep their brightness
// and contrast only in their rendered bitmap, which is used as it is. Null
// when the image cannot be rendered.
struct ExportPicture {
  const DibBitmap* bitmap = nullptr;
  QRect area;
  std::unique_ptr<DibBitmap> owned;
};
ExportPicture PictureOf(DicomImage& image);

// Waits until the image's frame reader has read every frame of the clip;
// false when the reading failed or was stopped (the clip then fails with 370
// rather than being written short).
bool WaitForAllFrames(DicomImage& image);

// The export dialog's "&DICOM DUMP" button: the dump text of one chosen file
// written beside it, to its path followed by ".txt" (or "_1.txt", ... when
// that is taken). The path written, or empty with the reason.
QString WriteDumpBeside(const QString& sourcePath, QString* reason = nullptr);

// The folder of the export commands 32934 ("JPGB") and 32935 ("JPGM"): the
// document's folder text followed by the suffix, made when the text is not
// empty. Empty when the folder text is.
QString ExportFolderBeside(const QString& folderText, const QString& suffix);

}  // namespace tolmar::viewer
