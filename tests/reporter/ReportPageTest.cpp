// The report page built from a format and bound to a report: each control
// kind, values round-tripping through the document, window ids, sub-pages,
// image boxes and their picture files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "reporter/document/CReporterDoc.h"
#include "reporter/page/CReportPage.h"
#include "reporter/page/PictureFiles.h"
#include "reporter/page/ReportFields.h"
#include "reporter/page/ReportImageBox.h"
#include "suite/OutsideLibraries.h"

namespace tolmar::reporter {
namespace {

// Write right. The default user has it, and a pageformat's havefunc(64) matches it.
constexpr uint32_t kWrite = 0x40;

// A document opened for modifying report 9. Column values: 108 shows "肺纹理清晰", 98 "12.5", 99 "12",
// 100 "2", and 22 "123456" from the study.
struct Report {
  CReporterDoc doc;
  explicit Report(ReportUser user = {QStringLiteral("wang"), 0, kWrite, 0, 0},
                  const char* writer = "wang")
      : doc(std::move(user)) {
    db::STUDY_RECORD study;
    study.SetColumn(20, "42");
    study.SetColumn(4, "张伟");
    study.SetColumn(22, "123456");
    db::REPORT_RECORD report;
    report.F_RPT_ID = 9;
    report.F_RPT_WRITER = writer;
    report.F_MEMO_SPARE[0] = "肺纹理清晰";
    report.F_RPT_SPARE[0] = "12.5";  // column 98
    report.F_RPT_SPARE[1] = "12";    // column 99
    report.F_RPT_SPARE[2] = "2";     // column 100
    EXPECT_TRUE(doc.SetUpData(QStringLiteral("MODIFY REPORT"), {}, study, report));
  }
};

// Returns the first control bound to the column. The cast is unchecked, so the caller must name
// the right control type.
template <typename T>
T& Item(CReportPage& page, int columnId) {
  for (const auto& item : page.Items()) {
    if (item->ColumnId() == columnId) return static_cast<T&>(*item);
  }
  ADD_FAILURE() << "no control for column " << columnId;
  static T* none = nullptr;
  return *none;
}

// 98 shows with %d, and 99 shows with " cm" after its value. 100 is a list of code/text pairs. 101
// and 92 are labels with constant text. 4 has fallback text.
const char* const kFields =
    "pagesize(400,300)"
    "edit(itemsize(0,0,200,20)columnid(108))"
    "edit(itemsize(0,30,100,50)columnid(98)format(%d))"
    "edit(itemsize(0,60,100,80)columnid(99)format(%s cm))"
    "combox(itemsize(0,90,100,110)columnid(100)data(1/男,2/女))"
    "static(itemsize(0,120,100,140)columnid(101)context(常量))"
    "static(itemsize(0,150,100,170)columnid(92)context(7))"
    "edit(itemsize(0,180,100,200)columnid(4)context(无名))";

TEST(PageValues, EditFieldsShowTheirFormatButKeepTheValue) {
  Report r;
  CReportPage page;
  ASSERT_TRUE(page.Build(QString::fromUtf8(kFields), &r.doc));
  auto& findings = Item<CReportEdit>(page, 108);
  auto& integer = Item<CReportEdit>(page, 98);
  auto& unit = Item<CReportEdit>(page, 99);
  r.doc.SetModified(false);  // the page's flag label changed the flags on building
  EXPECT_EQ(findings.ShownText(), QStringLiteral("肺纹理清晰"));
  // "12.5" shown through %d appears as "12", but the document keeps "12.5".
  EXPECT_EQ(integer.ShownText(), QStringLiteral("12"));
  EXPECT_EQ(unit.ShownText(), QStringLiteral("12 cm"));
  // Focus goes round three times without the user typing: nothing changes.
  for (int i = 0; i < 3; ++i) {
    page.CommitControl(integer.WindowId(), r.doc);
    page.CommitControl(unit.WindowId(), r.doc);
  }
  page.SaveToDocument(r.doc, false);
  EXPECT_EQ(r.doc.GetColumn(98), QStringLiteral("12.5"));
  EXPECT_EQ(r.doc.GetColumn(99), QStringLiteral("12"));
  EXPECT_FALSE(r.doc.IsModified());
  // What the user types is the value; the format's own text comes off again.
  unit.SetShownText(QStringLiteral("13 cm"));
  page.CommitControl(unit.WindowId(), r.doc);
  // The " cm" from the format is removed again, so only "13" is stored.
  EXPECT_EQ(r.doc.GetColumn(99), QStringLiteral("13"));
  EXPECT_EQ(unit.ShownText(), QStringLiteral("13 cm"));
  findings.SetShownText(QStringLiteral("两肺未见异常"));
  page.CommitControl(findings.WindowId(), r.doc);
  EXPECT_EQ(r.doc.GetColumn(108), QStringLiteral("两肺未见异常"));
  EXPECT_TRUE(r.doc.IsModified());
}

TEST(PageValues, AnEmptyValueShowsTheFieldsOwnText) {
  Report r;
  // With column 4 empty, the edit shows its context text instead of a blank.
  r.doc.SetColumn(4, QString());
  CReportPage page;
  ASSERT_TRUE(page.Build(QString::fromUtf8(kFields), &r.doc));
  EXPECT_EQ(Item<CReportEdit>(page, 4).ShownText(), QStringLiteral("无名"));
}

TEST(PageValues, ListsShowTextsAndStoreCodes) {
  Report r;
  CReportPage page;
  ASSERT_TRUE(page.Build(QString::fromUtf8(kFields), &r.doc));
  auto& list = Item<CReportCombox>(page, 100);
  EXPECT_EQ(list.Texts(), (QStringList{QStringLiteral("男"), QStringLiteral("女")}));
  // Column 100 holds code "2", which is the second pair, so index 1 and its text are shown.
  EXPECT_EQ(list.SelectedIndex(), 1);
  EXPECT_EQ(list.EditText(), QStringLiteral("女"));
  list.Select(0);
  page.CommitControl(list.WindowId(), r.doc);
  EXPECT_EQ(r.doc.GetColumn(100), QStringLiteral("1"));
  list.SetEditText(QStringLiteral("女"));  // typed, nothing selected: the code of that text
  page.CommitControl(list.WindowId(), r.doc);
  EXPECT_EQ(r.doc.GetColumn(100), QStringLiteral("2"));
  // A code that is in no pair leaves nothing selected. The raw code is shown and returned
  // unchanged.
  r.doc.SetColumn(100, QStringLiteral("3"));
  page.LoadFromDocument(r.doc);
  EXPECT_EQ(list.SelectedIndex(), -1);
  EXPECT_EQ(list.EditText(), QStringLiteral("3"));
  EXPECT_EQ(list.GetValue(), QStringLiteral("3"));
}

TEST(PageValues, ConstantsAreWrittenOnlyWhenAskedAndNeverToTheFlags) {
  Report r;
  CReportPage page;
  ASSERT_TRUE(page.Build(QString::fromUtf8(kFields), &r.doc));
  // The label bound to column 92 gave the report's page bits.
  EXPECT_EQ(r.doc.Flags(), 7u);
  // With false, constant labels are skipped and column 101 stays empty. With true it gets "常量".
  // Column 92 is not written back either way, so the flags stay 7.
  page.SaveToDocument(r.doc, false);
  EXPECT_TRUE(r.doc.GetColumn(101).isEmpty());
  page.SaveToDocument(r.doc, true);
  EXPECT_EQ(r.doc.GetColumn(101), QStringLiteral("常量"));
  EXPECT_EQ(r.doc.Flags(), 7u);
}

TEST(PageValues, ARefusedChangeIsUndoneInTheControlAtOnce) {
  // "li" may write but did not write this report. The commit is refused, and both the control and
  // the column keep the old findings.
  Report r({QStringLiteral("li"), 0, kWrite, 0, 0}, "wang");  // someone else's report
  CReportPage page;
  ASSERT_TRUE(page.Build(QString::fromUtf8(kFields), &r.doc));
  auto& findings = Item<CReportEdit>(page, 108);
  findings.SetShownText(QStringLiteral("changed"));
  page.CommitControl(findings.WindowId(), r.doc);
  EXPECT_EQ(findings.ShownText(), QStringLiteral("肺纹理清晰"));
  EXPECT_EQ(r.doc.GetColumn(108), QStringLiteral("肺纹理清晰"));
}

TEST(PageBuild, WindowIdsCountOnlyTheControlsMade) {
  Report r;
  CReportPage page;
  // Ids 0xFE01 upward go only to controls that were made: the edit that is too wide and the failed
  // static take none. The line and the rect are kept although they pass the page edge. Buttons
  // take ids from their command: 0 gave 20000, -2 gave 20002, and 32813 kept 32813. Sub-pages make
  // no controls here.
  ASSERT_TRUE(
      page.Build(QStringLiteral("pagesize(400,300)"
                                "static(itemsize(0,0,100,20))"
                                "edit(itemsize(0,0,500,20))"   // beyond the right edge: dropped
                                "edit(itemsize(0,30,100,50))"  // gets the dropped one's id
                                "line(itemsize(0,0,900,900))"  // lines stand anywhere
                                "static(color(1,2))"           // fails: dropped
                                "rect(itemsize(5,5,600,600))"
                                "button(itemsize(0,60,80,80)commandid(0))"
                                "button(itemsize(0,90,80,110)commandid(-2))"
                                "button(itemsize(0,120,80,140)commandid(32813))"
                                "subpage(pageid(2)edit(itemsize(0,0,50,20)columnid(98)))"
                                "subpage(pageid(0)static(context(never)))"),
                 &r.doc));
  std::vector<int> ids;
  for (const auto& item : page.Items()) ids.push_back(item->WindowId());
  EXPECT_EQ(ids, (std::vector<int>{0xFE01, 0xFE02, 0xFE03, 0xFE04, 20000, 20002, 32813}));
  // Page origin (10,10); an edit is 2 units taller above and below.
  EXPECT_EQ(page.Items()[1]->Rect(), (PageRect{10, 38, 110, 62}));
  const auto* zero = static_cast<const CReportButton*>(page.Items()[4].get());
  const auto* two = static_cast<const CReportButton*>(page.Items()[5].get());
  // The button with command 0 opens sub-page 0, which was refused, so it has no text. Command -2
  // opens sub-page 2, and 32813 opens none.
  EXPECT_TRUE(zero->OpensSubPage());
  EXPECT_FALSE(page.SubPageText(zero->SubPageId()).has_value());
  EXPECT_EQ(two->SubPageId(), 2);
  ASSERT_TRUE(page.SubPageText(2).has_value());
  EXPECT_FALSE(static_cast<const CReportButton*>(page.Items()[6].get())->OpensSubPage());
  EXPECT_EQ(page.Problems().size(), 3u);  // the dropped edit and static, the sub-page 0
}

TEST(PageBuild, ButtonsNeedAReportAndTheRightsTheyAskFor) {
  // The first button asks for function right 8192 (0x2000). The second asks for system right
  // 131072, which none of these users hold.
  const QString format = QStringLiteral(
      "pagesize(400,300)button(itemsize(0,0,80,20)commandid(32813)havefunc(8192))"
      "button(itemsize(0,30,80,50)commandid(32814)havesysfunc(131072))");
  CReportPage withoutReport;
  // Without a report no button is made. With write right alone, neither is made either.
  ASSERT_TRUE(withoutReport.Build(format, nullptr));
  EXPECT_TRUE(withoutReport.Items().empty());

  Report writer;
  CReportPage writerPage;
  ASSERT_TRUE(writerPage.Build(format, &writer.doc));
  EXPECT_TRUE(writerPage.Items().empty());

  Report auditor({QStringLiteral("li"), 0, kWrite | 0x2000, 0, 0});
  CReportPage auditorPage;
  ASSERT_TRUE(auditorPage.Build(format, &auditor.doc));
  ASSERT_EQ(auditorPage.Items().size(), 1u);
  EXPECT_EQ(auditorPage.Items()[0]->WindowId(), 32813);
}

TEST(PageBuild, APageFormatForTheUsersRightsDecidesTheSize) {
  // The pageformat applies only when the user holds 64. Its sizes then replace the page's, and
  // both are offset by the origin (10,10).
  const QString format = QStringLiteral(
      "pagesize(400,300)pageformat(pagesize(200,100)printsize(300,400)havefunc(64))"
      "edit(itemsize(0,0,300,20))");
  Report r;  // the writer has function right 64
  CReportPage page;
  ASSERT_TRUE(page.Build(format, &r.doc));
  EXPECT_EQ(page.PageRectangle(), (PageRect{10, 10, 210, 110}));
  EXPECT_EQ(page.PrintRectangle(), (PageRect{10, 10, 310, 410}));
  // The edit is 300 wide but the page is now only 200 wide, so the edit is dropped. Without a
  // report the 400-wide page keeps it.
  EXPECT_TRUE(page.Items().empty());  // 300 wide no longer fits

  CReportPage other;
  ASSERT_TRUE(other.Build(format, nullptr));
  EXPECT_EQ(other.PageRectangle(), (PageRect{10, 10, 410, 310}));
  EXPECT_EQ(other.Items().size(), 1u);
}

TEST(PageBuild, UnbalancedFormatIsNotAPage) {
  Report r;
  CReportPage page;
  // The last edit misses its closing bracket. The static before it was still built, yet the page
  // counts as not built.
  EXPECT_FALSE(page.Build(
      QStringLiteral("pagesize(400,300)static(itemsize(0,0,50,20))edit(itemsize(0,0,9,9)"),
      &r.doc));
  EXPECT_EQ(page.Items().size(), 1u);
  EXPECT_FALSE(page.IsBuilt());
  CReportPage empty;
  // An empty format is a valid page with no controls.
  EXPECT_TRUE(empty.Build(QString(), &r.doc));
  EXPECT_TRUE(empty.Items().empty());
}

TEST(SubPages, SavedWithoutConstantsThenTheMainPageReloads) {
  Report r;
  CReportPage page;
  ASSERT_TRUE(page.Build(
      QStringLiteral("pagesize(400,300)edit(itemsize(0,0,100,20)columnid(98))"
                     "button(itemsize(0,30,80,50)commandid(-1))"
                     "subpage(pageid(1)pagesize(200,100)edit(itemsize(0,0,100,20)columnid(98))"
                     "static(itemsize(0,30,100,50)columnid(101)context(k)))"),
      &r.doc));
  CReportPage sub;
  // The sub-page is built from the text its main page kept, and bound to the same document.
  ASSERT_TRUE(sub.Build(*page.SubPageText(1), &r.doc));
  auto& field = Item<CReportEdit>(sub, 98);
  EXPECT_EQ(field.ShownText(), QStringLiteral("12.5"));
  field.SetShownText(QStringLiteral("30"));
  // Saving without constants writes 98 but not the label's "k" into 101. Reloading then brings the
  // typed 30 onto the main page.
  sub.SaveToDocument(r.doc, false);
  page.LoadFromDocument(r.doc);
  EXPECT_EQ(Item<CReportEdit>(page, 98).ShownText(), QStringLiteral("30"));
  EXPECT_TRUE(r.doc.GetColumn(101).isEmpty());
}

QImage Solid(QColor colour, int width = 40, int height = 30) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Three picture boxes bound to columns 1 to 3, the first and third with haveicon(1), and one fixed
// picture from resource 149.
const char* const kBoxes =
    "pagesize(400,300)"
    "image(itemsize(0,0,100,80)columnid(1)haveicon(1))"
    "image(itemsize(110,0,210,80)columnid(2))"
    "image(itemsize(220,0,320,80)columnid(3)haveicon(1))"
    "image(itemsize(0,90,100,170)resource(149))";

class ImageBoxes : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
  QTemporaryDir m_folder;
  // A folder inside the temporary one. m_folder is declared first, so it exists before this is
  // built.
  PictureFiles m_files{m_folder.filePath("pictures")};
};

TEST_F(ImageBoxes, PastedPicturesGetFilesWhenThePageIsSaved) {
  Report r;
  CReportPage page({QString(), &m_files, nullptr, nullptr});
  ASSERT_TRUE(page.Build(QString::fromUtf8(kBoxes), &r.doc));
  std::vector<CReportImage*> boxes = page.ImageBoxes();
  ASSERT_EQ(boxes.size(), 3u);  // the built-in picture is not part of the list
  // Marker colour indices count only the boxes with haveicon: 0, then 1. The box without it gets
  // -1.
  EXPECT_EQ(boxes[0]->MarkerColourIndex(), 0);
  EXPECT_EQ(boxes[1]->MarkerColourIndex(), -1);
  EXPECT_EQ(boxes[2]->MarkerColourIndex(), 1);
  EXPECT_FALSE(page.PasteImage(r.doc, Solid(Qt::red)));  // no box selected
  page.SelectImage(boxes[1]->WindowId());
  ASSERT_TRUE(page.PasteImage(r.doc, Solid(Qt::red)));
  EXPECT_TRUE(r.doc.IsModified());
  // The viewer's picture goes to the selected box, else to the first empty one.
  page.SelectImage(0);
  ASSERT_TRUE(page.TakeImage(r.doc, Solid(Qt::blue)));
  EXPECT_TRUE(boxes[0]->HasPicture());
  page.SaveToDocument(r.doc, false);
  const QString first = r.doc.ImageItem(1);
  const QString second = r.doc.ImageItem(2);
  // Files are made only on save, one per pasted picture, in the folder with the prefix "HL" and
  // the extension .jpg. Box 3 stays empty, and the resource box has no image item.
  EXPECT_TRUE(first.startsWith(m_files.Folder() + "/HL") && first.endsWith(".jpg"))
      << first.toStdString();
  EXPECT_TRUE(QFile::exists(second));
  EXPECT_TRUE(r.doc.ImageItem(3).isEmpty());
  EXPECT_TRUE(r.doc.ImageItem(4).isEmpty());
  // Saving again writes no new files.
  page.SaveToDocument(r.doc, false);
  EXPECT_EQ(r.doc.ImageItem(1), first);
  EXPECT_EQ(QDir(m_files.Folder()).entryList(QDir::Files).size(), 2);
}

// Marker positions are kept in a trailer appended after the JPEG data.
TEST_F(ImageBoxes, MarkersTravelInTheFilesTrailer) {
  Report r;
  CReportPage page({QString(), &m_files, nullptr, nullptr});
  ASSERT_TRUE(page.Build(QString::fromUtf8(kBoxes), &r.doc));
  CReportImage& box = *page.ImageBoxes()[0];
  page.SelectImage(box.WindowId());
  ASSERT_TRUE(page.PasteImage(r.doc, Solid(Qt::green)));
  box.MoveMarker(0, QPoint(12, 34));
  box.MoveMarker(1, QPoint(-5, 70));
  page.SaveToDocument(r.doc, false);
  QFile file(r.doc.ImageItem(1));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // "QVKT", 1, then left and top of each marker, little-endian.
  const QByteArray expected = QByteArray("QVKT") + QByteArray::fromHex(
                                                       "01000000"
                                                       "0c000000"
                                                       "22000000"
                                                       "fbffffff"
                                                       "46000000");
  EXPECT_EQ(bytes.right(24).toHex(), expected.toHex());
  EXPECT_TRUE(bytes.startsWith("\xFF\xD8"));  // a JPEG file

  CReportPage again({QString(), &m_files, nullptr, nullptr});
  ASSERT_TRUE(again.Build(QString::fromUtf8(kBoxes), &r.doc));
  const CReportImage& loaded = *again.ImageBoxes()[0];
  ASSERT_TRUE(loaded.HasPicture());
  EXPECT_EQ(loaded.Picture().size(), QSize(40, 30));
  EXPECT_EQ(loaded.Markers()[0], QPoint(12, 34));
  EXPECT_EQ(loaded.Markers()[1], QPoint(-5, 70));
  // Moving a marker makes a new file; leaving it writes none.
  const QString before = r.doc.ImageItem(1);
  // Loading and saving an unchanged box keeps the file name, so no new file is made.
  again.SaveToDocument(r.doc, false);
  EXPECT_EQ(r.doc.ImageItem(1), before);
}

TEST_F(ImageBoxes, DeletingClosesTheGapWhenImageAutoIsOn) {
  Report r;
  CReportPage page({QString(), &m_files, nullptr, nullptr});
  ASSERT_TRUE(page.Build(QString::fromUtf8(kBoxes), &r.doc));
  auto boxes = page.ImageBoxes();
  const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
  // SetPicture fills the boxes directly, without paste, selection or files.
  for (int i = 0; i < 3; ++i) boxes[i]->SetPicture(Solid(colours[i]));
  page.SelectImage(boxes[0]->WindowId());
  // With auto on, deleting box 0 moves green and blue up one box and leaves the last box empty.
  ASSERT_TRUE(page.DeleteSelectedImage(r.doc, true));
  EXPECT_EQ(boxes[0]->Picture().pixelColor(0, 0), QColor(Qt::green));
  EXPECT_EQ(boxes[1]->Picture().pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_FALSE(boxes[2]->HasPicture());
  page.SelectImage(boxes[1]->WindowId());
  // With auto off, the deleted box stays empty and the others do not move.
  ASSERT_TRUE(page.DeleteSelectedImage(r.doc, false));
  EXPECT_FALSE(boxes[1]->HasPicture());
  EXPECT_TRUE(boxes[0]->HasPicture());
}

TEST_F(ImageBoxes, AFileIsDeletedOnlyIfMadeHereAndOnlyAfterTheReportIsStored) {
  // The report was opened with a picture another workstation made.
  const QString foreign = m_folder.filePath("foreign.jpg");
  ASSERT_TRUE(Solid(Qt::gray).save(foreign, "JPEG"));
  Report r;
  // The picture is set before building, and the modified mark is cleared, so the page opens with a
  // picture it did not make.
  r.doc.SetImageItem(2, foreign);
  r.doc.SetModified(false);
  CReportPage page({QString(), &m_files, nullptr, nullptr});
  ASSERT_TRUE(page.Build(QString::fromUtf8(kBoxes), &r.doc));
  CReportImage& box = *page.ImageBoxes()[1];
  ASSERT_TRUE(box.HasPicture());
  page.SelectImage(box.WindowId());

  page.PasteImage(r.doc, Solid(Qt::red));
  page.SaveToDocument(r.doc, false);
  const QString made = r.doc.ImageItem(2);
  // ReportStored receives the paths the stored report names. A file not made by PictureFiles, such
  // as foreign, is never deleted.
  m_files.ReportStored({made});
  EXPECT_TRUE(QFile::exists(foreign));  // not ours: never deleted
  EXPECT_TRUE(QFile::exists(made));

  page.PasteImage(r.doc, Solid(Qt::blue));
  page.SaveToDocument(r.doc, false);
  const QString replaced = r.doc.ImageItem(2);
  EXPECT_TRUE(QFile::exists(made));  // still named by the stored report
  // The earlier file is deleted only when a stored report no longer names it, not when it is
  // replaced on the page.
  m_files.ReportStored({replaced});
  EXPECT_FALSE(QFile::exists(made));  // ours and no longer named once stored

  page.PasteImage(r.doc, Solid(Qt::yellow));
  page.SaveToDocument(r.doc, false);
  const QString unstored = r.doc.ImageItem(2);
  // Closing without storing deletes files made since the last store, but keeps the one the stored
  // report names.
  m_files.ReportClosed();  // closed without storing
  EXPECT_FALSE(QFile::exists(unstored));
  EXPECT_TRUE(QFile::exists(replaced));
}

TEST_F(ImageBoxes, BarCodeAndBuiltInPicturesAreFixed) {
  const suite::BarCodeLibrary library(QStringLiteral(TOLMAR_PROGRAM_DIR "/"));
  // The real bar-code library must load from the program folder for the bars to be drawn.
  ASSERT_TRUE(library.IsAvailable());
  Report r;
  CReportPage page({QString(), &m_files, &library, nullptr});
  ASSERT_TRUE(page.Build(QStringLiteral("pagesize(400,300)image(itemsize(0,0,200,60)barcolid(22))"
                                        "image(itemsize(0,70,100,170)resource(149)columnid(4))"),
                         &r.doc));
  const auto& barcode = static_cast<const CReportImage&>(*page.Items()[0]);
  ASSERT_TRUE(barcode.HasPicture());
  EXPECT_TRUE(barcode.IsFixed());
  // Bars: both black and white columns along the middle row.
  const QImage picture = barcode.Picture().convertToFormat(QImage::Format_RGB32);
  // Counts dark pixels along the middle row. Real bars need more than 10 dark and more than 10
  // light pixels.
  int dark = 0;
  for (int x = 0; x < picture.width(); ++x)
    dark += qGray(picture.pixel(x, picture.height() / 2)) < 128;
  EXPECT_GT(dark, 10);
  EXPECT_LT(dark, picture.width() - 10);
  EXPECT_TRUE(static_cast<const CReportImage&>(*page.Items()[1]).HasPicture());
  // Fixed pictures are never saved: column 113 stays empty and no file is written.
  page.SaveToDocument(r.doc, false);
  EXPECT_TRUE(r.doc.GetColumn(113).isEmpty());
  EXPECT_TRUE(QDir(m_files.Folder()).entryList(QDir::Files).isEmpty());
}

}  // namespace
}  // namespace tolmar::reporter
