#pragma once

#include <QString>

namespace tolmar::db {
class DbConnection;
}

namespace tolmar::reporter {

// What a new installation starts with, so that every dictionary of the report
// writer shows something: examination places for CT, MR and US, a few shared
// templates, common phrases, and two term tables (the examination place, and
// the diagnoses, which depend on it) with their definitions. Each part is
// filed only while its table is empty, so running it again adds nothing and
// an installation's own dictionaries are never touched.
struct DemoDictionaryCounts {
  int places = 0;
  int templates = 0;
  int phrases = 0;
  int termTables = 0;
};

bool SeedDemoDictionaries(db::DbConnection& db, DemoDictionaryCounts* counts = nullptr,
                          QString* error = nullptr);

}  // namespace tolmar::reporter
