// Planning lines and blocks of the product's private elements: which items
// are read and which are dropped, where a line lands in its cell, and what a
// block draws.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <limits>

#include "ImageTestData.h"
#include "image/CellPainter.h"
#include "image/DisplaySettings.h"
#include "image/ImageFactory.h"
#include "image/PlanningLines.h"

namespace tolmar {
namespace {

using test::ImageDataSet;

// Gives two little-endian bytes, low byte first: 0x0102 becomes {0x02, 0x01}. Bits above 16 are
// dropped.
std::vector<uint8_t> Short(int value) {
  return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF)};
}
// The four bytes are the float exactly as this host lays it out in memory.
std::vector<uint8_t> Float(float value) {
  std::vector<uint8_t> bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

// Holds the values of one sequence item. The defaults give a flat line at row 10, and withSine
// false leaves the sine element out entirely.
struct Item {
  int number = 1;
  float row = 10;
  float sine = 0;
  int lines = 3;
  float distance = 4;
  bool withSine = true;
};

// Every item gets the number (0501,1002, SS), the row (1003, FL) and, unless withSine is false,
// the sine (1004, FL). Block items also get the line count (1005, SS) and the distance (1006, FL).
std::unique_ptr<DicomDataSet> ItemDataSet(const Item& item, bool block) {
  auto d = std::make_unique<DicomDataSet>();
  d->AddElement(DicomElement::FromBytes(0x0501, 0x1002, vr::SS, Short(item.number)));
  d->AddElement(DicomElement::FromBytes(0x0501, 0x1003, vr::FL, Float(item.row)));
  if (item.withSine)
    d->AddElement(DicomElement::FromBytes(0x0501, 0x1004, vr::FL, Float(item.sine)));
  if (block) {
    d->AddElement(DicomElement::FromBytes(0x0501, 0x1005, vr::SS, Short(item.lines)));
    d->AddElement(DicomElement::FromBytes(0x0501, 0x1006, vr::FL, Float(item.distance)));
  }
  return d;
}

// The items are added right after their empty sequence element, in the given order. The
// LinesInItemOrder case checks that this order is kept.
void AddSequence(DicomDataSet& d, uint16_t element, const std::vector<Item>& items, bool block) {
  d.AddElement(DicomElement::Empty(0x0501, element, vr::SQ));
  for (const Item& item : items) d.AddItem(ItemDataSet(item, block));
}

// blockSequence decides whether (0501,0002) is present at all, so an empty block sequence can be
// told apart from a missing one. numbers lists the objects read, in order.
struct ReadCase {
  const char* name;
  std::string mark;
  std::vector<Item> blocks;
  bool blockSequence;
  std::vector<Item> lines;
  std::vector<int> numbers;  // of the objects read, in order
  bool readAsBlocks;
};

class PlanningRead : public ::testing::TestWithParam<ReadCase> {};

// Every object read must have its block flag equal to readAsBlocks, so a mix of blocks and lines
// fails the case.
TEST_P(PlanningRead, TakesTheItemsTheMarkAndTheSequencesGive) {
  const ReadCase& c = GetParam();
  DicomDataSet d;
  d.AddElement(DicomElement::FromText(0x0501, 0x0001, vr::LO, c.mark));
  if (c.blockSequence) AddSequence(d, 0x0002, c.blocks, true);
  AddSequence(d, 0x0003, c.lines, false);
  const auto objects = ReadPlanningObjects(d);
  std::vector<int> numbers;
  for (const auto& o : objects) {
    numbers.push_back(o.number);
    EXPECT_EQ(o.block, c.readAsBlocks);
  }
  EXPECT_EQ(numbers, c.numbers);
}

Item Numbered(int n) {
  Item item;
  item.number = n;
  return item;
}
Item WithSine(int n, float sine) {
  Item item = Numbered(n);
  item.sine = sine;
  return item;
}
Item WithRow(int n, float row) {
  Item item = Numbered(n);
  item.row = row;
  return item;
}
Item WithoutSine(int n) {
  Item item = Numbered(n);
  item.withSine = false;
  return item;
}

// Only the exact mark yields objects. A block sequence with items replaces the lines, while an
// empty one leaves them. Items are dropped for a missing sine, a sine beyond ±1 (exactly -1 is
// kept), or a row that is NaN or infinite, and the items after them are still read.
INSTANTIATE_TEST_SUITE_P(
    Planning, PlanningRead,
    ::testing::Values(
        ReadCase{
            "LinesInItemOrder", "TRELMANDOR", {}, false, {Numbered(7), Numbered(3)}, {7, 3}, false},
        ReadCase{"AnotherMarkGivesNothing", "TRELMANDOX", {}, false, {Numbered(1)}, {}, false},
        ReadCase{"BlocksWinOverLines", "TRELMANDOR", {Numbered(4)}, true, {Numbered(1)}, {4}, true},
        ReadCase{"AnEmptyBlockSequenceLeavesTheLines",
                 "TRELMANDOR",
                 {},
                 true,
                 {Numbered(2)},
                 {2},
                 false},
        ReadCase{"AnItemWithoutItsSineIsDropped",
                 "TRELMANDOR",
                 {},
                 false,
                 {WithoutSine(1), Numbered(2)},
                 {2},
                 false},
        ReadCase{"ASineBeyondOneIsDropped",
                 "TRELMANDOR",
                 {},
                 false,
                 {WithSine(1, 1.5f), WithSine(2, -1.0f), WithSine(3, -1.01f)},
                 {2},
                 false},
        ReadCase{"ARowThatIsNoNumberIsDropped",
                 "TRELMANDOR",
                 {},
                 false,
                 {WithRow(1, std::numeric_limits<float>::quiet_NaN()),
                  WithRow(2, std::numeric_limits<float>::infinity()), WithRow(3, 4.5f)},
                 {3},
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// A stored sine of 0.5 gives asin(0.5) = π/6, that is 30 degrees. The row stays at the Item
// default of 10.
TEST(PlanningRead, AnglesAreTheArcsineOfTheStoredSine) {
  DicomDataSet d;
  d.AddElement(DicomElement::FromText(0x0501, 0x0001, vr::LO, "TRELMANDOR"));
  AddSequence(d, 0x0003, {WithSine(1, 0.5f)}, false);
  const auto objects = ReadPlanningObjects(d);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_NEAR(objects[0].angle, M_PI / 6, 1e-6);
  EXPECT_DOUBLE_EQ(objects[0].rowPosition, 10);
}

// A 100 x 100 image painted one to one at the cell's origin.
CellPlacement OneToOne() { return {{0, 0, 100, 100}, {0, 0, 100, 100}}; }

// A flat line runs from x 20 to 80, so the 100-pixel cell is narrowed by 20 on each side. Its
// fractional row of 10.25 is kept as is.
TEST(PlanningPlace, ALineLandsBetweenItsRowsAndInsideTheNarrowedCell) {
  const QRect cell(0, 0, 100, 100);
  const auto flat = PlacePlanningLine(cell, OneToOne(), 100, 10.25, 0, false);
  ASSERT_TRUE(flat);
  EXPECT_EQ(*flat, QLineF(20, 10.25, 80, 10.25));
  const auto block = PlacePlanningLine(cell, OneToOne(), 100, 10.25, 0, true);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->x1(), 40) << "blocks leave 40 pixels at the left";
  // 45 degrees down through (50, 50): cut by the narrowed left and right edges.
  const auto down = PlacePlanningLine(cell, OneToOne(), 100, 50, M_PI / 4, false);
  ASSERT_TRUE(down);
  EXPECT_NEAR(down->x1(), 20, 1e-9);
  EXPECT_NEAR(down->y1(), 20, 1e-9);
  EXPECT_NEAR(down->x2(), 80, 1e-9);
  EXPECT_NEAR(down->y2(), 80, 1e-9);
  // Rising: from the bottom left to the top right.
  const auto up = PlacePlanningLine(cell, OneToOne(), 100, 50, -M_PI / 4, false);
  ASSERT_TRUE(up);
  EXPECT_GT(up->y1(), up->y2());
  // Steep: cut by the top and bottom.
  const auto steep = PlacePlanningLine(cell, OneToOne(), 100, 50, std::atan(10.0), false);
  ASSERT_TRUE(steep);
  EXPECT_NEAR(steep->y1(), 0, 1e-9);
  EXPECT_NEAR(steep->y2(), 100, 1e-9);
  EXPECT_NEAR(steep->x1(), 45, 1e-9);
  // Row 150 lies past the 100 rows, so no line is returned at all.
  EXPECT_FALSE(PlacePlanningLine(cell, OneToOne(), 100, 150, 0, false)) << "below the cell";
}

// Labels need fonts, and fonts a GUI application.
class PlanningDraw : public ::testing::Test {
 protected:
  // Overlays are switched off so that only planning objects draw. Interpolation is off as well.
  void SetUp() override {
    static int argc = 1;
    static char name[] = "image_tests";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    SetProgramReferenceRect({});
    DisplaySettings settings;
    settings.showOverlays = false;
    settings.interpolation = false;
    SetDisplaySettings(settings);
  }
};

// Counts the pixels in row y, columns from to to - 1, that equal the colour exactly.
int Coloured(const QImage& picture, int y, QRgb colour, int from, int to) {
  int n = 0;
  for (int x = from; x < to; ++x) n += picture.pixel(x, y) == colour;
  return n;
}

TEST_F(PlanningDraw, ABlockOfThreeLinesDrawsOneSolidAndTwoDottedWithItsLabel) {
  QImage picture(100, 100, QImage::Format_RGB32);
  picture.fill(Qt::black);
  PlanningObject block;
  block.block = true;
  block.number = 0;
  block.rowPosition = 20;
  block.lineCount = 3;
  block.distance = 10;
  {
    QPainter painter(&picture);
    DrawPlanningObjects(painter, QRect(0, 0, 100, 100), OneToOne(), 100, {block}, {});
  }
  const QRgb colour = qRgb(188, 255, 255);
  EXPECT_EQ(Coloured(picture, 20, colour, 40, 80), 40) << "the first line is solid";
  for (const int y : {30, 40}) {
    const int dots = Coloured(picture, y, colour, 40, 80);
    EXPECT_GT(dots, 5) << y;
    EXPECT_LT(dots, 35) << "dotted at row " << y;
  }
  EXPECT_EQ(Coloured(picture, 50, colour, 0, 100), 0) << "three lines, no fourth";
  int label = 0;  // anti-aliased text: any light pixel counts
  // The label is searched for left of x 40, within 8 rows either side of the first line.
  for (int y = 12; y < 28; ++y) {
    for (int x = 0; x < 40; ++x) label += qGreen(picture.pixel(x, y)) > 100;
  }
  EXPECT_GT(label, 5) << "\"Seq1\" at the left of the first line";
  // The label format adds 1 to the number, so block number 0 is shown as "Seq1".
  EXPECT_EQ(QString::asprintf(kPlanningBlockLabel, block.number + 1), QStringLiteral("Seq1"));
}

// The image is built through BuildImage with one line item at row 30. The green line must light at
// least 35 pixels within columns 30 to 69 of the 104-pixel cell.
TEST_F(PlanningDraw, ACellShowsThePlanningLinesOfItsImage) {
  ImageDataSet d;
  d.Grey(100, 100, 8, 8, 7).Pixels8(std::vector<uint8_t>(100 * 100, 0));
  d.Text(0x0501, 0x0001, vr::LO, "TRELMANDOR");
  // d.Get() exposes the data set so the raw sequence can be added alongside the Text helpers.
  AddSequence(d.Get(), 0x0003, {WithRow(5, 30.0f)}, false);
  std::string reason;
  auto image = BuildImage("p.dcm", d.Get(), 255, {}, reason);
  ASSERT_TRUE(image) << reason;
  ASSERT_EQ(image->Display().planning.size(), 1u);
  QImage picture(104, 104, QImage::Format_RGB32);
  picture.fill(Qt::black);
  {
    QPainter painter(&picture);
    image->Zoom() = 100;
    ASSERT_TRUE(PaintCell(*image, painter, {0, 0, 104, 104}));
  }
  int green = 0;
  for (int y = 0; y < 104; ++y) green += Coloured(picture, y, qRgb(0, 255, 0), 30, 70);
  EXPECT_GE(green, 35) << "the green line crosses the cell";
}

}  // namespace
}  // namespace tolmar
