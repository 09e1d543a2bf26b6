// `tolmar render` with the display-cell options, compared pixel by pixel with
// pictures worked out by hand from the cell painting rules: placement of the
// image in the cell (2-pixel inset, pan centre at the middle, destination =
// cell centre + (source edge - pan centre) x zoom), the transform codes, the
// bilinear enlargement, the overlay layout, the scale bar, scout lines and a
// stored line object. The fixture is an 8-bit image whose window 255/128 shows
// every stored value from 1 to 254 as that very grey (the window table entry
// ((i - 128) x 256) / 255 + 128, truncated, is i there).
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ToolRunner.h"
#include "dicom/DicomCodec.h"

namespace tolmar {
namespace {

using test::RunTolmar;
using test::ScratchFolder;

std::string Quote(const std::string& path) { return "'" + path + "'"; }

void AddText(DicomDataSet& ds, uint16_t group, uint16_t element, uint16_t vrCode,
             const std::string& text) {
  ds.AddElement(DicomElement::FromText(group, element, vrCode, text));
}

void AddUShort(DicomDataSet& ds, uint16_t element, int value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  ds.AddElement(DicomElement::FromBytes(0x0028, element, vr::US, bytes));
}

// Everything a fixture file may carry besides its pixels.
struct FixtureImage {
  int columns = 12;
  int rows = 8;
  std::function<int(int x, int y)> value{};
  std::string uid = "1.2.826.0.1.3680043.9.7777.21.1";
  std::string patientName{};
  std::string institution{};
  std::string pixelSpacing{};  // (0028,0030)
  std::string position{};      // (0020,0032)
  std::string orientation{};   // (0020,0037)
  std::string frameOfReference = "1.2.826.0.1.3680043.9.7777.21.9";
  int series = 0;    // (0020,0011) when not 0
  int instance = 0;  // (0020,0013) when not 0
  int bits = 8;      // 16: 12 bits stored in 16
  std::string modality{};
  std::vector<uint8_t> annotations{};  // (0701,0520) records
};

// A grey secondary capture image, written by our own writer.
std::string WriteFixture(const std::string& path, const FixtureImage& image) {
  auto ds = std::make_unique<DicomDataSet>();
  AddText(*ds, 0x0008, 0x0016, vr::UI, "1.2.840.10008.5.1.4.1.1.7");
  AddText(*ds, 0x0008, 0x0018, vr::UI, image.uid);
  if (!image.institution.empty()) AddText(*ds, 0x0008, 0x0080, vr::LO, image.institution);
  if (!image.patientName.empty()) AddText(*ds, 0x0010, 0x0010, vr::PN, image.patientName);
  if (!image.modality.empty()) AddText(*ds, 0x0008, 0x0060, vr::CS, image.modality);
  if (image.series != 0) AddText(*ds, 0x0020, 0x0011, vr::IS, std::to_string(image.series));
  if (image.instance != 0) AddText(*ds, 0x0020, 0x0013, vr::IS, std::to_string(image.instance));
  if (!image.position.empty()) {
    AddText(*ds, 0x0020, 0x0032, vr::DS, image.position);
    AddText(*ds, 0x0020, 0x0037, vr::DS, image.orientation);
    AddText(*ds, 0x0020, 0x0052, vr::UI, image.frameOfReference);
  }
  AddUShort(*ds, 0x0002, 1);
  AddText(*ds, 0x0028, 0x0004, vr::CS, "MONOCHROME2");
  AddUShort(*ds, 0x0010, image.rows);
  AddUShort(*ds, 0x0011, image.columns);
  if (!image.pixelSpacing.empty()) AddText(*ds, 0x0028, 0x0030, vr::DS, image.pixelSpacing);
  const bool wide = image.bits == 16;
  AddUShort(*ds, 0x0100, wide ? 16 : 8);
  AddUShort(*ds, 0x0101, wide ? 12 : 8);
  AddUShort(*ds, 0x0102, wide ? 11 : 7);
  AddUShort(*ds, 0x0103, 0);
  std::vector<uint8_t> pixels;
  for (int y = 0; y < image.rows; ++y) {
    for (int x = 0; x < image.columns; ++x) {
      pixels.push_back(static_cast<uint8_t>(image.value(x, y)));
      if (wide) pixels.push_back(static_cast<uint8_t>(image.value(x, y) >> 8));
    }
  }
  ds->AddElement(DicomElement::FromBytes(0x7FE0, 0x0010, wide ? vr::OW : vr::OB, pixels));
  if (!image.annotations.empty())
    ds->AddElement(DicomElement::FromBytes(0x0701, 0x0520, vr::OB, image.annotations));
  DicomError error;
  EXPECT_TRUE(WriteDicomFile(path, FileLayout::PartTenExplicit, std::move(ds), &error))
      << error.ToString();
  return path;
}

// The 12 x 8 picture: every pixel its own grey.
int Small(int x, int y) { return 16 + 2 * (12 * y + x); }

class RenderPicture : public testing::Test {
 protected:
  void SetUp() override {
    m_small = WriteFixture(m_folder.File("small.dcm"), {.value = Small});
  }

  // Runs `tolmar render IN OUT.png ARGUMENTS --window 255,128` and reads the
  // picture. It runs in the scratch folder, away from the program folder, as a
  // user's would.
  QImage Render(const std::string& input, const std::string& arguments) {
    const std::string out = m_folder.File("out-" + std::to_string(++m_runs) + ".png");
    const auto r = test::RunCommand("cd " + Quote(m_folder.Path()) + " && " + Quote(TOLMAR_EXE) +
                                    " render " + Quote(input) + " " + Quote(out) +
                                    " --window 255,128 " + arguments);
    EXPECT_EQ(r.exitCode, 0) << arguments << ": " << r.err;
    QImage picture(QString::fromStdString(out));
    EXPECT_FALSE(picture.isNull()) << arguments;
    return picture.convertToFormat(QImage::Format_RGB32);
  }

  ScratchFolder m_folder;
  std::string m_small;
  int m_runs = 0;
};

int Grey(QRgb pixel) { return qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel) ? qRed(pixel) : -1; }

// Compares the inside of the cell (the 2-pixel inset, where the border lies,
// left out) with `expected`: a grey from 0 to 255 per pixel (0 is the black
// background). Reports the first few differences.
void ExpectInside(const QImage& picture, const std::function<int(int x, int y)>& expected,
                  const std::string& name) {
  int differences = 0;
  for (int y = 2; y < picture.height() - 2; ++y) {
    for (int x = 2; x < picture.width() - 2; ++x) {
      const int want = expected(x, y);
      const int got = Grey(picture.pixel(x, y));
      if (got == want) continue;
      if (++differences <= 8) {
        ADD_FAILURE() << name << ": cell pixel (" << x << ", " << y << ") is " << got
                      << " (-1: not grey), expected " << want;
      }
    }
  }
  EXPECT_EQ(differences, 0) << name;
}

// The image placed at (left, top) in the cell, `width` x `height` pixels,
// each taking `value` of its own position; black around it.
std::function<int(int, int)> Placed(int left, int top, int width, int height,
                                    std::function<int(int, int)> value) {
  return [=](int x, int y) {
    if (x < left || y < top || x >= left + width || y >= top + height) return 0;
    return value(x - left, y - top);
  };
}

// The 12 x 8 image enlarged to 24 x 16 by the bilinear rule: u = x x 12 / 24,
// v = y x 8 / 16; beyond the image's right and bottom edges the neighbours are 0.
int Enlarged(int x, int y) {
  const auto p = [](int i, int j) { return i < 12 && j < 8 ? Small(i, j) : 0; };
  const double u = x * 12.0 / 24.0;
  const double v = y * 8.0 / 16.0;
  const int i = static_cast<int>(std::floor(u));
  const int j = static_cast<int>(std::floor(v));
  const double fx = u - i;
  const double fy = v - j;
  return static_cast<int>(std::floor(fy * (fx * p(i + 1, j + 1) + (1 - fx) * p(i, j + 1)) +
                                     (1 - fy) * (fx * p(i + 1, j) + (1 - fx) * p(i, j))));
}

struct PictureCase {
  const char* name;
  std::string options;
  std::function<int(int, int)> expected;
};

// In a 32 x 24 cell the inset is 28 x 20 around the centre (16, 12). At zoom
// 100 the 12 x 8 image (pan centre (6, 4)) lands at (16 - 6, 12 - 4) = (10, 8);
// rotated it is 8 x 12 and, its pan centre staying (6, 4), also starts at
// (10, 8); at zoom 200 it covers (16 - 12, 12 - 8) = (4, 4) to (28, 20).
TEST_F(RenderPicture, CellZoomAndTransformsPlaceTheImageAsWorkedOut) {
  const PictureCase cases[] = {
      {"Zoom100", "--cell 32x24 --zoom 100", Placed(10, 8, 12, 8, Small)},
      // 1 mirrors left-right, 2 top-bottom.
      {"MirrorLeftRight", "--cell 32x24 --zoom 100 --transform 1",
       Placed(10, 8, 12, 8, [](int x, int y) { return Small(11 - x, y); })},
      {"MirrorTopBottom", "--cell 32x24 --zoom 100 --transform 2",
       Placed(10, 8, 12, 8, [](int x, int y) { return Small(x, 7 - y); })},
      // 3: new row j is old column 11 - j read from the top.
      {"RotateLeft", "--cell 32x24 --zoom 100 --transform 3",
       Placed(10, 8, 8, 12, [](int x, int y) { return Small(11 - y, x); })},
      // 4: new row j is old column j read from the bottom.
      {"RotateRight", "--cell 32x24 --zoom 100 --transform 4",
       Placed(10, 8, 8, 12, [](int x, int y) { return Small(y, 7 - x); })},
      // Rotated left, then mirrored over its 8 columns.
      {"RotateLeftThenMirror", "--cell 32x24 --zoom 100 --transform 3,1",
       Placed(10, 8, 8, 12, [](int x, int y) { return Small(11 - y, 7 - x); })},
      // Rotating left and then right leaves the image as it was.
      {"RotateBack", "--cell 32x24 --zoom 100 --transform 3,4", Placed(10, 8, 12, 8, Small)},
      {"Zoom200Interpolated", "--cell 32x24 --zoom 200", Placed(4, 4, 24, 16, Enlarged)},
  };
  for (const auto& c : cases) {
    const QImage picture = Render(m_small, c.options);
    ASSERT_EQ(picture.size(), QSize(32, 24)) << c.name;
    ExpectInside(picture, c.expected, c.name);
  }
}

// Pixels inside `box` (cell coordinates) that are not black.
int Lit(const QImage& picture, const QRect& box) {
  int lit = 0;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) {
      if ((picture.pixel(x, y) & 0xFFFFFF) != 0) ++lit;
    }
  }
  return lit;
}

// A 200 x 200 cell (inset 196, more than the 150 of "MaxDispSize") shows the
// overlay layout of the image: the patient name on the first line at the top
// left, the institution at the top right, the modality on the second line at
// the bottom right and the window text "W:255 L:128" centred at the bottom;
// nothing where the layout has no text for this image. A 16-bit image, as the
// window text is a 16-bit image's. The image itself (12 x 8 at zoom 100) sits
// at (94, 96) to (106, 104).
TEST_F(RenderPicture, OverlaysAppearInTheirBoxesOnly) {
  const std::string file = WriteFixture(m_folder.File("named.dcm"), {.value = Small,
                                                                     .patientName = "AB",
                                                                     .institution = "CD",
                                                                     .bits = 16,
                                                                     .modality = "MR"});
  const QImage picture = Render(file, "--cell 200x200 --zoom 100 --overlays");
  ASSERT_EQ(picture.size(), QSize(200, 200));
  struct Box {
    const char* name;
    QRect box;
    bool text;
  };
  const Box boxes[] = {
      {"patient name, top left", QRect(QPoint(2, 2), QPoint(60, 30)), true},
      {"institution, top right", QRect(QPoint(140, 2), QPoint(197, 30)), true},
      {"modality, bottom right second line", QRect(QPoint(150, 160), QPoint(197, 181)), true},
      {"window text, bottom centre", QRect(QPoint(50, 165), QPoint(145, 197)), true},
      {"top centre", QRect(QPoint(75, 2), QPoint(125, 40)), false},
      {"bottom right first line", QRect(QPoint(150, 185), QPoint(197, 197)), false},
      {"bottom left", QRect(QPoint(2, 140), QPoint(40, 197)), false},
      {"middle left", QRect(QPoint(2, 60), QPoint(80, 140)), false},
      // No pixel spacing: no scale bar at the right.
      {"middle right", QRect(QPoint(120, 40), QPoint(197, 150)), false},
  };
  for (const auto& b : boxes) {
    if (b.text) {
      EXPECT_GT(Lit(picture, b.box), 0) << b.name;
    } else {
      EXPECT_EQ(Lit(picture, b.box), 0) << b.name;
    }
  }
  // The image is painted as without overlays. In the piece cut out from
  // (90, 92), it starts at (4, 4).
  ExpectInside(picture.copy(90, 92, 20, 16), Placed(4, 4, 12, 8, Small), "image under overlays");
}

// A cell whose inset is not larger than "MaxDispSize" (150 x 150: inset 146)
// shows no overlay at all, even with --overlays.
TEST_F(RenderPicture, SmallCellsShowNoOverlays) {
  const std::string file = WriteFixture(
      m_folder.File("named.dcm"), {.value = Small, .patientName = "AB", .institution = "CD"});
  const QImage picture = Render(file, "--cell 150x150 --zoom 100 --overlays");
  ASSERT_EQ(picture.size(), QSize(150, 150));
  // Centre (75, 75): the image lands at (69, 71).
  ExpectInside(picture, Placed(69, 71, 12, 8, Small), "no overlays");
}

// With pixel spacing 1 mm both ways, zoom 100 and a 200-pixel-high cell, half
// the height is 100 mm: the bar is 100 pixels long, vertical at x = 200 - 200 / 20
// = 190, centred on the cell's middle (rows 50 to 150), white over black, with
// ticks every 100 / (100 / 5) = 5 pixels to its left. (On the tick rows the bar's
// own pixel is drawn twice in XOR mode, so only the rows between are checked.)
TEST_F(RenderPicture, ScaleBarHasTheWorkedOutLengthAndPlace) {
  const std::string file =
      WriteFixture(m_folder.File("spaced.dcm"), {.value = Small, .pixelSpacing = "1\\1"});
  const QImage picture = Render(file, "--cell 200x200 --zoom 100 --overlays");
  ASSERT_EQ(picture.size(), QSize(200, 200));
  for (int y = 51; y < 150; ++y) {
    if ((y - 50) % 5 == 0) continue;
    EXPECT_EQ(picture.pixel(190, y) & 0xFFFFFF, 0xFFFFFFu) << "the bar at row " << y;
  }
  EXPECT_EQ(Lit(picture, QRect(QPoint(190, 20), QPoint(190, 48))), 0) << "above the bar";
  EXPECT_EQ(Lit(picture, QRect(QPoint(191, 40), QPoint(197, 149))), 0) << "right of the bar";
  EXPECT_EQ(Lit(picture, QRect(QPoint(180, 51), QPoint(189, 54))), 0) << "between two ticks";
  EXPECT_GT(Lit(picture, QRect(QPoint(180, 55), QPoint(189, 55))), 0) << "the second tick";
}

// A sagittal scout (rows along y, columns along -z, 16 x 16 pixels of 1 mm at
// the origin) and an axial image 16 x 8 mm at z = -5 from y = 2 to y = 10: the
// axial plane cuts the scout's row v = -z = 5 between u = y = 2 and 10, so the
// line runs from scout pixel (2, 5) to (10, 5). In a 40 x 40 cell the scout
// lands at (20 - 8, 20 - 8) = (12, 12): the line is drawn green on row 17 from
// x = 14 to 22, its label "7" ending at its first point.
TEST_F(RenderPicture, ScoutLineRunsWhereTheOtherPlaneCutsTheScout) {
  const auto scoutValue = [](int x, int y) { return 20 + 10 * y + x; };
  const std::string scout = WriteFixture(m_folder.File("scout.dcm"),
                                         {.columns = 16,
                                          .rows = 16,
                                          .value = scoutValue,
                                          .uid = "1.2.826.0.1.3680043.9.7777.21.2",
                                          .pixelSpacing = "1\\1",
                                          .position = "0\\0\\0",
                                          .orientation = "0\\1\\0\\0\\0\\-1",
                                          .series = 1,
                                          .instance = 1});
  const std::string axial = WriteFixture(m_folder.File("axial.dcm"),
                                         {.columns = 16,
                                          .rows = 8,
                                          .value = Small,
                                          .uid = "1.2.826.0.1.3680043.9.7777.21.3",
                                          .pixelSpacing = "1\\1",
                                          .position = "-8\\2\\-5",
                                          .orientation = "1\\0\\0\\0\\1\\0",
                                          .series = 2,
                                          .instance = 7});
  const QImage picture = Render(scout, "--cell 40x40 --zoom 100 --scout-lines " + Quote(axial));
  ASSERT_EQ(picture.size(), QSize(40, 40));
  for (int x = 16; x <= 21; ++x) {
    EXPECT_EQ(picture.pixel(x, 17) & 0xFFFFFF, 0x00FF00u) << "line at x " << x;
    EXPECT_EQ(Grey(picture.pixel(x, 16)), scoutValue(x - 12, 4)) << "above the line at x " << x;
    EXPECT_EQ(Grey(picture.pixel(x, 18)), scoutValue(x - 12, 6)) << "below the line at x " << x;
  }
  for (int x = 24; x < 28; ++x) {
    EXPECT_EQ(Grey(picture.pixel(x, 17)), scoutValue(x - 12, 5)) << "past the line's end at x " << x;
  }
  // Without the other image the scout is plain.
  ExpectInside(Render(scout, "--cell 40x40 --zoom 100"), Placed(12, 12, 16, 16, scoutValue),
               "scout without lines");
}

void PutInt(std::vector<uint8_t>& bytes, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

// A stored line object (record: type 2, then top, left, bottom, right) from
// image point (8, 40) to (40, 40) on a 64 x 48 image is drawn in the normal
// pen's green along row 40; the rows above it keep the image.
TEST_F(RenderPicture, StoredLineIsDrawnOnItsPixels) {
  std::vector<uint8_t> record;
  for (const int32_t v : {2, 40, 8, 40, 40}) PutInt(record, v);
  const auto value = [](int x, int y) { return 30 + 3 * y + x; };
  const std::string file = WriteFixture(
      m_folder.File("line.dcm"),
      {.columns = 64, .rows = 48, .value = value, .annotations = record});
  struct Variant {
    const char* name;
    std::string options;
    int left, top;  // where image pixel (0, 0) lands
    QSize size;
  };
  // The bare bitmap is the image itself; in a 72 x 56 cell at zoom 100 the
  // image (pan centre (32, 24)) lands at (36 - 32, 28 - 24) = (4, 4).
  const Variant variants[] = {{"bitmap", "--annotations", 0, 0, QSize(64, 48)},
                              {"cell", "--annotations --cell 72x56 --zoom 100", 4, 4, QSize(72, 56)}};
  for (const auto& v : variants) {
    const QImage picture = Render(file, v.options);
    ASSERT_EQ(picture.size(), v.size) << v.name;
    for (int x = 10; x <= 38; ++x) {
      EXPECT_EQ(picture.pixel(v.left + x, v.top + 40) & 0xFFFFFF, 0x00FF00u)
          << v.name << ": line at image x " << x;
    }
    int changed = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 64; ++x) changed += Grey(picture.pixel(v.left + x, v.top + y)) != value(x, y);
    }
    EXPECT_EQ(changed, 0) << v.name << ": rows above the line";
  }
}

}  // namespace
}  // namespace tolmar
