#pragma once

#include <QString>
#include <optional>

#include "reporter/templates/ReportTemplates.h"

namespace tolmar::suite {
class ProfileStore;
}

namespace tolmar::reporter {

class CReportPage;
class CReporterDoc;

// How a template goes into the report: the setting Settings/LoadTemplFlag
// (1 ask, 2 add, 3 replace; 1 when missing or unknown).
enum class ApplyMode { Ask = 1, Add = 2, Replace = 3 };

// Where the template is applied from: the template tab page adds the long
// texts; the template window adds only the impression texts (F_MEMO_SPARE3
// and F_MEMO_SPARE4 to columns 110 and 111).
enum class ApplySource { TabPage, TemplateWindow };

// The value of the first edit field or list on the page bound to the column;
// nothing when the page has none.
std::optional<QString> PageValue(const CReportPage& page, int columnId);
// Sets the value of the control bound to the column and commits it to the
// report under the user's rights (a refused change springs back). False when
// the page has no such control.
bool SetPageValue(CReportPage& page, CReporterDoc& document, int columnId, const QString& value);

// The texts of the page a template is saved from (empty where the page has
// no control for a column).
TemplateBody BodyFromPage(const CReportPage& page);

// Replace: every non-empty template text replaces its column. Add: the
// non-empty long texts the source adds are appended to their columns (no
// separator). Only columns with a control on the page change.
void ApplyTemplate(CReportPage& page, CReporterDoc& document, const TemplateBody& body,
                   ApplyMode mode, ApplySource source);

// Settings page values (Reporter profile, section "Settings").
struct ReporterSettings {
  ApplyMode applyMode = ApplyMode::Ask;  // LoadTemplFlag
  bool autoRequestForm = false;          // AutoRegTable

  static ReporterSettings Read(const suite::ProfileStore& profile);
  bool Write(suite::ProfileStore& profile) const;
};

}  // namespace tolmar::reporter
