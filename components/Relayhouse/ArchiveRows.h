#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <set>
#include <vector>

#include "ObjectReferences.h"

namespace tolmar::db {
class DbConnection;
}

namespace tolmar::relay {

// Files the files into the device's rows through the importer; a file that
// cannot be filed is named in `problems`. False with `error` on a database error.
bool ImportFiles(db::DbConnection& db, int32_t deviceId, const std::vector<QString>& paths,
                 QStringList& problems, QString& error);

// The files of the device's images that the targets name, in display order, each
// once, only those present on disk.
bool LocalFilesOf(db::DbConnection& db, int32_t deviceId,
                  const std::vector<RetrieveTarget>& targets, QStringList& paths, QString& error);

// Rows touched by a deletion: what is left empty of them goes too.
struct TouchedRows {
  std::set<int32_t> patients;
  std::set<int32_t> studies;
  std::set<int32_t> series;
};

// Deletes the image rows; then, unless `keepParents`, the touched series, studies
// (with their reports) and patients that have nothing left; and brings the series
// and image counts of what stays up to date. Runs in the caller's transaction
// when there is one.
bool DeleteImageRows(db::DbConnection& db, const std::vector<int32_t>& imageIds,
                     const TouchedRows& touched, bool keepParents, QString& error);

// True when `path` lies inside `folder` (both made absolute and clean first).
bool IsInsideFolder(const QString& path, const QString& folder);

}  // namespace tolmar::relay
