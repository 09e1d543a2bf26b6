#pragma once

#include <QString>
#include <QStringList>

namespace tolmar::archive {

class ArchiveReader;

// Turns a view-images object text into the image files to show, in series and
// image order. Database devices are resolved through the database's image
// rows, the disc catalogue through its catalogue files. Items other than
// "OBJECT_ID=" and "OBJECT_UID=" are ignored; identifiers match exactly after
// trimming. Empty when nothing matches (or on a database error, in error).
QStringList ResolveImageFiles(const ArchiveReader& reader, int32_t deviceId, bool discCatalogue,
                              const QString& level, const QString& objectText,
                              QString* error = nullptr);

}  // namespace tolmar::archive
