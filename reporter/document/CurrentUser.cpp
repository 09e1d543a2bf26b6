/*
 * Works out who is writing and what they may do. LoginName picks the name and ReadCurrentUser
 * looks it up in T_USER, filling the rights and recording in source how they were found.
 */
#include "reporter/document/CurrentUser.h"

#include <pwd.h>
#include <unistd.h>

#include "database/DbConnection.h"
#include "suite/ProfileStore.h"

namespace tolmar::reporter {

QString LoginName() {
  const QString login = suite::ReadProfileValue(suite::ProfileStore::kGeneralProfile,
                                                QStringLiteral("Login"), QStringLiteral("UserName"), {})
                            .trimmed();
  if (!login.isEmpty()) return login;
  // With no profile name, this uses the login of the effective user id, then the USER environment
  // variable.
  if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name) {
    return QString::fromLocal8Bit(entry->pw_name);
  }
  return qEnvironmentVariable("USER");
}

CurrentUser ReadCurrentUser(db::DbConnection* db, const QString& name) {
  CurrentUser current;
  current.user.name = name;
  // With no open database, the user keeps the name, the default rights and the NoDatabase source.
  if (!db || !db->IsOpen()) return current;
  std::vector<db::SqlRow> rows;
  if (!db->Select(QStringLiteral("SELECT F_USER_ID,F_USER_SYS,F_USER_FLAG FROM T_USER WHERE F_USER_NAME=?"),
                  {name}, rows)) {
    return current;
  }
  // Only the first matching row is used; a row with fewer than three values falls through to the
  // count check.
  if (!rows.empty() && rows.front().size() >= 3) {
    const db::SqlRow& row = rows.front();
    current.user.id = static_cast<int32_t>(row[0].toLongLong());
    current.user.systemRights = static_cast<uint32_t>(row[1].toLongLong());
    current.user.functionRights = static_cast<uint32_t>(row[2].toLongLong());
    current.user.programRights = current.user.functionRights;
    current.source = CurrentUser::Source::UserTable;
    return current;
  }
  QVariant count;
  // A failed count query or a non-empty table both end as UnknownUser.
  if (db->SelectValue(QStringLiteral("SELECT COUNT(*) FROM T_USER"), {}, count) && count.toLongLong() == 0) {
    current.user.functionRights = kSingleUserRights;
    // The one user keeps the templates too: without user administration every
    // template is everybody's.
    current.user.programRights = kSingleUserRights | Right::kSharedTemplates;
    current.source = CurrentUser::Source::NoUserAdministration;
    return current;
  }
  current.source = CurrentUser::Source::UnknownUser;
  return current;
}

}  // namespace tolmar::reporter
