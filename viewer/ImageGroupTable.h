#pragma once

#include <QString>

#include "image/ImageSortKeys.h"

namespace tolmar::db {
class DbConnection;
}

namespace tolmar::viewer {

// What saving the key list to T_IMG_GROUP came to.
enum class ImageGroupSave { NoConnection, Saved, DatabaseError };

// Replaces the rows of T_IMG_GROUP by one row per key in key-list order
// (F_TAG_ID, F_GROUP_ORDER, F_SORT_ORDER), in one transaction. Without a
// connection nothing is written; on an error the table keeps its old rows and
// `error` gets the driver's message. The key list itself is never changed here.
ImageGroupSave SaveImageGroups(db::DbConnection* database, const SortKeyList& keys,
                               QString* error = nullptr);

}  // namespace tolmar::viewer
