#pragma once

#include <QImage>

namespace tolmar {
class DicomImage;
}
namespace tolmar::suite {
class ProfileStore;
}

namespace tolmar::viewer {

// The picture the copy command (57634) and cut put on the clipboard, at the
// image's own size: the image as the view shows it (fitted, with its overlays
// and drawing objects), or with Settings "CopyRawDIB" the bare bitmap of the
// current frame without anything drawn over it. Null when the image cannot be
// rendered.
QImage ClipboardPicture(DicomImage& image, bool raw);

// Puts that picture on the clipboard; false when there was nothing to put.
bool CopyToClipboard(DicomImage& image, bool raw);

// Settings "CopyRawDIB" (0 when there is no profile), and command 32940,
// which switches it and saves it at once; answers the new value.
bool CopyRawSetting(const suite::ProfileStore* profile);
bool ToggleCopyRawSetting(suite::ProfileStore& profile);

}  // namespace tolmar::viewer
