#pragma once

#include <QColor>
#include <QImage>

namespace tolmar::reporter {

// The program's own pictures, by resource number: 149 the "audited" stamp,
// 242 the "rejected" stamp, 243..247, 249 and 250 the image-box markers. A
// number the program does not have gives an empty picture.
QImage BuiltInPicture(int resource);

namespace BuiltInResource {
inline constexpr int kAuditedStamp = 149;
inline constexpr int kRejectedStamp = 242;
}  // namespace BuiltInResource

// Marker colour index 0..6: green, red, blue, purple, cyan, navy, olive.
QColor MarkerColour(int index);
int MarkerResource(int index);

// The paper tiled over the page rectangle ("IDB_BACKUP"): a quiet off-white weave.
QImage DefaultBackground();

}  // namespace tolmar::reporter
