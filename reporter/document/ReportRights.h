#pragma once

#include <QString>
#include <cstdint>

namespace tolmar::reporter {

// Function-right and system-right bits the report writer tests.
namespace Right {
inline constexpr uint32_t kAudit = 0x2000;           // function right: audit reports
inline constexpr uint32_t kChangeFormat = 0x10000;   // function right: another format for a report
inline constexpr uint32_t kEdit = 0x48C0;            // function rights: any of them may edit
inline constexpr uint32_t kAdministrator = 0x20000;  // system right
inline constexpr uint32_t kSharedTemplates = 0x80000;  // program right: maintain shared templates
}  // namespace Right

// State bits of a report (column 92). The low 12 bits belong to the page.
namespace ReportFlag {
inline constexpr uint32_t kFinal = 0x800;
inline constexpr uint32_t kAudited = 0x1000;
inline constexpr uint32_t kRejected = 0x2000;
inline constexpr uint32_t kPageBits = 0xFFF;
}  // namespace ReportFlag

// The user the report writer works for, and what the user may do.
struct ReportUser {
  QString name;
  int32_t id = 0;
  uint32_t functionRights = 0;
  uint32_t systemRights = 0;
  uint32_t programRights = 0;

  bool IsAdministrator() const { return (systemRights & Right::kAdministrator) != 0; }
  bool MayEditAtAll() const { return (functionRights & Right::kEdit) != 0; }
  bool HasAuditRight() const { return (functionRights & Right::kAudit) != 0; }
};

}  // namespace tolmar::reporter
