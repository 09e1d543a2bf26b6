// Printing a report page: the layout of copies on a sheet, the printed page
// as a picture (compared with a reference drawn from hand-computed
// rectangles) and as text (pdftotext of the PDF).
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "reporter/document/CReporterDoc.h"
#include "reporter/page/CReportPage.h"
#include "reporter/page/ReportImageBox.h"
#include "reporter/paint/PagePainter.h"
#include "reporter/paint/ReportFonts.h"
#include "reporter/paint/ReportPrinting.h"
#include "MissingOracle.h"

namespace tolmar::reporter {
namespace {

struct LayoutCase {
  const char* name;
  QSize area;
  PageRect rect;
  int printFormat;
  double usedWidth;
  double usedHeight;
  std::vector<QPoint> offsets;
};

class PrintLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PrintLayouts, FitTheRectangleAndCountTheCopies) {
  const LayoutCase& c = GetParam();
  const auto layout = ComputePrintLayout(c.area, c.rect, c.printFormat);
  ASSERT_TRUE(layout.has_value());
  EXPECT_DOUBLE_EQ(layout->usedWidth, c.usedWidth);
  EXPECT_DOUBLE_EQ(layout->usedHeight, c.usedHeight);
  EXPECT_EQ(layout->offsets, c.offsets);
}

// A4 at 300 dpi is 2480 x 3508 pixels.
INSTANTIATE_TEST_SUITE_P(
    Sheets, PrintLayouts,
    ::testing::Values(
        // half as high as wide: 2480 x 1240 a copy, 3508 / 1240 = 2 fit below each other
        LayoutCase{"TwoBelowEachOther",
                   {2480, 3508},
                   {10, 10, 710, 360},
                   2,
                   2480,
                   1240,
                   {{0, 0}, {0, 1754}}},
        LayoutCase{"FiveAskedTwoFit",
                   {2480, 3508},
                   {10, 10, 710, 360},
                   5,
                   2480,
                   1240,
                   {{0, 0}, {0, 1754}}},
        LayoutCase{"NoCopies", {2480, 3508}, {10, 10, 710, 360}, 0, 2480, 1240, {{0, 0}}},
        LayoutCase{"OneAskedIsOne", {2480, 3508}, {10, 10, 710, 360}, 1, 2480, 1240, {{0, 0}}},
        // a tall page on a landscape sheet: 1240 wide a copy, 3508 / 1240 = 2 side by side
        LayoutCase{
            "SideBySide", {3508, 2480}, {10, 10, 360, 710}, -3, 1240, 2480, {{0, 0}, {1754, 0}}},
        // a wide area: the height decides, 990 x (700 / 990) = 700
        LayoutCase{
            "WideAreaFitsTheHeight", {1000, 990}, {10, 10, 710, 1000}, 0, 700, 990, {{0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintLayouts, AnEmptyPrintRectangleIsRefused) {
  EXPECT_FALSE(ComputePrintLayout({2480, 3508}, {10, 10, 10, 500}, 0).has_value());
  EXPECT_FALSE(ComputePrintLayout({2480, 3508}, {}, 2).has_value());
  CReportPage page;
  ASSERT_TRUE(page.Build(QStringLiteral("static(context(no page size))"), nullptr));
  QImage sheet(210, 297, QImage::Format_RGB32);
  QPainter painter(&sheet);
  EXPECT_FALSE(PrintPage(painter, sheet.size(), page, {}));
  QTemporaryDir dir;
  QString error;
  EXPECT_FALSE(WriteReportPdf(dir.filePath("x.pdf"), page, {}, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(dir.filePath("x.pdf")));
}

QImage PrintToSheet(const CReportPage& page, QSize size) {
  QImage sheet(size, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  EXPECT_TRUE(PrintPage(painter, sheet.size(), page, {}));
  return sheet;
}

bool Ink(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// Pixels where one picture has ink and the other has none anywhere within one
// pixel: rasterising a line may fall either side of a half pixel.
int Differences(const QImage& a, const QImage& b) {
  int differences = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const bool ink = Ink(a, x, y);
      bool matched = false;
      for (int dy = -1; dy <= 1 && !matched; ++dy) {
        for (int dx = -1; dx <= 1 && !matched; ++dx) {
          const int nx = x + dx;
          const int ny = y + dy;
          matched =
              nx >= 0 && ny >= 0 && nx < b.width() && ny < b.height() && Ink(b, nx, ny) == ink;
        }
      }
      differences += !matched;
    }
  }
  return differences;
}

TEST(PrintedPicture, MatchesTheHandComputedSheet) {
  // A 700 x 990 page on a 210 x 297 sheet: 0.3 pixels a unit, page origin (10,10) at 0,0.
  CReporterDoc doc({QStringLiteral("wang"), 0, 0x40, 0, 0});
  ASSERT_TRUE(doc.SetUpData(QStringLiteral("MODIFY REPORT"), {}, {}, {}));
  CReportPage page;
  ASSERT_TRUE(page.Build(QStringLiteral("pagesize(700,990)"
                                        "rect(itemsize(100,100,600,890)width(10))"
                                        "line(itemsize(100,495,600,495)width(10))"
                                        "image(itemsize(200,200,500,400)columnid(1))"
                                        "rect(itemsize(20,20,80,80)width(20)visible(1))"),
                         &doc));
  QImage black(300, 200, QImage::Format_RGB32);
  black.fill(Qt::black);
  static_cast<CReportImage&>(*page.Items()[2]).SetPicture(black);
  const QImage printed = PrintToSheet(page, {210, 297});

  QImage reference(210, 297, QImage::Format_RGB32);
  reference.fill(Qt::white);
  {
    QPainter hand(&reference);
    // frame 100..600 x 100..890 units: 30..180 x 30..267, 3 wide (10 units), centred on its edges
    hand.fillRect(QRectF(28.5, 28.5, 153, 3), Qt::black);
    hand.fillRect(QRectF(28.5, 265.5, 153, 3), Qt::black);
    hand.fillRect(QRectF(28.5, 28.5, 3, 240), Qt::black);
    hand.fillRect(QRectF(178.5, 28.5, 3, 240), Qt::black);
    // line at 495 units: y = 148.5
    hand.fillRect(QRectF(30, 147, 150, 3), Qt::black);
    // picture box 200..500 x 200..400 units: 60..150 x 60..120, filled by the 3:2 picture
    hand.fillRect(QRectF(60, 60, 90, 60), Qt::black);
    // the screen-only frame is not printed
  }
  const int differences = Differences(printed, reference) + Differences(reference, printed);
  EXPECT_EQ(differences, 0);
  if (differences != 0) {
    QDir().mkpath(QStringLiteral(TOLMAR_ARTEFACT_DIR));
    printed.save(QStringLiteral(TOLMAR_ARTEFACT_DIR "/printed-page.png"));
    reference.save(QStringLiteral(TOLMAR_ARTEFACT_DIR "/printed-page-reference.png"));
  }
}

TEST(PrintedPicture, TwoCopiesOneBelowTheOther) {
  CReportPage page;
  ASSERT_TRUE(page.Build(
      QStringLiteral("pagesize(700,350)printformat(2)rect(itemsize(0,0,700,350)width(4))"),
      nullptr));
  const QImage sheet = PrintToSheet(page, {210, 297});
  // Each copy is 210 x 105 pixels; the second starts at 297 / 2 = 148.
  int topEdges = 0;
  for (int y = 0; y < sheet.height(); ++y) {
    if (Ink(sheet, 105, y) && (y == 0 || !Ink(sheet, 105, y - 1))) ++topEdges;
  }
  EXPECT_EQ(topEdges, 4);  // top and bottom edge of each copy
  EXPECT_TRUE(Ink(sheet, 105, 149) || Ink(sheet, 105, 148) || Ink(sheet, 105, 150));
  EXPECT_FALSE(Ink(sheet, 105, 130));
}

// pdftotext names a glyph that a CJK font shares between an ideograph and a
// radical by the radical ("⻅" for 见, "⼼" for 心); the page shows the
// ideograph. Compatibility forms ("ﬀ") are folded the same way.
QString ReadableText(QString text) {
  text = text.normalized(QString::NormalizationForm_KC);
  const std::pair<char16_t, char16_t> radicals[] = {{u'⻅', u'见'}, {u'⻓', u'长'}, {u'⻔', u'门'},
                                                    {u'⻢', u'马'}, {u'⻋', u'车'}, {u'⻉', u'贝'},
                                                    {u'⻚', u'页'}, {u'⻛', u'风'}, {u'⻜', u'飞'},
                                                    {u'⻥', u'鱼'}, {u'⻦', u'鸟'}, {u'⻮', u'齿'}};
  for (const auto& [radical, ideograph] : radicals) text.replace(QChar(radical), QChar(ideograph));
  return text;
}

QString RunPdfToText(const QString& pdf, QString& reason) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (tool.isEmpty()) {
    reason = QStringLiteral("pdftotext is not installed (poppler-utils)");
    return {};
  }
  QProcess process;
  process.start(tool, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
  if (!process.waitForFinished(30000) || process.exitCode() != 0) {
    reason = QString::fromUtf8(process.readAllStandardError());
    return {};
  }
  return ReadableText(QString::fromUtf8(process.readAllStandardOutput()));
}

TEST(PrintedText, ThePdfHoldsThePatientAndTheFindings) {
  CReporterDoc doc({QStringLiteral("wang"), 0, 0x40, 0, 0});
  db::STUDY_RECORD study;
  study.SetColumn(4, "张伟");
  db::REPORT_RECORD report;
  report.F_MEMO_SPARE[0] =
      "两肺纹理清晰，未见明确实质性病变。\r\n纵隔居中，心影大小形态正常。\r\nNo pleural effusion.";
  ASSERT_TRUE(doc.SetUpData(QStringLiteral("MODIFY REPORT"), {}, study, report));
  CReportPage page;
  ASSERT_TRUE(
      page.Build(QStringLiteral("pagesize(700,990)"
                                "static(itemsize(30,30,100,54)context(姓名：))"
                                "edit(itemsize(100,30,300,54)columnid(4)font(height(-16)))"
                                "edit(itemsize(30,100,670,400)columnid(108)exstyle(512)style(4)"
                                "rowspaceing(0.5)font(height(-16)))"
                                "edit(itemsize(30,420,670,444)columnid(109))"
                                "edit(itemsize(30,460,670,484)columnid(110)visible(1))"),
                 &doc));
  QTemporaryDir dir;
  const QString pdf = dir.filePath("report.pdf");
  QString error;
  ASSERT_TRUE(WriteReportPdf(pdf, page, {QStringLiteral("（空）")}, &error)) << error.toStdString();
  QString reason;
  const QString text = RunPdfToText(pdf, reason);
  if (text.isEmpty() && !reason.isEmpty()) {
    if (qEnvironmentVariableIsSet("CI")) FAIL() << reason.toStdString();
    TOLMAR_ORACLE_MISSING() << reason.toStdString();
  }
  const QString flat = QString(text).remove(QRegularExpression(QStringLiteral("\\s")));
  EXPECT_TRUE(flat.contains(ReadableText(QStringLiteral("姓名：张伟")))) << text.toStdString();
  EXPECT_TRUE(flat.contains(ReadableText(QStringLiteral("两肺纹理清晰，未见明确实质性病变。"))))
      << text.toStdString();
  EXPECT_TRUE(flat.contains(ReadableText(QStringLiteral("纵隔居中，心影大小形态正常。"))));
  EXPECT_TRUE(flat.contains(ReadableText(QStringLiteral("Nopleuraleffusion."))));
  // The empty impression prints the default value; the screen-only field prints nothing.
  EXPECT_EQ(flat.count(ReadableText(QStringLiteral("（空）"))), 1);
}

TEST(PrintedText, LongLinesBreakAndLineEndsGo) {
  const QFont font = FontOf(LogicalFont{});
  const QFontMetricsF metrics(font);
  const QString text =
      QStringLiteral("第一行\r\n") + QString(60, QChar(0x6D4B)) + QStringLiteral("\r\nend");
  const double width = metrics.horizontalAdvance(QString(10, QChar(0x6D4B))) + 1;
  const std::vector<QString> lines = BreakIntoLines(text, metrics, width);
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines.front(), QStringLiteral("第一行"));
  EXPECT_EQ(lines.back(), QStringLiteral("end"));
  QString joined;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    EXPECT_LT(metrics.horizontalAdvance(lines[i]), width);
    EXPECT_FALSE(lines[i].contains(u'\r'));
    joined += lines[i];
  }
  EXPECT_EQ(joined, QString(60, QChar(0x6D4B)));
}

}  // namespace
}  // namespace tolmar::reporter
