// The default overlay layout: the checked-in description becomes the
// "IMGINFO" table, images read their texts from it per category, and the
// texts are painted in their corners.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ImageTestData.h"
#include "image/CategoryImage.h"
#include "image/CellPainter.h"
#include "image/ImageComment.h"
#include "image/DisplaySettings.h"
#include "image/ImageFactory.h"
#include "image/ImageInfoText.h"

namespace tolmar {
namespace {

using test::ImageDataSet;

std::string DescriptionText() {
  // Not found through __FILE__: with ccache's base folder that path is relative to the build.
  const auto path = std::filesystem::path(TOLMAR_IMAGE_DATA_DIR) / "IMGINFO.txt";
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ImageInfoTextTest, DescriptionParsesIntoItemsForEveryCategory) {
  std::vector<ImageInfoItem> items;
  std::string error;
  ASSERT_TRUE(ParseImageInfoText(DescriptionText(), items, error)) << error;
  // std::size on the category array gives its element count, so any leftover after the division
  // fails here.
  ASSERT_EQ(items.size() % std::size(kImageCategories), 0u);
  const ImageInfoItem& name = items.front();
  EXPECT_EQ(name.group, 0x0010);
  EXPECT_EQ(name.element, 0x0010);
  EXPECT_EQ(name.horizontal, 1);
  EXPECT_EQ(name.vertical, 1);
  EXPECT_EQ(name.line, 0);
}

// Each text holds one bad line. After the last failing call, items is left empty.
TEST(ImageInfoTextTest, BadLinesAreReportedWithTheirNumber) {
  std::vector<ImageInfoItem> items;
  std::string error;
  EXPECT_FALSE(ParseImageInfoText("# x\n* left top 0 0010,0010 PN %s\n7 left top 0 0010,0010 PN %s\n", items, error));
  EXPECT_EQ(error, "line 3: unknown image category 7");
  // The same layout with a digit string where the other lines carry %s is rejected.
  EXPECT_FALSE(ParseImageInfoText("* left top 0 0010,0010 PN 1234567890123456789\n", items, error));
  // The horizontal word "up" is rejected, as is a group written with two hex digits instead of
  // four.
  EXPECT_FALSE(ParseImageInfoText("* up top 0 0010,0010 PN %s\n", items, error));
  EXPECT_FALSE(ParseImageInfoText("* left top 0 10,0010 PN %s\n", items, error));
  EXPECT_TRUE(items.empty());
}

// Each test gets a fresh IMGINFO.db written from the parsed description into a temporary folder
// named after this process. The display settings are pointed at that folder, and the cached
// overlay of category 21 is cleared so nothing from an earlier test is reused.
class OverlayLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "image_tests";
    static char* argv[] = {name, nullptr};
    // Fonts and painting need a QGuiApplication, and only one may exist per process. The static
    // argc and argv stay valid for its whole lifetime, since Qt keeps referring to them.
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    // The process id in the name keeps test processes running at the same time out of each other's
    // folders.
    m_folder = std::filesystem::temp_directory_path() / ("tolmar-overlay-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_folder);
    std::vector<ImageInfoItem> items;
    std::string error;
    ASSERT_TRUE(ParseImageInfoText(DescriptionText(), items, error)) << error;
    ASSERT_TRUE(WriteImageInfoTable((m_folder / "IMGINFO.db").string(), items, error)) << error;
    DisplaySettings s;
    s.programFolder = m_folder.string() + "/";
    s.interpolation = false;
    SetDisplaySettings(s);
    // OverlayOfCategory returns an assignable reference. Resetting it here and in TearDown keeps
    // one test's layout from leaking into the next.
    OverlayOfCategory(21) = {};
    SetProgramReferenceRect({});
  }
  // These calls undo every piece of global state SetUp changed, then delete the folder and its
  // table.
  void TearDown() override {
    OverlayOfCategory(21) = {};
    SetDisplaySettings({});
    SetProgramReferenceRect({});
    std::filesystem::remove_all(m_folder);
  }
  // The image is 64 x 64 with 16 allocated, 12 stored and high bit 11, and all its pixels are
  // zero. It carries the text elements the layout reads, and it is built in category 21 so it uses
  // the fixture's table.
  std::unique_ptr<DicomImage> Image() {
    ImageDataSet d;
    d.Grey(64, 64, 16, 12, 11).Pixels16(test::Filled16(64, 64, 0));
    // The orientation 1\0\0\0\1\0 makes rows run along the patient x axis and columns along y,
    // which gives the edge labels checked below.
    d.Text(0x0010, 0x0010, vr::PN, "WANG^LI^Unknown")
        .Text(0x0010, 0x0020, vr::LO, "P123")
        .Text(0x0008, 0x0020, vr::DA, "20240229")
        .Text(0x0008, 0x0030, vr::TM, "101500")
        .Text(0x0020, 0x0013, vr::IS, "7")
        .Text(0x0018, 0x0050, vr::DS, "2.5")
        .Text(0x0008, 0x0060, vr::CS, "CT")
        .Text(0x0020, 0x0037, vr::DS, "1\\0\\0\\0\\1\\0");
    std::string reason;
    // BuildImage returns null and fills reason when it fails, so the reason appears in the failure
    // message.
    auto image = BuildImage("o.dcm", d.Get(), 21, {}, reason);
    EXPECT_TRUE(image) << reason;
    return image;
  }
  std::filesystem::path m_folder;
};

TEST_F(OverlayLayoutTest, ImagesReadTheirCategoryItemsAndFormatThem) {
  auto image = Image();
  const auto& d = image->Display();
  ASSERT_TRUE(d.overlayBuilt);
  ASSERT_EQ(d.overlayItems.size(), d.overlayTexts.size());
  auto textOf = [&](uint16_t group, uint16_t element) {
    for (size_t i = 0; i < d.overlayItems.size(); ++i) {
      if (d.overlayItems[i].group == group && d.overlayItems[i].element == element) return d.overlayTexts[i];
    }
    return std::string("<none>");
  };
  // The person name keeps only its first two ^-separated components. The date gains dots, the time
  // gains colons, and the number and thickness gain their labels and unit.
  EXPECT_EQ(textOf(0x0010, 0x0010), "WANG^LI");
  EXPECT_EQ(textOf(0x0010, 0x0020), "ID: P123");
  EXPECT_EQ(textOf(0x0008, 0x0020), "2024.02.29");
  EXPECT_EQ(textOf(0x0008, 0x0030), "10:15:00");
  EXPECT_EQ(textOf(0x0020, 0x0013), "Im: 7");
  EXPECT_EQ(textOf(0x0018, 0x0050), "Th: 2.5 mm");
  EXPECT_EQ(textOf(0x0008, 0x0080), "");
  // The order is left, top, right, bottom. With row cosines 1\0\0 and column cosines 0\1\0, the
  // left edge faces the patient's right, the top faces anterior, and so on.
  EXPECT_EQ(d.orientation, (std::vector<std::string>{"[R]", "[A]", "[L]", "[P]"}));
  EXPECT_EQ(d.seriesLabel, "0-7");
}

// ParseImageComment needs a leading "(x,y)" with a comma. It splits off the two numbers and
// returns the rest as the text.
TEST(ImageCommentTest, CommentsWithAPositionGoToTheInstalledHandler) {
  int x = 0, y = 0;
  std::string text;
  EXPECT_TRUE(ParseImageComment("(12,34)left lung", x, y, text));
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 34);
  EXPECT_EQ(text, "left lung");
  EXPECT_FALSE(ParseImageComment("no position", x, y, text));
  EXPECT_FALSE(ParseImageComment("(12;34)x", x, y, text));
  // The handler lambda captures nothing, so it reports through a function-local static.
  static std::string seen;
  SetImageCommentHandler([](DicomImage&, int px, int py, const std::string& t) {
    seen = std::to_string(px) + "," + std::to_string(py) + ":" + t;
  });
  ImageDataSet d;
  d.Grey(4, 4, 8, 8, 7).Pixels8(std::vector<uint8_t>(16, 0)).Text(0x0020, 0x4000, vr::LT, "(1,2)mark");
  DisplaySettings s;
  // No IMGINFO table can exist under this folder.
  s.programFolder = "/nonexistent/";
  SetDisplaySettings(s);
  OverlayOfCategory(22) = {};
  std::string reason;
  auto image = BuildImage("c.dcm", d.Get(), 22, {}, reason);
  // The handler and settings are cleared before the first ASSERT, so a failing assertion cannot
  // return early with them still installed for later tests.
  SetImageCommentHandler(nullptr);
  SetDisplaySettings({});
  ASSERT_TRUE(image) << reason;
  // Without an overlay table the texts are not built; the comment still is.
  EXPECT_FALSE(image->Display().overlayBuilt);
  EXPECT_EQ(seen, "1,2:mark");
}

// The same comment passes through the handler while a real overlay table is in place.
TEST_F(OverlayLayoutTest, CommentBecomesADrawingObjectThroughTheHandler) {
  static std::string seen;
  SetImageCommentHandler([](DicomImage&, int px, int py, const std::string& t) {
    seen = std::to_string(px) + "," + std::to_string(py) + ":" + t;
  });
  ImageDataSet d;
  d.Grey(4, 4, 8, 8, 7).Pixels8(std::vector<uint8_t>(16, 0)).Text(0x0020, 0x4000, vr::LT, "(1,2)mark");
  std::string reason;
  auto image = BuildImage("c.dcm", d.Get(), 21, {}, reason);
  SetImageCommentHandler(nullptr);
  ASSERT_TRUE(image) << reason;
  EXPECT_EQ(seen, "1,2:mark");
}

// Each paint fills a 400 x 400 picture, and lit counts pixels whose grey is above 128 inside a
// rectangle. The hidden picture's empty top-left corner shows that light pixels there come only
// from the patient texts.
TEST_F(OverlayLayoutTest, PatientTextsAppearInTheTopLeftCornerUnlessHidden) {
  auto image = Image();
  auto paint = [&](bool hide) {
    QImage picture(400, 400, QImage::Format_RGB32);
    QPainter painter(&picture);
    PaintCellOptions o;
    o.hidePatientTexts = hide;
    PaintCell(*image, painter, {0, 0, 400, 400}, o);
    return picture;
  };
  auto lit = [](const QImage& p, QRect r) {
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) count += qGray(p.pixel(x, y)) > 128;
    return count;
  };
  const QImage shown = paint(false), hidden = paint(true);
  // Both rectangles are 120 x 40 and sit 4 pixels in from their side of the cell.
  const QRect topLeft(4, 4, 120, 40), topRight(276, 4, 120, 40);
  EXPECT_GT(lit(shown, topLeft), 20);
  EXPECT_EQ(lit(hidden, topLeft), 0);
  EXPECT_GT(lit(shown, topRight), 20);  // study date and time
  // The window text of a 16-bit image sits at the bottom in both.
  EXPECT_GT(lit(hidden, QRect(150, 370, 100, 26)), 10);
}

}  // namespace
}  // namespace tolmar
