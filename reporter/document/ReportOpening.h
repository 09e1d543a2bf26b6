#pragma once

#include <QString>
#include <cstdint>

namespace tolmar::db {
class DbConnection;
}

namespace tolmar::reporter {

class CReporterDoc;
class FormatSource;

struct FormatLoad {
  enum class Outcome {
    Loaded,
    Missing,  // message 156 with the id and the file's full path
  };
  Outcome outcome = Outcome::Missing;
  int32_t formatId = 0;
  QString cachePath;
  QString detail;
};

// Gives the document the text of its format (column 91). A report without a
// format yet (0 or -1: the archive manager hands over a study that has no
// report) takes the format of the study's modality from the database.
FormatLoad LoadDocumentFormat(CReporterDoc& document, const FormatSource& source,
                              db::DbConnection* db);

// The name of the device that holds the study (study column 2): the folder
// text the viewer loads the study's images from. Empty when unknown.
QString StudyDeviceName(db::DbConnection* db, int32_t deviceId);

}  // namespace tolmar::reporter
