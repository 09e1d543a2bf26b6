#pragma once

#include <QString>

#include "reporter/document/ReportRights.h"

namespace tolmar::db {
class DbConnection;
}

namespace tolmar::reporter {

// Who writes: the name a login left in the General profile ("Login",
// "UserName"), else the system's login name. The rights are the user's row of
// T_USER (F_USER_FLAG the function rights, F_USER_SYS the system rights; the
// program rights are the function rights). An installation whose T_USER is
// empty has no user administration: its user writes and audits reports and
// keeps the shared templates. A
// name T_USER does not know, or no database, gives no rights (every report
// is then only read).
struct CurrentUser {
  ReportUser user;
  enum class Source { UserTable, NoUserAdministration, UnknownUser, NoDatabase };
  Source source = Source::NoDatabase;
};

QString LoginName();
CurrentUser ReadCurrentUser(db::DbConnection* db, const QString& name = LoginName());

// Function rights of a workstation without user administration.
inline constexpr uint32_t kSingleUserRights = 0x40 | Right::kAudit;

}  // namespace tolmar::reporter
