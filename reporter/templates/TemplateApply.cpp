/*
 * Moves template texts between a report page and a TemplateBody, and reads and writes the template
 * settings. FieldOf finds the edit field or list bound to a column. PageValue and SetPageValue
 * build on FieldOf, and BodyFromPage and ApplyTemplate use them across the five long and seven
 * short template columns. Each write is committed to the document at once.
 */
#include "reporter/templates/TemplateApply.h"

#include "reporter/document/CReporterDoc.h"
#include "reporter/page/CReportPage.h"
#include "suite/ProfileStore.h"

namespace tolmar::reporter {
namespace {

// Returns the first match in page order; items of any other kind bound to the same column are
// skipped.
CReportItem* FieldOf(const CReportPage& page, int columnId) {
  for (const auto& item : page.Items()) {
    if (item->ColumnId() == columnId &&
        (item->Kind() == ItemKind::Edit || item->Kind() == ItemKind::Combox)) {
      return item.get();
    }
  }
  return nullptr;
}

const QString kSection = QStringLiteral("Settings");

}  // namespace

std::optional<QString> PageValue(const CReportPage& page, int columnId) {
  if (const CReportItem* item = FieldOf(page, columnId)) return item->GetValue();
  return std::nullopt;
}

bool SetPageValue(CReportPage& page, CReporterDoc& document, int columnId, const QString& value) {
  CReportItem* item = FieldOf(page, columnId);
  if (!item) return false;
  item->SetValue(value);
  // The commit is keyed by the control's window id, so the page and the report agree straight
  // after each single write.
  page.CommitControl(item->WindowId(), document);
  return true;
}

TemplateBody BodyFromPage(const CReportPage& page) {
  TemplateBody body;
  for (size_t i = 0; i < body.memos.size(); ++i)
    body.memos[i] = PageValue(page, TemplateColumns::kMemos[i]).value_or(QString());
  for (size_t i = 0; i < body.spares.size(); ++i)
    body.spares[i] = PageValue(page, TemplateColumns::kSpares[i]).value_or(QString());
  return body;
}

void ApplyTemplate(CReportPage& page, CReporterDoc& document, const TemplateBody& body,
                   ApplyMode mode, ApplySource source) {
  // Replace ignores the source, and an empty template text leaves its column as it is.
  if (mode == ApplyMode::Replace) {
    for (size_t i = 0; i < body.memos.size(); ++i) {
      if (!body.memos[i].isEmpty())
        SetPageValue(page, document, TemplateColumns::kMemos[i], body.memos[i]);
    }
    for (size_t i = 0; i < body.spares.size(); ++i) {
      if (!body.spares[i].isEmpty())
        SetPageValue(page, document, TemplateColumns::kSpares[i], body.spares[i]);
    }
    return;
  }
  // Ask also reaches this return and leaves the page untouched.
  if (mode != ApplyMode::Add) return;
  for (size_t i = 0; i < body.memos.size(); ++i) {
    // The template window adds the impression texts only.
    if (source == ApplySource::TemplateWindow && i != 2 && i != 3) continue;
    if (body.memos[i].isEmpty()) continue;
    const int column = TemplateColumns::kMemos[i];
    // A column without a control is skipped; a field holding "A" given template text "B" ends up
    // as "AB".
    if (const std::optional<QString> current = PageValue(page, column)) {
      SetPageValue(page, document, column, *current + body.memos[i]);
    }
  }
}

ReporterSettings ReporterSettings::Read(const suite::ProfileStore& profile) {
  ReporterSettings settings;
  const int flag = profile.GetProfileInt(kSection, QStringLiteral("LoadTemplFlag"), 1);
  // Example: 2 gives Add, 3 gives Replace, and 1, 0 or any other number gives Ask.
  settings.applyMode = flag == 2 ? ApplyMode::Add : flag == 3 ? ApplyMode::Replace : ApplyMode::Ask;
  settings.autoRequestForm = profile.GetProfileInt(kSection, QStringLiteral("AutoRegTable"), 0) != 0;
  return settings;
}

bool ReporterSettings::Write(suite::ProfileStore& profile) const {
  // Writes the enum's number (Ask 1, Add 2, Replace 3), so Read gets the same mode back; the
  // second key is written only if the first write succeeded.
  return profile.WriteProfileInt(kSection, QStringLiteral("LoadTemplFlag"),
                                 static_cast<int>(applyMode)) &&
         profile.WriteProfileInt(kSection, QStringLiteral("AutoRegTable"), autoRequestForm ? 1 : 0);
}

}  // namespace tolmar::reporter
