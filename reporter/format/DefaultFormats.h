#pragma once

#include <QString>
#include <vector>

#include "reporter/format/FormatTemplateFile.h"

namespace tolmar::db {
class DbConnection;
}

namespace tolmar::reporter {

// The report formats a new installation starts with: one per modality of the
// demo study (CT, MR, US, OT) and one for any other modality (0). Ids are 0:
// the database gives them theirs when they are filed.
std::vector<FormatRecord> BuiltInFormats();

// Files the built-in format of every modality that has no format yet, each
// with an id from T_UNIQUE_ID, in one transaction. Running it again adds
// nothing. `added` counts the formats filed.
bool SeedDefaultFormats(db::DbConnection& db, int* added = nullptr, QString* error = nullptr);

}  // namespace tolmar::reporter
