/*
 * Rewrites the image group table from a sort key list inside one database transaction: all old
 * rows are deleted, then one row is inserted per key. Any failed step rolls the whole transaction
 * back.
 */
#include "viewer/ImageGroupTable.h"

#include "database/DbConnection.h"

namespace tolmar::viewer {

ImageGroupSave SaveImageGroups(db::DbConnection* database, const SortKeyList& keys,
                               QString* error) {
  if (!database || !database->IsOpen()) return ImageGroupSave::NoConnection;
  // The driver's message is read before the rollback, which might replace it; every failure after
  // the connection check goes through here.
  auto fail = [&] {
    if (error) *error = database->LastError();
    database->RollbackTransaction();
    return ImageGroupSave::DatabaseError;
  };
  if (!database->BeginTransaction()) return fail();
  if (!database->ExecuteSQL(QStringLiteral("DELETE FROM T_IMG_GROUP"))) return fail();
  for (const SortKey& key : keys.Keys()) {
    if (!database->ExecuteSQL(
            QStringLiteral(
                "INSERT INTO T_IMG_GROUP (F_TAG_ID, F_GROUP_ORDER, F_SORT_ORDER) VALUES (?, ?, ?)"),
            {QVariant(key.id), QVariant(static_cast<int>(key.groupPosition)),
             QVariant(static_cast<int>(key.sortPosition))})) {
      return fail();
    }
  }
  if (!database->CommitTransaction()) return fail();
  return ImageGroupSave::Saved;
}

}  // namespace tolmar::viewer
