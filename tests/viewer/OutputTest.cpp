// The viewer's other outputs: the clipboard, the report writer's paste
// command, the simple report file and the printed report form (read back
// with pdftotext).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>

#include "OracleTools.h"
#include "ViewerFixtures.h"
#include "suite/Gb18030.h"
#include "suite/ProfileStore.h"
#include "suite/SuiteStrings.h"
#include "viewer/CPictoriumDoc.h"
#include "viewer/PictoriumViewModel.h"
#include "viewer/export/ClipboardPicture.h"
#include "viewer/export/OutputWindows.h"
#include "viewer/export/ReportOutput.h"
#include "viewer/film/SimpleReport.h"
#include "viewer/print/ReportPage.h"

namespace tolmar::viewer {
namespace {

// A report writer's window as the tests want it; it looks at the clipboard
// the moment the paste command arrives.
class FakeWindows : public OutputWindows {
 public:
  // Find counts a window as present only when its title is in running, and running starts empty,
  // so a fresh FakeWindows finds nothing.
  bool Find(const QString& title) const override { return running.contains(title); }
  // SendCommand logs "title command" in sent and takes a snapshot of the clipboard image at that
  // moment. A test can then check what the receiver would have pasted. It logs even when the
  // window is absent and returns whether it is running.
  bool SendCommand(const QString& title, int command) const override {
    sent << QStringLiteral("%1 %2").arg(title).arg(command);
    clipboardAtSend = QGuiApplication::clipboard()->image();
    return running.contains(title);
  }
  // PlaceBehind logs "title behind caller" in the same way; the test below expects sent to hold
  // only the paste command, so this path is not taken there.
  bool PlaceBehind(const QString& title, const QString& caller) const override {
    sent << QStringLiteral("%1 behind %2").arg(title, caller);
    return running.contains(title);
  }
  QStringList running;
  // sent and clipboardAtSend are mutable because the overrides are const and must still record
  // what they saw.
  mutable QStringList sent;
  mutable QImage clipboardAtSend;
};

// The image must be copied before the paste command is sent, and nothing at all may happen while
// the report window is absent.
TEST(ReportOutput, TheImageIsOnTheClipboardBeforeThePasteCommandArrives) {
  auto image = test::MakeImage({});
  ASSERT_TRUE(image);
  FakeWindows windows;
  // Clearing first lets the absent-window case show that OutputToReport copied nothing.
  QGuiApplication::clipboard()->clear();
  // The copy is passed in as a callback, so OutputToReport decides whether and when it runs.
  const auto copy = [&] { return CopyToClipboard(*image, false); };

  // With no window titled Reporter, both calls refuse before any command or copy.
  EXPECT_FALSE(CanOutputToReport(true, image.get(), windows, "Reporter"));
  EXPECT_FALSE(OutputToReport(image.get(), windows, "Reporter", copy));
  EXPECT_TRUE(windows.sent.isEmpty());
  EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull())
      << "nothing copied without the window";

  // From here on the window exists, so only the cell and image conditions can refuse.
  windows.running << "Reporter";
  EXPECT_FALSE(CanOutputToReport(false, image.get(), windows, "Reporter")) << "no cells";
  EXPECT_FALSE(CanOutputToReport(true, nullptr, windows, "Reporter")) << "no current image";
  EXPECT_TRUE(CanOutputToReport(true, image.get(), windows, "Reporter"));
  ASSERT_TRUE(OutputToReport(image.get(), windows, "Reporter", copy));
  EXPECT_EQ(windows.sent, QStringList{"Reporter 32788"});
  // The snapshot taken inside SendCommand already has the image's size, which holds only if the
  // copy ran before the command.
  EXPECT_EQ(windows.clipboardAtSend.size(), QSize(image->Columns(), image->Rows()));
}

// Compares the raw clipboard picture with the rendered bitmap pixel by pixel, and checks that
// neither picture keeps the row padding.
TEST(Clipboard, TheRawPictureIsTheBitmapAndTheShownOneHasTheImagesSize) {
  test::ImageSpec spec;
  spec.bitsAllocated = 8;
  spec.columns = 10;  // the bitmap is padded to 12
  spec.rows = 6;
  auto image = test::MakeImage(spec);
  ASSERT_TRUE(image);
  const QImage raw = ClipboardPicture(*image, true);
  const QImage shown = ClipboardPicture(*image, false);
  // Both pictures are 10 x 6 although the bitmap rows are 12 wide, so the padding columns are not
  // copied.
  ASSERT_EQ(raw.size(), QSize(10, 6));
  ASSERT_EQ(shown.size(), QSize(10, 6));
  const DibBitmap* bitmap = image->RenderedBitmap();
  ASSERT_TRUE(bitmap);
  // Two corners and one inner point; each 8-bit bitmap value must come back as a grey with equal
  // red, green and blue.
  for (const QPoint p : {QPoint(0, 0), QPoint(9, 5), QPoint(4, 2)}) {
    const uint8_t value = bitmap->Row(p.y())[p.x()];
    EXPECT_EQ(raw.pixel(p), qRgb(value, value, value)) << p.x() << "," << p.y();
  }
}

// The toggle is stored at once: a second ProfileStore opened on the same name sees it without any
// explicit save.
TEST(ClipboardSetting, TheRawSwitchIsSavedAtOnce) {
  test::PrivateProfileFolder folder;
  suite::ProfileStore profile(QStringLiteral("Pictorium"));
  EXPECT_FALSE(CopyRawSetting(&profile));
  EXPECT_TRUE(ToggleCopyRawSetting(profile));
  suite::ProfileStore again(QStringLiteral("Pictorium"));
  EXPECT_TRUE(CopyRawSetting(&again));
  EXPECT_FALSE(ToggleCopyRawSetting(again));
  // With no profile the setting reads as off.
  EXPECT_FALSE(CopyRawSetting(nullptr));
}

// Each test gets its report file in its own temporary folder; Bytes returns an empty array when
// the file cannot be opened.
class SimpleReportTest : public ::testing::Test {
 protected:
  QString Path() const { return m_dir.filePath(kSimpleReportFileName); }
  QByteArray Bytes() const {
    QFile file(Path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // WriteRaw plants short or hand-built files that WriteSimpleReport itself would not produce.
  void WriteRaw(const QByteArray& bytes) {
    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QTemporaryDir m_dir;
};

TEST_F(SimpleReportTest, TextsAreCutToFitTheirFieldsWithATerminator) {
  // 600 Chinese characters are 1200 GB18030 bytes: 511 of them (1022 bytes)
  // fit the 1023 usable bytes; the 512th would split.
  const QString longFindings(600, QChar(0x80BA));  // 肺
  const QString impression = QStringLiteral("ok");
  ASSERT_TRUE(WriteSimpleReport(Path(), {longFindings, impression}));
  const QByteArray bytes = Bytes();
  // The file comes out at 1536 bytes: a 1024-byte findings field, then the impression field
  // starting at byte 1024 (1536 - 1024 = 512 bytes).
  ASSERT_EQ(bytes.size(), 1536);
  EXPECT_EQ(suite::FromGb18030(bytes.left(1022)), QString(511, QChar(0x80BA)));
  // Byte 1022 holds the terminator and byte 1023 stays zero, because half of a two-byte character
  // is never stored.
  EXPECT_EQ(bytes[1022], '\0');
  EXPECT_EQ(bytes[1023], '\0');
  EXPECT_EQ(bytes.mid(1024, 3), QByteArray("ok\0", 3));
  // Reading back gives the shortened text, not the 600 characters that were written.
  const auto read = ReadSimpleReport(Path());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->findings, QString(511, QChar(0x80BA)));
  EXPECT_EQ(read->impression, impression);
}

TEST_F(SimpleReportTest, ShortFilesFillNoDialogAndPrintOnlyTheCompleteFields) {
  EXPECT_FALSE(ReadSimpleReport(Path())) << "no file";
  // A missing file reads as an empty report for printing rather than as a failure.
  EXPECT_EQ(ReadSimpleReportForPrint(Path()), SimpleReport{});
  // Findings field incomplete: the dialog starts empty, the print shows the findings only.
  QByteArray bytes(1000, '\0');
  bytes.replace(0, 4, "abcd");
  WriteRaw(bytes);
  // 1000 bytes do not hold the whole 1024-byte findings field, so the dialog reader refuses the
  // file while the print reader keeps the text up to its terminator.
  EXPECT_FALSE(ReadSimpleReport(Path()));
  EXPECT_EQ(ReadSimpleReportForPrint(Path()), (SimpleReport{"abcd", ""}));
  // Findings complete, impression cut short by the end of the file.
  bytes.resize(1024 + 3, '\0');
  bytes.replace(1024, 3, "xyz");
  WriteRaw(bytes);
  // 1027 bytes hold the complete findings field plus three impression bytes with no terminator;
  // both readers accept the short impression.
  EXPECT_EQ(ReadSimpleReportForPrint(Path()), (SimpleReport{"abcd", "xyz"}));
  ASSERT_TRUE(ReadSimpleReport(Path()));
  EXPECT_EQ(ReadSimpleReport(Path())->impression, "xyz");
}

// A failed write must report a reason and must leave the existing file byte for byte as it was.
TEST_F(SimpleReportTest, AFailedWriteLeavesTheOldReportWhole) {
  ASSERT_TRUE(WriteSimpleReport(Path(), {"old", "report"}));
  const QByteArray before = Bytes();
  // A file-size limit of one byte makes the write itself fail (a full disk would do the same);
  // unlike folder permissions it also holds for root. SIGXFSZ is ignored so write() reports EFBIG.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = saved;
  tiny.rlim_cur = 1;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  QString reason;
  const bool written = WriteSimpleReport(Path(), {"new", "text"}, &reason);
  // The limit and the handler are restored straight after the write, before any expectation, so
  // later tests run under the normal limit and signal handler.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_FALSE(reason.isEmpty());
  EXPECT_EQ(Bytes(), before);
  // Together with the byte comparison, this shows the old file was untouched and no extra file was
  // left behind.
  EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file is left";
}

// SimpleReportKeeper deletes the report file when the study key seen on a refresh differs from the
// last one.
TEST_F(SimpleReportTest, ANewStudyClearsTheReportAndTheSameStudyKeepsIt) {
  CPictoriumDoc doc(QString(), nullptr);
  ASSERT_TRUE(WriteSimpleReport(Path(), {"last session", ""}));
  SimpleReportKeeper keeper(doc, Path());
  // setStudy writes a 32-bit key at byte 296 of the study block, then sends Refresh; the keeper
  // learns of the change through that update.
  auto setStudy = [&](int32_t key) {
    std::memcpy(doc.StudyBlock().data() + 296, &key, sizeof key);
    doc.UpdateAllViews(UpdateHint::Refresh);
  };
  doc.UpdateAllViews(UpdateHint::Refresh);
  EXPECT_TRUE(QFile::exists(Path())) << "no study known yet";
  // The first key seen counts as a new study, so the file left from the last session is deleted.
  setStudy(41);
  EXPECT_FALSE(QFile::exists(Path())) << "the first study may not see the last session's text";
  ASSERT_TRUE(WriteSimpleReport(Path(), {"patient 41", ""}));
  // The same key again, followed by a refresh, keeps the file written for it.
  setStudy(41);
  EXPECT_TRUE(QFile::exists(Path())) << "the same study keeps its findings";
  setStudy(42);
  EXPECT_FALSE(QFile::exists(Path()));
}

// Paints the report form into an A4 PDF and reads it back with pdftotext; without pdftotext the
// test is skipped, or fails on CI.
TEST(ReportForm, PdftotextFindsThePageTexts) {
  TOLMAR_REQUIRE_ORACLE("pdftotext");
  QTemporaryDir dir;
  CPictoriumDoc doc(QString(), nullptr);
  for (int i = 1; i <= 2; ++i) {
    test::ImageSpec spec;
    spec.instance = i;
    spec.rows = spec.columns = 32;
    doc.AppendCell(std::make_unique<DisplayCell>(test::MakeImage(spec)));
  }
  // put copies the GB18030 encoding of a text into the study block at a byte offset; no terminator
  // is written.
  auto put = [&](size_t offset, const QString& text) {
    const QByteArray bytes = suite::ToGb18030(text);
    std::memcpy(doc.StudyBlock().data() + offset, bytes.constData(),
                static_cast<size_t>(bytes.size()));
  };
  put(73, QStringLiteral("张三"));
  put(106, QStringLiteral("C2024"));
  put(139, QStringLiteral("男"));
  put(386, QStringLiteral("045Y"));
  put(391, QStringLiteral("2024.03.01"));
  put(402, QStringLiteral("胸部"));
  put(1030, QStringLiteral("CT"));
  PictoriumViewModel model(doc);
  // Two cells in one row of an 800 x 400 client area give the form images to draw.
  model.SetClientRect(QRect(0, 0, 800, 400));
  model.SetLayout(1, 2);
  // The header fields come from the raw study block, while the hospital name and both report texts
  // are passed in separately.
  const ReportPageTexts texts = ReportPageTexts::From(
      doc.StudyBlock().data(), doc.StudyBlock().size(), QStringLiteral("协和医院"),
      SimpleReport{QStringLiteral("双肺纹理清晰"), QStringLiteral("无明显异常")});

  const QString pdf = dir.filePath("report.pdf");
  {
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter(&writer);
    // The form fills the writer's whole page rectangle at 300 dpi both ways.
    PaintReportForm(painter, QRect(0, 0, writer.width(), writer.height()), 300, 300, 96, model,
                    texts, suite::PictoriumStrings());
  }
  // The "-" argument sends the text to standard output, which RunProgram captures.
  const test::ProgramRun text = test::RunProgram("pdftotext", {pdf, "-"});
  ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
  // Glyphs shared with Kangxi radicals come back as the radicals ("⽇" for "日"):
  // compatibility normalisation gives the ideographs again.
  const QString page = QString::fromUtf8(text.out)
                           .normalized(QString::NormalizationForm_KC)
                           .remove(QLatin1Char(' '));
  for (const QString& expected :
       {QStringLiteral("协和医院CT诊断报告单"), QStringLiteral("CT号：C2024"),
        QStringLiteral("住院号："), QStringLiteral("姓名：张三"), QStringLiteral("性别：男"),
        QStringLiteral("年龄：045Y"), QStringLiteral("检查日期：2024.03.01"),
        QStringLiteral("部位：胸部"), QStringLiteral("表现：双肺纹理清晰"),
        QStringLiteral("印象：无明显异常")}) {
    // The expected texts are normalised the same way, so both sides are compared in one form.
    EXPECT_TRUE(page.contains(expected.normalized(QString::NormalizationForm_KC)))
        << expected.toStdString() << " in\n"
        << page.toStdString();
  }
}

TEST(ReportForm, TheFrameKeepsA4ProportionsAtAnyResolution) {
  // A printable area of 2000 x 2000 pixels at 300 x 150 dpi: in millimetres
  // the frame must be 210 : 297, so in pixels width / height = 210*300 / (297*150).
  const ReportPageLayout layout = LayoutReportPage(QRect(0, 0, 2000, 2000), 300, 150);
  EXPECT_NEAR(layout.frame.width() / layout.frame.height(), (210.0 * 300) / (297.0 * 150), 1e-9);
  EXPECT_DOUBLE_EQ(layout.frame.width(), 2000);  // 1.414 wide for 1 high: width limits
  // The sections stack from top to bottom; the +2 lets neighbouring sections share less than two
  // pixels of edge.
  EXPECT_LT(layout.title.bottom(), layout.header.bottom());
  EXPECT_LT(layout.header.bottom(), layout.images.top() + 2);
  EXPECT_LT(layout.images.bottom(), layout.findings.top() + 2);
  EXPECT_LT(layout.findings.bottom(), layout.impression.bottom());
}

}  // namespace
}  // namespace tolmar::viewer
