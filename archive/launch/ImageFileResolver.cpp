/*
 * Turns an object text into image file paths. Object numbers and unique identifiers are pulled out
 * of the text, then looked up either in the disc catalogue or in the database, which runs one
 * query per key. Numbers are queried before identifiers, and a path already listed is skipped. The
 * result therefore keeps first-seen order with each path once. Any failed query discards
 * everything collected so far.
 */
#include "archive/launch/ImageFileResolver.h"

#include <QSet>

#include "archive/browser/ArchiveReader.h"
#include "archive/browser/DiscCatalogue.h"
#include "database/DbConnection.h"
#include "suite/ItemText.h"
#include "suite/ObjectText.h"

namespace tolmar::archive {
namespace {

// The statement that lists the files of one object, by level and key kind.
QString FileQuery(const QString& level, bool byUid) {
  // Joins image to series to study so that every level can be filtered by the study's device. The
  // caller appends the level's key column.
  const QString select = QStringLiteral(
      "SELECT i.F_FILE_PATH FROM T_IMAGE i JOIN T_SERIES s ON s.F_SER_ID=i.F_SER_ID "
      "JOIN T_STUDY t ON t.F_STU_ID=s.F_STU_ID WHERE t.F_DEV_ID=? AND ");
  // Orders by series number and then by image number, with the row ids breaking ties. Images with
  // equal numbers still come back in a stable order.
  const QString order = QStringLiteral(" ORDER BY s.F_SER_NO,s.F_SER_ID,i.F_IMG_NO,i.F_IMG_ID");
  if (level == suite::ObjectLevel::kStudy) {
    return select + (byUid ? QStringLiteral("t.F_STU_UID=?") : QStringLiteral("t.F_STU_ID=?")) +
           order;
  }
  if (level == suite::ObjectLevel::kSeries) {
    return select + (byUid ? QStringLiteral("s.F_SER_UID=?") : QStringLiteral("s.F_SER_ID=?")) +
           order;
  }
  if (level == suite::ObjectLevel::kImage) {
    return select + (byUid ? QStringLiteral("i.F_SOP_UID=?") : QStringLiteral("i.F_IMG_ID=?")) +
           order;
  }
  // An unknown level gives an empty statement. ResolveImageFiles treats that as nothing to
  // resolve.
  return {};
}

}  // namespace

QStringList ResolveImageFiles(const ArchiveReader& reader, int32_t deviceId, bool discCatalogue,
                              const QString& level, const QString& objectText, QString* error) {
  std::vector<int32_t> ids;
  QStringList uids;
  for (const QString& item : suite::SplitItems(objectText)) {
    QString value;
    if (item.startsWith(suite::ObjectKey::kObjectId)) {
      value = item.mid(suite::ObjectKey::kObjectId.size());
      // The object marker may close the item's value. It is removed before parsing, so it cannot
      // stop the number from converting.
      if (value.endsWith(suite::kObjectMarker)) value.chop(suite::kObjectMarker.size());
      bool number = false;
      const int id = value.trimmed().toInt(&number);
      // A value that is not an integer after trimming is dropped without any error.
      if (number) ids.push_back(id);
    } else if (item.startsWith(suite::ObjectKey::kObjectUid)) {
      value = item.mid(suite::ObjectKey::kObjectUid.size());
      if (value.endsWith(suite::kObjectMarker)) value.chop(suite::kObjectMarker.size());
      if (!value.trimmed().isEmpty()) uids << value.trimmed();
    }
  }
  // The disc catalogue gets the parsed keys directly and needs no database, so this return comes
  // before the database check.
  if (discCatalogue) return DiscCatalogue(reader.ProgramFolder()).ImageFiles(level, ids, uids);

  QStringList files;
  QSet<QString> listed;
  db::DbConnection* db = reader.Database();
  const QString byId = FileQuery(level, false);
  const QString byUid = FileQuery(level, true);
  // Both statements come from the same level, so checking byId alone also covers byUid.
  if (!db || byId.isEmpty()) return files;
  const auto collect = [&](const QString& sql, const QVariant& key) {
    std::vector<db::SqlRow> rows;
    if (!db->Select(sql, {deviceId, key}, rows)) {
      if (error) *error = db->LastError();
      return false;
    }
    for (const auto& row : rows) {
      const QString path = row.value(0).toString();
      // The listed set keeps a path that appears under two keys from being returned twice. Only
      // its first position is kept.
      if (!path.isEmpty() && !listed.contains(path)) {
        listed.insert(path);
        files << path;
      }
    }
    return true;
  };
  for (int32_t id : ids) {
    // A failure returns an empty list, not the partial one. The database's error text is left in
    // error when one was given.
    if (!collect(byId, id)) return {};
  }
  for (const QString& uid : uids) {
    if (!collect(byUid, uid)) return {};
  }
  return files;
}

}  // namespace tolmar::archive
