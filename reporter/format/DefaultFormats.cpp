/*
 * Builds the report formats a new installation starts with and files whichever are missing in the
 * database. BuiltInFormats makes one record per entry of kBuiltIns by filling the shared page text
 * with that entry's title and findings heading. SeedDefaultFormats reads the formats already
 * filed, then adds each built-in whose modality has none yet, all within one transaction. Any
 * failure after the transaction has begun rolls it back, so either every missing format is filed
 * or none is.
 */
#include "reporter/format/DefaultFormats.h"

#include <set>

#include "database/CTableRptFormat.h"
#include "database/DbConnection.h"
#include "database/UniqueIdAllocator.h"
#include "reporter/format/FormatSource.h"
#include "reporter/format/ModalityIds.h"

namespace tolmar::reporter {
namespace {

// One A4-shaped page (700 x 990 units): the patient block, findings and
// impression, three image boxes, writer and auditor, and a sub-page with the
// contrast medium. Read-only fields (style 2048) show study values.
const char* const kPageText = R"(pagesize(700,990)
title(%TITLE%)
static(itemsize(0,24,700,58)style(1)context(医学影像科)font(height(-24)weight(700)))
static(itemsize(0,62,700,94)style(1)context(%TITLE%)font(height(-22)weight(700)))
line(itemsize(30,102,670,102)width(2))
static(itemsize(30,116,80,138)context(姓名：)font(height(-16)))
edit(itemsize(80,114,250,138)columnid(4)style(2048)font(height(-16)))
static(itemsize(256,116,304,138)context(性别：)font(height(-16)))
edit(itemsize(304,114,336,138)columnid(6)style(2048)font(height(-16)))
static(itemsize(342,116,390,138)context(年龄：)font(height(-16)))
edit(itemsize(390,114,440,138)columnid(23)style(2048)font(height(-16)))
static(itemsize(446,116,510,138)context(检查号：)font(height(-16)))
edit(itemsize(510,114,670,138)columnid(5)style(2048)font(height(-16)))
static(itemsize(30,148,110,170)context(检查日期：)font(height(-16)))
edit(itemsize(110,146,220,170)columnid(24)style(2048)font(height(-16)))
static(itemsize(230,148,310,170)context(检查部位：)font(height(-16)))
edit(itemsize(310,146,450,170)columnid(25)exstyle(512)style(0)font(height(-16)))
static(itemsize(460,148,540,170)context(检查方式：)font(height(-16)))
combox(itemsize(540,146,670,170)columnid(98)data(1/平扫,2/增强,3/平扫+增强)font(height(-16)))
line(itemsize(30,180,670,180)width(1))
static(itemsize(30,190,300,212)context(%FINDINGS%：)font(height(-16)weight(700)))
edit(itemsize(30,214,670,500)columnid(108)exstyle(512)style(4)rowspaceing(0.4)font(height(-16)))
static(itemsize(30,510,300,532)context(诊断意见：)font(height(-16)weight(700)))
edit(itemsize(30,534,670,700)columnid(109)exstyle(512)style(4)rowspaceing(0.4)font(height(-16)))
image(itemsize(30,712,220,852)columnid(1)haveicon(1)color(255,255,255))
image(itemsize(255,712,445,852)columnid(2)haveicon(1)color(255,255,255))
image(itemsize(480,712,670,852)columnid(3)color(255,255,255))
button(itemsize(560,866,670,892)commandid(-1)visible(1)context(附加项目...))
line(itemsize(30,900,670,900)width(1))
static(itemsize(30,912,110,934)context(报告医生：)font(height(-16)))
edit(itemsize(110,910,230,934)columnid(96)style(2048)font(height(-16)))
static(itemsize(240,912,320,934)context(审核医生：)font(height(-16)))
edit(itemsize(320,910,440,934)columnid(97)style(2048)font(height(-16)))
static(itemsize(450,912,530,934)context(报告日期：)font(height(-16)))
edit(itemsize(530,910,670,934)columnid(94)style(2048)font(height(-16)))
subpage(pageid(1)pagesize(420,200)
static(itemsize(10,12,100,34)context(造影剂：)font(height(-16)))
edit(itemsize(100,10,400,34)columnid(99)exstyle(512)font(height(-16)))
static(itemsize(10,52,100,74)context(剂量：)font(height(-16)))
edit(itemsize(100,50,240,74)columnid(105)exstyle(512)format(%.1f ml)font(height(-16)))
static(itemsize(10,92,100,114)context(备注：)font(height(-16)))
edit(itemsize(100,90,400,114)columnid(100)exstyle(512)font(height(-16))))
)";

// One built-in format: the modality it is filed under, its name in the format list, and the texts
// put in place of %TITLE% and %FINDINGS% in kPageText.
struct BuiltIn {
  int32_t modalityId;
  const char* name;
  const char* title;
  const char* findings;
};

// The modality ids here are distinct. SeedDefaultFormats relies on that, because it checks each
// one only against the formats filed before it started, not against those it adds itself.
constexpr BuiltIn kBuiltIns[] = {
    {0, "影像诊断报告", "医学影像诊断报告单", "影像所见"},
    {1, "CT诊断报告", "CT检查诊断报告单", "CT所见"},
    {2, "MR诊断报告", "MR检查诊断报告单", "MR所见"},
    {5, "超声诊断报告", "超声检查诊断报告单", "超声所见"},
    {12, "影像诊断报告(OT)", "影像检查诊断报告单", "影像所见"},
};

}  // namespace

std::vector<FormatRecord> BuiltInFormats() {
  std::vector<FormatRecord> formats;
  for (const BuiltIn& builtIn : kBuiltIns) {
    QString text = QString::fromUtf8(kPageText);
    // replace substitutes every occurrence, so both lines that carry %TITLE% (the page title and
    // the second heading) get the same text.
    text.replace(QStringLiteral("%TITLE%"), QString::fromUtf8(builtIn.title));
    text.replace(QStringLiteral("%FINDINGS%"), QString::fromUtf8(builtIn.findings));
    // The id stays 0 here; SeedDefaultFormats allocates the real one when it files the record.
    formats.push_back({0, builtIn.modalityId, QString::fromUtf8(builtIn.name), text});
  }
  return formats;
}

bool SeedDefaultFormats(db::DbConnection& db, int* added, QString* error) {
  if (added) *added = 0;
  // Every failure after BeginTransaction goes through here so the transaction is rolled back. The
  // one failure before it only reports the error, as there is nothing to undo.
  const auto fail = [&](const QString& reason) {
    if (error) *error = reason;
    db.RollbackTransaction();
    return false;
  };
  if (!db.BeginTransaction()) {
    if (error) *error = db.LastError();
    return false;
  }
  std::vector<FormatRecord> existing;
  QString reason;
  if (!ReadAllFormats(db, existing, &reason)) return fail(reason);
  // Modality ids that already have at least one format. A modality counts as covered whatever that
  // format's name or text is.
  std::set<int32_t> filed;
  for (const FormatRecord& format : existing) filed.insert(format.modalityId);
  for (const FormatRecord& format : BuiltInFormats()) {
    if (filed.contains(format.modalityId)) continue;
    db::CTableRptFormat table(&db);
    // A filter no row can match opens the table without loading any records; it is opened only so
    // one can be added.
    table.m_strFilter = QStringLiteral("1=0");
    if (!table.Open()) return fail(table.LastError());
    const int32_t id = db::AllocUniqueID(&db, table.GetDefaultSQL());
    // An id of 0 is taken as a failed allocation, and the error text is read from the connection.
    if (id == 0) return fail(db.LastError());
    table.AddNew();
    table.m_F_FMT_ID = id;
    table.m_F_MODALITY_ID = format.modalityId;
    table.m_F_FMT_NAME = format.name;
    table.m_F_FMT_SYNTAX = format.text;
    if (!table.Update()) return fail(table.LastError());
    table.Close();
    // The count rises per row updated, so after a later failure it can be above zero even though
    // the rollback undoes those rows.
    if (added) ++*added;
  }
  if (!db.CommitTransaction()) {
    if (error) *error = db.LastError();
    return false;
  }
  return true;
}

}  // namespace tolmar::reporter
