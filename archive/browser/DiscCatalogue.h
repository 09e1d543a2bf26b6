#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "archive/browser/ChildRequest.h"

namespace tolmar::archive {

// The catalogue of a written disc: the tables "STUDY", "SERIES", "IMAGE" and
// "REPORT" in the program folder, and the images in its folder "Images/".
// Studies, series and images are joined by their keys. A table that cannot
// be read counts as empty.
class DiscCatalogue {
 public:
  explicit DiscCatalogue(QString programFolder) : m_folder(std::move(programFolder)) {}

  ChildResult Studies() const;
  // The series of a study and, when it has reports, its report group.
  ChildResult StudyChildren(int32_t studyKey) const;
  ChildResult Images(int32_t seriesKey) const;
  ChildResult Reports(int32_t studyKey) const;

  // Image files of the objects of a level ("STUDY", "SERIES", "IMAGE") whose
  // key is one of ids or whose unique identifier is one of uids. Identifiers
  // match exactly after trimming: "1.2.3.4" never picks up "1.2.3.45".
  QStringList ImageFiles(const QString& level, const std::vector<int32_t>& ids,
                         const QStringList& uids) const;

  QString ImageFolder() const { return m_folder + QStringLiteral("Images/"); }

 private:
  struct SeriesRow {
    int32_t key = 0;
    int32_t studyKey = 0;
  };
  struct ImageRow {
    int32_t key = 0;
    int32_t seriesKey = 0;
    QString uid;
    QString fileName;
  };
  struct StudyRow {
    db::STUDY_RECORD record;
    int32_t key = 0;
    QString uid;
  };
  std::vector<StudyRow> ReadStudies() const;
  std::vector<SeriesRow> ReadSeries() const;
  std::vector<ImageRow> ReadImages() const;

  QString m_folder;
};

}  // namespace tolmar::archive
