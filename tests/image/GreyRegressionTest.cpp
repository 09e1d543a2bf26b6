// The suite's own images must render pixel for pixel as they always have while
// the grey pipeline learns data above 12 bits, signed data and the slope of the
// window width. Every checksum in this file was taken from the renderer as it
// stood BEFORE those changes (main at e78fa48, the 12-bit masking pipeline):
// the demo study written by `tolmar make-demo`, and reference images built here
// (12-bit CT with intercept -1024, CT remapping, MR, 8-bit, MONOCHROME1,
// modality lookup table, "Full16Bit"), each shown with its default window, set
// windows (odd and even widths, stored-unit centres), adjusted windows, a window
// from a region, inversion, a scaled and a clipped render, and carried through
// a state record into a freshly built image. Each view's digest takes the
// packed bitmap (header, palette, pixels), the window in stored and modality
// units and the window part of the state record.
//
// One deliberate exception: the "FromRegion" digests of the 16-bit reference
// images were taken again when a window from a region stopped counting the
// zero padding at the end of each row (these images are 37 columns wide,
// so the whole-image region took in padding that pulled the minimum to 0).
// WindowFields.WindowFromRegionLeavesOutThePaddingColumns checks the new
// window against a hand computation; every other view is still as before.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ImageTestData.h"
#include "MissingOracle.h"
#include "dicom/DicomCodec.h"
#include "dicom/ByteWriter.h"
#include "image/GreyImage16.h"
#include "image/ImageFactory.h"

namespace tolmar {
namespace {

namespace fs = std::filesystem;
using test::ImageDataSet;

// A running FNV-1a over everything a view shows.
class Digest {
 public:
  // Folds each byte in by xor first and multiply second, which is the FNV-1a order, so the same
  // bytes in another order give another digest. An empty range leaves the hash as it was.
  void Add(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      m_hash ^= data[i];
      // The multiplication overflows on purpose; uint64_t arithmetic wraps modulo 2^64, which the
      // language defines for unsigned types, so the digest is the same on every platform.
      m_hash *= 1099511628211ull;
    }
  }
  // Hashes the vector's bytes in order, with nothing added for its size.
  void Add(const std::vector<uint8_t>& bytes) { Add(bytes.data(), bytes.size()); }
  // Adds only the characters, with no length or terminator, so adding "ab" then "c" gives the same
  // digest as adding "abc". Callers rely on each piece having a fixed layout to keep views apart.
  void Add(const std::string& text) { Add(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }
  // Reads the running value without resetting it, so more bytes can still be added afterwards.
  uint64_t Value() const { return m_hash; }

 private:
  // A digest that never receives a byte keeps this start value. In hex it is 0x14650fb0739d0383,
  // the FromRegion value of every entry below whose image is not a GreyImage16, because that view
  // adds nothing for them.
  uint64_t m_hash = 1469598103934665603ull;
};

// Puts the window into the digest twice: as the integer stored-unit width and centre, and as the
// modality-unit pair from GetWindow at six decimals. A change in either unit, even at the sixth
// decimal, changes every digest that includes it.
std::string WindowText(const GreyImage& grey) {
  double width = 0, centre = 0;
  grey.GetWindow(width, centre);
  // snprintf never writes past these 128 bytes. Longer output is cut at the end of the buffer.
  char text[128];
  std::snprintf(text, sizeof text, "stored %d/%d modality %.6f/%.6f", grey.Width(), grey.Centre(), width, centre);
  return text;
}

// Renders one frame into a new bitmap of the requested size. The defaults of -1 go to CreateBitmap
// as they are. A rect limits RenderToDib to that part of the image. The packed bitmap is hashed,
// then the window text for grey images.
void AddRender(Digest& digest, DicomImage& image, int width = -1, int height = -1,
               const ImageRect* rect = nullptr) {
  // ASSERT_* in a void function returns only from AddRender. The calling view then goes on with
  // fewer bytes in its digest, so the comparison fails as well as the assertion.
  auto bitmap = image.CreateBitmap(width, height);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_TRUE(image.RenderToDib(*bitmap, rect));
  digest.Add(bitmap->ToPackedDib());
  // dynamic_cast gives null for images that are not GreyImage, and those images add only their
  // bitmap.
  if (const auto* grey = dynamic_cast<const GreyImage*>(&image)) digest.Add(WindowText(*grey));
}

// The views every grey image is shown in; each starts from a freshly built image.
struct View {
  // Key of this view in the digest map. It must match the names used in the tables below.
  const char* name;
  // Receives a freshly built image and adds every render it makes, in order, to the one digest.
  void (*show)(GreyImage& grey, Digest& digest);
};

// Each view runs on its own freshly made image, so the views cannot affect each other. The order
// of calls inside a view is part of its digest.
const View kViews[] = {
    {"Default", [](GreyImage& g, Digest& d) { AddRender(d, g); }},
    {"OddWidths",
     [](GreyImage& g, Digest& d) {
       // Seven odd widths, each set and then rendered. They run from 1, the narrowest, to 99999,
       // wider than any 16-bit range, and include a negative centre (-599) and a fractional one
       // (12.5).
       for (const auto& [w, c] : {std::pair{401.0, 41.0}, {1501.0, -599.0}, {3.0, 1.0}, {81.0, 1000.0},
                                  {255.0, 600.0}, {1.0, 0.0}, {99999.0, 12.5}}) {
         g.SetWindow(w, c);
         AddRender(d, g);
       }
     }},
    {"EvenWidths",
     [](GreyImage& g, Digest& d) {
       // Even widths, where c - w/2 and c + w/2 are not centred on one value; 2 is the smallest
       // such width.
       for (const auto& [w, c] : {std::pair{400.0, 40.0}, {2.0, 700.0}, {1200.0, 600.0}, {256.0, 128.0}}) {
         g.SetWindow(w, c);
         AddRender(d, g);
       }
     }},
    {"StoredCentres",
     [](GreyImage& g, Digest& d) {
       // A negative width sets the window in stored units, as SetWindow(-301, 500) giving width
       // 301 and centre 500 shows in GreyRangeTest. Centre 99999 lies above any 16-bit word and -5
       // lies below zero.
       for (const auto& [w, c] : {std::pair{-77.0, 1100.0}, {-400.0, 1064.0}, {-1.0, 99999.0}, {-3000.0, -5.0}}) {
         g.SetWindow(w, c);
         AddRender(d, g);
       }
     }},
    {"Adjusted",
     [](GreyImage& g, Digest& d) {
       // The adjustments are relative to the default window, so the first render depends on that
       // default.
       g.AdjustCentre(13);
       g.AdjustWidth(-51);
       AddRender(d, g);
       // Asks for a width far below zero, so the render shows how AdjustWidth limits a width that
       // would go negative.
       g.AdjustWidth(-100000);
       g.AdjustCentre(-7);
       AddRender(d, g);
       // The third render, after the reset, is folded into the same digest as the two adjusted
       // renders.
       g.ResetWindow();
       AddRender(d, g);
     }},
    {"FromRegion",
     [](GreyImage& g, Digest& d) {
       // Only 16-bit images take part in this view. For others the lambda returns at once and the
       // digest stays at its start value.
       auto* g16 = dynamic_cast<GreyImage16*>(&g);
       if (!g16) return;
       // For the 37 x 23 references padded to 40 columns, the integer divisions give the region
       // {10, 7, 30, 15}, and the second call covers {0, 0, 40, 23}, padding included.
       const int w = g.PaddedColumns(), h = g.Rows();
       g16->WindowFromRegion({w / 4, h / 3, w * 3 / 4, h * 2 / 3});
       AddRender(d, g);
       g16->WindowFromRegion({0, 0, w, h});
       AddRender(d, g);
     }},
    {"Inverted",
     [](GreyImage& g, Digest& d) {
       // Inversion is toggled before the window is set, so the one render shows a set window on an
       // inverted image.
       g.ToggleInvert();
       g.SetWindow(501, 301);
       AddRender(d, g);
     }},
    {"ScaledAndClipped",
     [](GreyImage& g, Digest& d) {
       // With 40 padded columns and 23 rows, the rect is {8, 3, 37, 12}. The three renders are the
       // whole image scaled to 97 x 61, the rect scaled to 53 x 29, and the rect at the default
       // size.
       g.SetWindow(351, 55);
       AddRender(d, g, 97, 61);
       const ImageRect rect{g.PaddedColumns() / 5, g.Rows() / 7, g.PaddedColumns() - 3, g.Rows() / 2 + 1};
       AddRender(d, g, 53, 29, &rect);
       AddRender(d, g, -1, -1, &rect);
     }},
};

using ImageMaker = std::function<std::unique_ptr<DicomImage>()>;

// The state record of a set window, read into a fresh image of the same file:
// the window part of the record and the render of the image it was read into.
void AddStateRecordRoundTrip(const ImageMaker& make, Digest& digest) {
  // Builds the source with the same maker as the target, so the target differs from a fresh image
  // only by what the record restores.
  auto source = make();
  auto* grey = dynamic_cast<GreyImage*>(source.get());
  ASSERT_NE(grey, nullptr);
  // The centre is adjusted after the window is set, so the record must hold the adjusted state,
  // not only the last SetWindow.
  grey->SetWindow(433, 77);
  grey->AdjustCentre(5);
  ByteWriter writer;
  source->WriteStateRecord(writer);
  const auto record = writer.Take();
  // Guards record.end() - 8 below. Only those last eight bytes go into the digest, so the rest of
  // the record can change without changing it.
  ASSERT_GE(record.size(), 8u);
  digest.Add(std::vector<uint8_t>(record.end() - 8, record.end()));
  auto target = make();
  // ReadStateRecord must report using the whole record. A shorter count fails here and nothing is
  // rendered.
  ASSERT_EQ(target->ReadStateRecord(record), record.size());
  AddRender(digest, *target);
}

// Digests of every view (and the state record) of one image.
std::map<std::string, uint64_t> ViewDigests(const ImageMaker& make) {
  // std::map keeps the names sorted, so Describe prints them in the same order as the tables
  // below.
  std::map<std::string, uint64_t> digests;
  for (const View& view : kViews) {
    // A null image from the maker also fails the dynamic_cast below, so a file that cannot be
    // built shows up as "not a grey image".
    auto image = make();
    auto* grey = dynamic_cast<GreyImage*>(image.get());
    if (!grey) {
      ADD_FAILURE() << "not a grey image";
      // Returns the map as it stands, which lacks the later views, so it can never equal an
      // expected entry.
      return digests;
    }
    Digest digest;
    view.show(*grey, digest);
    digests[view.name] = digest.Value();
  }
  // The state record gets its own digest and key. It is added after the views, but the sorted map
  // places it between ScaledAndClipped and StoredCentres.
  Digest state;
  AddStateRecordRoundTrip(make, state);
  digests["StateRecord"] = state.Value();
  return digests;
}

// Prints the digests in the same layout as the expected tables, so a failing report can replace an
// entry as it is.
std::string Describe(const std::map<std::string, uint64_t>& digests) {
  std::string text;
  for (const auto& [name, value] : digests) {
    char line[96];
    // %016 keeps leading zeros, so values such as 0x05a64fb0db10ad57ull print with all sixteen hex
    // digits.
    std::snprintf(line, sizeof line, "  {\"%s\", 0x%016" PRIx64 "ull},\n", name.c_str(), value);
    text += line;
  }
  return text;
}

// --- the demo study ---------------------------------------------------------

class DemoStudyRegression : public testing::Test {
 protected:
  // Runs once for the whole suite. If the tolmar program is not there, s_folder stays empty and
  // s_made stays false, and teardown removes nothing.
  static void SetUpTestSuite() {
    const std::string tolmar = std::string(TOLMAR_PROGRAM_DIR) + "/tolmar";
    if (!fs::exists(tolmar)) return;
    // The process id in the folder name keeps two test runs at once from writing into the same
    // demo folder.
    s_folder = fs::temp_directory_path() / ("tolmar-grey-regression-" + std::to_string(::getpid()));
    const std::string command = "'" + tolmar + "' make-demo '" + (s_folder / "demo").string() +
                                "' --slices 4 > /dev/null 2>&1";
    // std::system returns 0 only when the shell ran the command and it exited with status 0. Any
    // other result leaves s_made false and the test does not compare.
    s_made = std::system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    // Removes the whole temporary folder, demo included. The empty check keeps it from running
    // when setup returned early.
    if (!s_folder.empty()) fs::remove_all(s_folder);
  }

  // "FILE" or "FILE#N" for frame N (from 1) of a multi-frame file.
  static ImageMaker Maker(const std::string& name) {
    // Captures the name by value, so each call of the returned maker reads the file from disk
    // again and gives each view an untouched image.
    return [name]() -> std::unique_ptr<DicomImage> {
      const auto hash = name.find('#');
      // "US/CINE.dcm#13" gives frame 13, which becomes index 12 below. A name without '#' gives
      // frame 1.
      const int frame = hash == std::string::npos ? 1 : std::atoi(name.c_str() + hash + 1);
      // substr(0, npos) keeps the whole name when there is no '#'.
      const std::string path = (s_folder / "demo" / name.substr(0, hash)).string();
      DicomError error;
      auto dataSet = ReadDicomImage(path, ReadMode::FullRead, &error);
      if (!dataSet) {
        ADD_FAILURE() << path << ": " << error.ToString();
        return nullptr;
      }
      // The category passed to BuildImage comes from the file's SOP class, looked up in the
      // categories found in the program folder.
      const auto categories = SopClassCategories::FromProgramFolder(std::string(TOLMAR_PROGRAM_DIR) + "/");
      std::string reason;
      auto image = BuildImage(path, *dataSet, categories.CategoryOf(dataSet->GetText(0x0008, 0x0016)), {}, reason);
      if (!image) ADD_FAILURE() << path << ": " << reason;
      // The frame is chosen after the build, so each numbered entry renders only that frame. A
      // frame past the end fails here.
      if (image && !image->SetCurrentFrame(frame - 1)) ADD_FAILURE() << path << ": no frame " << frame;
      return image;
    };
  }

  // Inline static members, so the folder and flag need no definition outside the class.
  static inline fs::path s_folder;
  static inline bool s_made = false;
};

// One demo file, or one frame of it, with the expected digest of each view name.
struct DemoFile {
  const char* file;
  std::map<std::string, uint64_t> digests;
};

// Grey images of the demo: every CT slice, the localizer, MR slices, the clip,
// the compressed variants and the annotated slice.
const DemoFile kDemoGrey[] = {
    {"CT/IM0001.dcm",
     {
       {"Adjusted", 0xb77a9711e94998aeull},
       {"Default", 0xfd5aedd6d5623c30ull},
       {"EvenWidths", 0x4410502ee8d1bcd1ull},
       {"FromRegion", 0x2a66f1cffabe61f5ull},
       {"Inverted", 0xd1ad8105327f6a3eull},
       {"OddWidths", 0x5ad87d8ced1293d6ull},
       {"ScaledAndClipped", 0xf53f4069be493518ull},
       {"StateRecord", 0xff368d6164f9f0bfull},
       {"StoredCentres", 0xf7f12e5a5ed5d81dull},
     }},
    {"CT/IM0002.dcm",
     {
       {"Adjusted", 0x4024ea23c1b6fb6bull},
       {"Default", 0xd3ca93de62be29c7ull},
       {"EvenWidths", 0x7ad8846dcbb53fceull},
       {"FromRegion", 0x92d94dc05293e24full},
       {"Inverted", 0xe44469561522102full},
       {"OddWidths", 0x6123c3b98deba743ull},
       {"ScaledAndClipped", 0x789af1e7a9f45189ull},
       {"StateRecord", 0xd3b26b1df60878f3ull},
       {"StoredCentres", 0xfccab2393d0d7194ull},
     }},
    {"CT/IM0003.dcm",
     {
       {"Adjusted", 0xe45fdee6ec4a8897ull},
       {"Default", 0xf0fdff0c0a30d4d7ull},
       {"EvenWidths", 0x4d6050a05f97a349ull},
       {"FromRegion", 0xb4b86d61b25e2acfull},
       {"Inverted", 0xaed27a10a336a1caull},
       {"OddWidths", 0x128a77816105398eull},
       {"ScaledAndClipped", 0x0aa0d2ca59437ae2ull},
       {"StateRecord", 0xe6096a478dc92039ull},
       {"StoredCentres", 0xcc1d9524fb7ed7deull},
     }},
    {"CT/IM0004.dcm",
     {
       {"Adjusted", 0xe74603d169fe0283ull},
       {"Default", 0xb453937848becb1eull},
       {"EvenWidths", 0x84b4b8af5f4be5b2ull},
       {"FromRegion", 0x42d5c25e70a425efull},
       {"Inverted", 0xb82a2e300af8b4eeull},
       {"OddWidths", 0x866dad25acabe0afull},
       {"ScaledAndClipped", 0xf517c5b88aa3d977ull},
       {"StateRecord", 0xc767ddfc3f6d14d8ull},
       {"StoredCentres", 0xa606a363f5e22911ull},
     }},
    {"LOCALIZER/IM0001.dcm",
     {
       {"Adjusted", 0xdbc93785ecc4fe2dull},
       {"Default", 0xf13d113c7b2e0145ull},
       {"EvenWidths", 0x6b07a7f4d15af2d8ull},
       {"FromRegion", 0xe5eee4b80a9094bdull},
       {"Inverted", 0x5fdaa1b3732f42caull},
       {"OddWidths", 0xa00558d09f54ca81ull},
       {"ScaledAndClipped", 0xf4a6bf7a274655bdull},
       {"StateRecord", 0x15ca428d2332d9d7ull},
       {"StoredCentres", 0x8feb8721f94063f6ull},
     }},
    {"MR/IM0001.dcm",
     {
       {"Adjusted", 0x57ed24d4b3b7cffeull},
       {"Default", 0x5850849416965556ull},
       {"EvenWidths", 0x25bb17c80bbb00d4ull},
       {"FromRegion", 0x6b588534f8d7eedcull},
       {"Inverted", 0x090b9b2fc3629363ull},
       {"OddWidths", 0xb495fa9447f1369bull},
       {"ScaledAndClipped", 0x05a64fb0db10ad57ull},
       {"StateRecord", 0xbc94bb8ca81aa3f3ull},
       {"StoredCentres", 0xaac8e76fe117909full},
     }},
    {"MR/IM0002.dcm",
     {
       {"Adjusted", 0xf8aefd5cbee8d668ull},
       {"Default", 0xa8a02c0713dabfc1ull},
       {"EvenWidths", 0x4cc78eefdb58d3a4ull},
       {"FromRegion", 0x41a106faad1f04a6ull},
       {"Inverted", 0x50eb1b305277efeeull},
       {"OddWidths", 0x7fa6c42ffdd28667ull},
       {"ScaledAndClipped", 0x9e67a5d2dc5de306ull},
       {"StateRecord", 0x44873264bd4fdb60ull},
       {"StoredCentres", 0x5209346075da8668ull},
     }},
    {"MR/IM0003.dcm",
     {
       {"Adjusted", 0xd8bfca79f65038fdull},
       {"Default", 0x2f836910f4505700ull},
       {"EvenWidths", 0x90926c8bcae7d0e0ull},
       {"FromRegion", 0x3b21367b4dd42c8bull},
       {"Inverted", 0x77dc9195b411506full},
       {"OddWidths", 0x568fd93ffda784b2ull},
       {"ScaledAndClipped", 0x8fe9fc5f5ed0c64aull},
       {"StateRecord", 0x3454bd40722bf6c6ull},
       {"StoredCentres", 0x9c9c74e459d7425full},
     }},
    {"MR/IM0004.dcm",
     {
       {"Adjusted", 0x539f59ac6ed051ffull},
       {"Default", 0xcf29dfe07cf3ecdbull},
       {"EvenWidths", 0xe448cc418b14467aull},
       {"FromRegion", 0x1c302d0194eee2b6ull},
       {"Inverted", 0xc5e14541a17a86ffull},
       {"OddWidths", 0x4edd0110c7ec5c89ull},
       {"ScaledAndClipped", 0x3f2a907835c0ced3ull},
       {"StateRecord", 0xfdefb71d17f4e9aaull},
       {"StoredCentres", 0xf13169b37927873eull},
     }},
    {"MR/IM0005.dcm",
     {
       {"Adjusted", 0xcdb8e0238f02a646ull},
       {"Default", 0x8f93cd12816a8496ull},
       {"EvenWidths", 0xe6ef88c70d728879ull},
       {"FromRegion", 0x1139c292ae205be6ull},
       {"Inverted", 0x053d25bed61fefc9ull},
       {"OddWidths", 0x3207789b8b2b53afull},
       {"ScaledAndClipped", 0xd6dee757645e3078ull},
       {"StateRecord", 0xd27d0e87d5d53e0dull},
       {"StoredCentres", 0x7e27e14037f42609ull},
     }},
    {"MR/IM0006.dcm",
     {
       {"Adjusted", 0x5325cc7c3da334cfull},
       {"Default", 0x939e883ba6be4dcdull},
       {"EvenWidths", 0xbe5474f372a62439ull},
       {"FromRegion", 0x8afb9373121994a5ull},
       {"Inverted", 0xc87dca4c7eebdfafull},
       {"OddWidths", 0xa0107f8502a3c0fdull},
       {"ScaledAndClipped", 0x4a7aba781efd25fbull},
       {"StateRecord", 0xdf1c6682c35ee572ull},
       {"StoredCentres", 0xd8c7be837ca31e6cull},
     }},
    {"MR/IM0007.dcm",
     {
       {"Adjusted", 0x0dd0f85ec9cdf6aaull},
       {"Default", 0xf84f2a49bd382844ull},
       {"EvenWidths", 0xabaf31433e5df9e1ull},
       {"FromRegion", 0xe68aedb9f7c75289ull},
       {"Inverted", 0x294611d5e12ff2d9ull},
       {"OddWidths", 0x6cd399610e283be9ull},
       {"ScaledAndClipped", 0xf527dee5f0818d4eull},
       {"StateRecord", 0x711536113e509f26ull},
       {"StoredCentres", 0x961bc3b3ec1b5d39ull},
     }},
    {"MR/IM0008.dcm",
     {
       {"Adjusted", 0x5a88a0f0a0440d07ull},
       {"Default", 0xa9c5684b38a53190ull},
       {"EvenWidths", 0xcb2527a3a5daf3d6ull},
       {"FromRegion", 0x24a11ebb8d202745ull},
       {"Inverted", 0x2d9cedf0c70dad31ull},
       {"OddWidths", 0x8df2fcaa62014744ull},
       {"ScaledAndClipped", 0xf111622230e55e2full},
       {"StateRecord", 0x3594fce088486b11ull},
       {"StoredCentres", 0x56e90f8c813e099eull},
     }},
    {"MR/IM0009.dcm",
     {
       {"Adjusted", 0x1f25217d4ba2c86aull},
       {"Default", 0x13a96bdf826904f3ull},
       {"EvenWidths", 0xde1834cd2aa33f2bull},
       {"FromRegion", 0xd0ba7e8c9685ae29ull},
       {"Inverted", 0xe0796333ab0e9feaull},
       {"OddWidths", 0x5391d852f4e00661ull},
       {"ScaledAndClipped", 0xee600cc7d926f4edull},
       {"StateRecord", 0x883a2b87238248d6ull},
       {"StoredCentres", 0x72810897be53c6c0ull},
     }},
    {"MR/IM0010.dcm",
     {
       {"Adjusted", 0x9c13bc714490aa4cull},
       {"Default", 0x78de4f948eebcca6ull},
       {"EvenWidths", 0xd933c243304e9c2bull},
       {"FromRegion", 0x89d4eadf9fdcb8a4ull},
       {"Inverted", 0x803ae51d1532cc96ull},
       {"OddWidths", 0x6d4ef037f57e78d6ull},
       {"ScaledAndClipped", 0x187c027b559eee0eull},
       {"StateRecord", 0x5182483f5e67d23eull},
       {"StoredCentres", 0x986aa672863f9344ull},
     }},
    {"MR/IM0011.dcm",
     {
       {"Adjusted", 0xec6d32c634132d49ull},
       {"Default", 0x9a3c8a1f3b233d86ull},
       {"EvenWidths", 0x3cd7482b33052072ull},
       {"FromRegion", 0x751121196eea5750ull},
       {"Inverted", 0xe3a3123bd994d10bull},
       {"OddWidths", 0x86c5144d90053118ull},
       {"ScaledAndClipped", 0x49a25e2d658a4f30ull},
       {"StateRecord", 0x80a9214f61f75e5full},
       {"StoredCentres", 0x3c88060bbae612ccull},
     }},
    {"MR/IM0012.dcm",
     {
       {"Adjusted", 0x364d5705945ad867ull},
       {"Default", 0x6d8cf0acc1614161ull},
       {"EvenWidths", 0x71c1ed136570b644ull},
       {"FromRegion", 0x3e057a134ec38f42ull},
       {"Inverted", 0x6789949f46f8a559ull},
       {"OddWidths", 0xf8b0deb22a501ecfull},
       {"ScaledAndClipped", 0x6f888f4971e2d832ull},
       {"StateRecord", 0x6da7dd5a1cf81acfull},
       {"StoredCentres", 0xa4bb37a8c428b350ull},
     }},
    {"US/CINE.dcm",
     {
       {"Adjusted", 0xaf1db27cffd8aac5ull},
       {"Default", 0xe4c734423dcfa263ull},
       {"EvenWidths", 0x5d474567151f18fdull},
       {"FromRegion", 0x14650fb0739d0383ull},
       {"Inverted", 0x3f2ae20deb851aa2ull},
       {"OddWidths", 0xc2eff8f03c0767d9ull},
       {"ScaledAndClipped", 0x51225528f533bc5eull},
       {"StateRecord", 0x79475c7d34f3fa7dull},
       {"StoredCentres", 0x622fb63d4454676full},
     }},
    {"US/CINE.dcm#13",
     {
       {"Adjusted", 0x7ff4ebe23da984d8ull},
       {"Default", 0x4bd618d083453e15ull},
       {"EvenWidths", 0x3a1b8ab1d7392a73ull},
       {"FromRegion", 0x14650fb0739d0383ull},
       {"Inverted", 0x1eddf6fa7f349cadull},
       {"OddWidths", 0xb171d7d2bdb332e5ull},
       {"ScaledAndClipped", 0x5362eb2af49a473bull},
       {"StateRecord", 0x6e2d8cf76324d62cull},
       {"StoredCentres", 0xbc4c0e20128ab9b7ull},
     }},
    {"US/CINE.dcm#24",
     {
       {"Adjusted", 0x6c0d9baa01f812d8ull},
       {"Default", 0xd4668b9e823d58d1ull},
       {"EvenWidths", 0x06d9a027feda2c17ull},
       {"FromRegion", 0x14650fb0739d0383ull},
       {"Inverted", 0x6a2279bf9d3afc7dull},
       {"OddWidths", 0xab1ca1c95edad365ull},
       {"ScaledAndClipped", 0xb6a8aa93f7c6d07full},
       {"StateRecord", 0x3df22cb8b656c774ull},
       {"StoredCentres", 0x13c7d2be98d0821full},
     }},
    {"COMPRESSED/IM0001.dcm",
     {
       {"Adjusted", 0xb77a9711e94998aeull},
       {"Default", 0xfd5aedd6d5623c30ull},
       {"EvenWidths", 0x4410502ee8d1bcd1ull},
       {"FromRegion", 0x2a66f1cffabe61f5ull},
       {"Inverted", 0xd1ad8105327f6a3eull},
       {"OddWidths", 0x5ad87d8ced1293d6ull},
       {"ScaledAndClipped", 0xf53f4069be493518ull},
       {"StateRecord", 0xff368d6164f9f0bfull},
       {"StoredCentres", 0xf7f12e5a5ed5d81dull},
     }},
    {"COMPRESSED/IM0002.dcm",
     {
       {"Adjusted", 0x4024ea23c1b6fb6bull},
       {"Default", 0xd3ca93de62be29c7ull},
       {"EvenWidths", 0x7ad8846dcbb53fceull},
       {"FromRegion", 0x92d94dc05293e24full},
       {"Inverted", 0xe44469561522102full},
       {"OddWidths", 0x6123c3b98deba743ull},
       {"ScaledAndClipped", 0x789af1e7a9f45189ull},
       {"StateRecord", 0xd3b26b1df60878f3ull},
       {"StoredCentres", 0xfccab2393d0d7194ull},
     }},
    {"COMPRESSED/IM0003.dcm",
     {
       {"Adjusted", 0xe45fdee6ec4a8897ull},
       {"Default", 0xf0fdff0c0a30d4d7ull},
       {"EvenWidths", 0x4d6050a05f97a349ull},
       {"FromRegion", 0xb4b86d61b25e2acfull},
       {"Inverted", 0xaed27a10a336a1caull},
       {"OddWidths", 0x128a77816105398eull},
       {"ScaledAndClipped", 0x0aa0d2ca59437ae2ull},
       {"StateRecord", 0xe6096a478dc92039ull},
       {"StoredCentres", 0xcc1d9524fb7ed7deull},
     }},
    {"COMPRESSED/IM0004.dcm",
     {
       {"Adjusted", 0x69950f0b9858492dull},
       {"Default", 0xcd4131c973234f32ull},
       {"EvenWidths", 0x90c0e7720656165cull},
       {"FromRegion", 0x376dc471487923daull},
       {"Inverted", 0x71a043f39e1a6169ull},
       {"OddWidths", 0x4528505cb75079cdull},
       {"ScaledAndClipped", 0xa23bf169c2f27f8dull},
       {"StateRecord", 0x35646cc37049ca7eull},
       {"StoredCentres", 0xd1ce7e7a1c73dc5dull},
     }},
    {"COMPRESSED/IM0005.dcm",
     {
       {"Adjusted", 0xb77a9711e94998aeull},
       {"Default", 0xfd5aedd6d5623c30ull},
       {"EvenWidths", 0x4410502ee8d1bcd1ull},
       {"FromRegion", 0x2a66f1cffabe61f5ull},
       {"Inverted", 0xd1ad8105327f6a3eull},
       {"OddWidths", 0x5ad87d8ced1293d6ull},
       {"ScaledAndClipped", 0xf53f4069be493518ull},
       {"StateRecord", 0xff368d6164f9f0bfull},
       {"StoredCentres", 0xf7f12e5a5ed5d81dull},
     }},
    {"COMPRESSED/IM0005.dcm#3",
     {
       {"Adjusted", 0xe45fdee6ec4a8897ull},
       {"Default", 0xf0fdff0c0a30d4d7ull},
       {"EvenWidths", 0x4d6050a05f97a349ull},
       {"FromRegion", 0xb4b86d61b25e2acfull},
       {"Inverted", 0xaed27a10a336a1caull},
       {"OddWidths", 0x128a77816105398eull},
       {"ScaledAndClipped", 0x0aa0d2ca59437ae2ull},
       {"StateRecord", 0xe6096a478dc92039ull},
       {"StoredCentres", 0xcc1d9524fb7ed7deull},
     }},
    {"ANNOT/IM0001.dcm",
     {
       {"Adjusted", 0x4024ea23c1b6fb6bull},
       {"Default", 0xd3ca93de62be29c7ull},
       {"EvenWidths", 0x7ad8846dcbb53fceull},
       {"FromRegion", 0x92d94dc05293e24full},
       {"Inverted", 0xe44469561522102full},
       {"OddWidths", 0x6123c3b98deba743ull},
       {"ScaledAndClipped", 0x789af1e7a9f45189ull},
       {"StateRecord", 0xd3b26b1df60878f3ull},
       {"StoredCentres", 0xfccab2393d0d7194ull},
     }},
};

// Goes on past the first mismatch so that one run reports every changed entry, in table form.
TEST_F(DemoStudyRegression, EveryGreyImageRendersAsBeforeInEveryView) {
  if (!s_made) TOLMAR_ORACLE_MISSING() << "tolmar make-demo did not run (is tolmar built?)";
  std::string report;
  // COMPRESSED/IM0001.dcm and COMPRESSED/IM0005.dcm must give exactly the digests of
  // CT/IM0001.dcm, and frame 3 of IM0005 must give those of CT/IM0003.dcm, so the compressed and
  // plain files must render identically in every view.
  for (const DemoFile& entry : kDemoGrey) {
    SCOPED_TRACE(entry.file);
    const auto digests = ViewDigests(Maker(entry.file));
    // std::map equality compares names and values, so a missing or extra view counts as a mismatch
    // too.
    if (digests != entry.digests) report += std::string("{\"") + entry.file + "\", {\n" + Describe(digests) + "}},\n";
  }
  EXPECT_TRUE(report.empty()) << report;
}


// --- reference images built here -------------------------------------------

// 37 x 23 (rows padded to 40) with values spread over `range`, a few with bits
// above the stored ones or the 16-bit sign bit set.
std::vector<uint16_t> Spread(int range, bool withStrayBits) {
  // Values are stored row by row, 37 to a row. For x = 1 and y = 1 the formula gives 61 + 97 + 1 =
  // 159, kept as it is for ranges above 159.
  std::vector<uint16_t> values(37 * 23);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x)
      values[static_cast<size_t>(y) * 37 + x] = static_cast<uint16_t>((x * 61 + y * 97 + (x * y) % 13) % range);
  // Index 5 is row 0, column 5; 40 and 41 are row 1, columns 3 and 4; 300 is row 8, column 4.
  // 0x1400 sets bit 12, above 12 stored bits. 0xF123 sets the top four bits, 0x8000 only the sign
  // bit, and 0xFFFF every bit.
  if (withStrayBits) {
    values[5] = 0x1400;
    values[40] = 0xF123;
    values[41] = 0x8000;
    values[300] = 0xFFFF;
  }
  return values;
}

std::vector<uint8_t> Spread8() {
  std::vector<uint8_t> values(37 * 23);
  // 37 is odd, so i * 37 mod 256 runs through all 256 values every 256 pixels, and the 851 pixels
  // hold each value three or four times. For example, i = 7 gives 259 mod 256 = 3.
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint8_t>((i * 37) % 256);
  return values;
}

struct ReferenceCase {
  const char* name;
  // Writes the whole data set, header and pixels, into a fresh ImageDataSet on every call.
  void (*fill)(ImageDataSet& d);
  // Passed unchanged to BuildImage.
  int category;
  // The brace lists in the table fill ImageSettings in its declaration order.
  ImageSettings settings;
  std::map<std::string, uint64_t> digests;
};

// 23 rows of 37 columns with 16 bits allocated, unsigned, and the high bit one below the stored
// bits. The slope of 1 is written only with an intercept, so nullptr leaves both absent.
void CtFile(ImageDataSet& d, const char* intercept, int bitsStored = 12) {
  d.Grey(23, 37, 16, bitsStored, bitsStored - 1).Text(0x0008, 0x0060, vr::CS, "CT");
  d.UShort(0x0028, 0x0103, 0);
  if (intercept) d.Text(0x0028, 0x1052, vr::DS, intercept).Text(0x0028, 0x1053, vr::DS, "1");
}

const ReferenceCase kReferences[] = {
    {"Ct12BitIntercept1024",
     [](ImageDataSet& d) {
       CtFile(d, "-1024");
       // The backslash in the text is the DICOM separator between values, so each element carries
       // two windows.
       d.Text(0x0028, 0x1050, vr::DS, "40\\-600").Text(0x0028, 0x1051, vr::DS, "400\\1500");
       d.Pixels16(Spread(4096, true));
     },
     1, {},
     {
       {"Adjusted", 0x6741f236dbb82979ull},
       {"Default", 0x31fa6626689841d3ull},
       {"EvenWidths", 0xc8dac6d9617766ddull},
       {"FromRegion", 0xdd361b954016b063ull},
       {"Inverted", 0x84cf6774c9335b03ull},
       {"OddWidths", 0x948c5b0ea984248bull},
       {"ScaledAndClipped", 0xd48903e1db81aa15ull},
       {"StateRecord", 0x46db1dc7754b5a96ull},
       {"StoredCentres", 0x4c96f3884f206862ull},
     }},
    {"Ct12BitNoWindowCategory1", [](ImageDataSet& d) { CtFile(d, "-1024"); d.Pixels16(Spread(4096, false)); }, 1, {},
     {
       {"Adjusted", 0x3285af504ae28b69ull},
       {"Default", 0xbe2cfbaf05be624cull},
       {"EvenWidths", 0xe8bf064c03af8301ull},
       {"FromRegion", 0xb1bf62f8a80424f7ull},
       {"Inverted", 0x84cf6774c9335b03ull},
       {"OddWidths", 0x43ff4cdd423d23c0ull},
       {"ScaledAndClipped", 0xbfe091ef57c77181ull},
       {"StateRecord", 0xab01ed5c8f601751ull},
       {"StoredCentres", 0x9f78b0dbd9b34c56ull},
     }},
    {"CtInterceptZeroRemapped",
     [](ImageDataSet& d) {
       CtFile(d, "0");
       d.Text(0x0028, 0x1050, vr::DS, "35").Text(0x0028, 0x1051, vr::DS, "351");
       // Values stay below 3600, apart from the four stray words.
       d.Pixels16(Spread(3600, true));
     },
     1, {},
     {
       {"Adjusted", 0x6b7970f1e64a8aadull},
       {"Default", 0xd3975f1933deeacfull},
       {"EvenWidths", 0x293f65e3f09f8f6full},
       {"FromRegion", 0x3fb48ae8f92b1630ull},
       {"Inverted", 0xda35414625e60266ull},
       {"OddWidths", 0x911851a924f771d5ull},
       {"ScaledAndClipped", 0xef64961167f4bb36ull},
       {"StateRecord", 0x4d002142651ae10dull},
       {"StoredCentres", 0x09698b31ba847aafull},
     }},
    {"CtInterceptMinus500Remapped",
     [](ImageDataSet& d) { CtFile(d, "-500"); d.Pixels16(Spread(4096, false)); }, 2, {},
     {
       {"Adjusted", 0xcabc04c95f8e2cc5ull},
       {"Default", 0xe737c50d860c3d56ull},
       {"EvenWidths", 0x384e5c30d8c8a309ull},
       {"FromRegion", 0x4048cc58eac79fcdull},
       {"Inverted", 0xe561a778234bca09ull},
       {"OddWidths", 0x2622d074e1c1c2d2ull},
       {"ScaledAndClipped", 0x66b171eae2ee81f8ull},
       {"StateRecord", 0x45251e118351176bull},
       {"StoredCentres", 0x1c911537200ebad4ull},
     }},
    {"CtWithoutIntercept", [](ImageDataSet& d) { CtFile(d, nullptr); d.Pixels16(Spread(3000, false)); }, 255, {},
     {
       {"Adjusted", 0x0d2b758560f7e4dbull},
       {"Default", 0x1f5aad01ac824061ull},
       {"EvenWidths", 0xfb6e5f043f4f016full},
       {"FromRegion", 0x8a04398784d9baf5ull},
       {"Inverted", 0x731e04b19e6e314cull},
       {"OddWidths", 0xee92f5eeb7e609f3ull},
       {"ScaledAndClipped", 0xd9bd15a1eced468bull},
       {"StateRecord", 0x7f7ecb1feab3149cull},
       {"StoredCentres", 0x30dfa5f25f1b036eull},
     }},
    {"Mr12Bit",
     [](ImageDataSet& d) {
       // Pixel representation 0 is written explicitly, while the shifted MR below leaves it out.
       d.Grey(23, 37, 16, 12, 11).Text(0x0008, 0x0060, vr::CS, "MR").UShort(0x0028, 0x0103, 0);
       d.Text(0x0028, 0x1050, vr::DS, "600").Text(0x0028, 0x1051, vr::DS, "1200");
       d.Pixels16(Spread(1500, true));
     },
     2, {},
     {
       {"Adjusted", 0x7b041c2d24b76133ull},
       {"Default", 0x48bcad9a6a539f1bull},
       {"EvenWidths", 0x7d9dc9e47760b726ull},
       {"FromRegion", 0xb80e6151334a8f90ull},
       {"Inverted", 0xba2283eabe9d354bull},
       {"OddWidths", 0x76f4fb3e0c16de05ull},
       {"ScaledAndClipped", 0x8d07cba68ed180f5ull},
       {"StateRecord", 0x08ba9b1f966c915bull},
       {"StoredCentres", 0x4188ddf050221d56ull},
     }},
    {"Mr12BitHighBitShifted",
     [](ImageDataSet& d) {
       // The high bit is 15, so the 12 stored bits are the top twelve of each word.
       d.Grey(23, 37, 16, 12, 15).Text(0x0008, 0x0060, vr::CS, "MR");
       auto values = Spread(4096, false);
       // Shifting by four moves every value into those top bits. For example, 159 becomes 2544.
       for (auto& v : values) v = static_cast<uint16_t>(v << 4);
       d.Pixels16(values);
     },
     2, {},
     {
       {"Adjusted", 0xf0df26bbb13453b0ull},
       {"Default", 0x5f1706bb672d16e8ull},
       {"EvenWidths", 0x4b0c19471658f23aull},
       {"FromRegion", 0x98ace05548f469a0ull},
       {"Inverted", 0x7c8ca36bcd312a86ull},
       {"OddWidths", 0xe3c351b32bc3da0eull},
       {"ScaledAndClipped", 0x4de0f047e8dbabceull},
       {"StateRecord", 0x93d8d56864c1e5d3ull},
       {"StoredCentres", 0x5af7b705ec90e6b5ull},
     }},
    {"Monochrome1",
     [](ImageDataSet& d) {
       // MONOCHROME1 with the file's window of 2000 / 3001.
       d.Grey(23, 37, 16, 12, 11, "MONOCHROME1").Text(0x0008, 0x0060, vr::CS, "CR");
       d.Text(0x0028, 0x1050, vr::DS, "2000").Text(0x0028, 0x1051, vr::DS, "3001");
       d.Pixels16(Spread(4096, false));
     },
     21, {},
     {
       {"Adjusted", 0xbceed2e9e6d85326ull},
       {"Default", 0xb7ecd9d134176655ull},
       {"EvenWidths", 0xf0a2fcf66677b43aull},
       {"FromRegion", 0x5b2c5cd21f0eada0ull},
       {"Inverted", 0xe06f213ddcb5ee86ull},
       {"OddWidths", 0xd3052a917cfea80eull},
       {"ScaledAndClipped", 0xd0bc5173fe47cfceull},
       {"StateRecord", 0xfec4b777834841d3ull},
       {"StoredCentres", 0x1320c49925f092b5ull},
     }},
    {"Monochrome1PrivateFlag",
     [](ImageDataSet& d) {
       // This entry, Mr12BitHighBitShifted and ModalityLutIgnored expect the same digest in every
       // view, so all three must render identically.
       d.Grey(23, 37, 16, 12, 11, "MONOCHROME1").Text(0x0008, 0x0060, vr::CS, "CR").UShort(0x0501, 0x0010, 1);
       d.Pixels16(Spread(4096, false));
     },
     21, {},
     {
       {"Adjusted", 0xf0df26bbb13453b0ull},
       {"Default", 0x5f1706bb672d16e8ull},
       {"EvenWidths", 0x4b0c19471658f23aull},
       {"FromRegion", 0x98ace05548f469a0ull},
       {"Inverted", 0x7c8ca36bcd312a86ull},
       {"OddWidths", 0xe3c351b32bc3da0eull},
       {"ScaledAndClipped", 0x4de0f047e8dbabceull},
       {"StateRecord", 0x93d8d56864c1e5d3ull},
       {"StoredCentres", 0x5af7b705ec90e6b5ull},
     }},
    {"Grey8Bit",
     [](ImageDataSet& d) {
       // 8 bits allocated and stored. Its FromRegion digest is the digest start value, as for
       // every image that is not a GreyImage16.
       d.Grey(23, 37, 8, 8, 7).Text(0x0008, 0x0060, vr::CS, "US");
       d.Pixels8(Spread8());
     },
     20, {},
     {
       {"Adjusted", 0x03e5f792848712ebull},
       {"Default", 0x8768fa2c82a43c18ull},
       {"EvenWidths", 0xcfa16d9d140c3b6cull},
       {"FromRegion", 0x14650fb0739d0383ull},
       {"Inverted", 0xd47fda56cb2eb4b2ull},
       {"OddWidths", 0xcd74482060825d35ull},
       {"ScaledAndClipped", 0xdd57a156ab7b7d63ull},
       {"StateRecord", 0x1819775b68806d3cull},
       {"StoredCentres", 0x48e743ad7d2b4b19ull},
     }},
    {"Grey8BitMonochrome1Window",
     [](ImageDataSet& d) {
       // The same 8-bit pixels as Grey8Bit, now MONOCHROME1 with a file window of 100 / 77.
       d.Grey(23, 37, 8, 8, 7, "MONOCHROME1").Text(0x0008, 0x0060, vr::CS, "XA");
       d.Text(0x0028, 0x1050, vr::DS, "100").Text(0x0028, 0x1051, vr::DS, "77");
       d.Pixels8(Spread8());
     },
     22, {},
     {
       {"Adjusted", 0x52dcf8904f44521eull},
       {"Default", 0xb43cb36c5d615e8bull},
       {"EvenWidths", 0x837d7e2f227f016cull},
       {"FromRegion", 0x14650fb0739d0383ull},
       {"Inverted", 0x38625828dab378b2ull},
       {"OddWidths", 0x240d59405a66f135ull},
       {"ScaledAndClipped", 0x7fbd49994ba49763ull},
       {"StateRecord", 0xf4c1585cb8fd153cull},
       {"StoredCentres", 0xadf2f25a07d9cd19ull},
     }},
    {"ModalityLutLoaded",
     [](ImageDataSet& d) {
       d.Grey(23, 37, 16, 12, 11).Text(0x0008, 0x0060, vr::CS, "CR");
       std::vector<uint16_t> table(3000);
       // Entries fall from 4000 to 1001. With the descriptor read as count, first mapped value and
       // bits, pixel 1000 falls on entry 500, which holds 3500.
       for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint16_t>(4000 - i);
       d.Pixels16(Spread(4096, false)).ModalityLut({3000, 500, 12}, table);
     },
     21, {false, true},
     {
       {"Adjusted", 0xd82d4283ce1da0f5ull},
       {"Default", 0x4931b27771ee6913ull},
       {"EvenWidths", 0x34ae5956e5a6fe32ull},
       {"FromRegion", 0x4de528311f953d86ull},
       {"Inverted", 0xe72090302accfb3eull},
       {"OddWidths", 0xc22113044f2476abull},
       {"ScaledAndClipped", 0xacdcfcfc678cfa06ull},
       {"StateRecord", 0x2a0822d6da52e5daull},
       {"StoredCentres", 0xd29212d1719479acull},
     }},
    {"ModalityLutIgnored",
     [](ImageDataSet& d) {
       d.Grey(23, 37, 16, 12, 11).Text(0x0008, 0x0060, vr::CS, "CR");
       // Every table entry is 7, so a loaded table would flatten the image. The expected digests
       // equal those of the plain 12-bit pictures, which holds only while the table is not
       // applied.
       d.Pixels16(Spread(4096, false)).ModalityLut({3000, 500, 12}, std::vector<uint16_t>(3000, 7));
     },
     21, {},
     {
       {"Adjusted", 0xf0df26bbb13453b0ull},
       {"Default", 0x5f1706bb672d16e8ull},
       {"EvenWidths", 0x4b0c19471658f23aull},
       {"FromRegion", 0x98ace05548f469a0ull},
       {"Inverted", 0x7c8ca36bcd312a86ull},
       {"OddWidths", 0xe3c351b32bc3da0eull},
       {"ScaledAndClipped", 0x4de0f047e8dbabceull},
       {"StateRecord", 0x93d8d56864c1e5d3ull},
       {"StoredCentres", 0x5af7b705ec90e6b5ull},
     }},
    {"Full16BitSetting",
     [](ImageDataSet& d) {
       // 16 bits stored, intercept 0 and slope 1, built as category 1, the same as the CT
       // references above.
       CtFile(d, "0", 16);
       auto values = Spread(65536, true);
       // The cast wraps modulo 65536. Pixel 1 holds 61 * 16 + 1 = 977, and the stray 0xFFFF at
       // index 300 becomes (0xFFFF * 16 + 300) mod 65536 = 284.
       for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint16_t>(values[i] * 16 + i);
       d.Pixels16(values);
     },
     1, {true, false},
     {
       {"Adjusted", 0xe8f13b58b30eb940ull},
       {"Default", 0xf7aff1f2208924d7ull},
       {"EvenWidths", 0x2529824118ed496eull},
       {"FromRegion", 0xe3c87e543d75da0dull},
       {"Inverted", 0x709278f9f7a7e709ull},
       {"OddWidths", 0x8e022f5dda15b959ull},
       {"ScaledAndClipped", 0xfe4e1cde5781382eull},
       {"StateRecord", 0xfcdecd1c2efe94fcull},
       {"StoredCentres", 0x28ca903ad1730630ull},
     }},
    {"Full16BitDisplayFlag",
     [](ImageDataSet& d) {
       // Pixels built as in Full16BitSetting but without stray bits, with a file window of 30000 /
       // 20000.
       d.Grey(23, 37, 16, 16, 15).Text(0x0008, 0x0060, vr::CS, "MR").Text(0x0501, 0x0152, vr::IS, "2");
       d.Text(0x0028, 0x1050, vr::DS, "30000").Text(0x0028, 0x1051, vr::DS, "20000");
       auto values = Spread(65536, false);
       for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint16_t>(values[i] * 16 + i);
       d.Pixels16(values);
     },
     2, {},
     {
       {"Adjusted", 0x58c770801f395d99ull},
       {"Default", 0x120300e05819d74aull},
       {"EvenWidths", 0xdf844ae3ca678723ull},
       {"FromRegion", 0x21524280ba5c0e87ull},
       {"Inverted", 0xdec0ee48ff891799ull},
       {"OddWidths", 0x4444f9085be943a2ull},
       {"ScaledAndClipped", 0x749e1cb86785f297ull},
       {"StateRecord", 0x6ebd132471470739ull},
       {"StoredCentres", 0x1be44b1dda6ecdf9ull},
     }},
};

TEST(ReferenceImageRegression, RenderAsBeforeInEveryView) {
  std::string report;
  for (const ReferenceCase& entry : kReferences) {
    SCOPED_TRACE(entry.name);
    // Captures the entry by reference. That holds because kReferences is a static array that
    // outlives every call of the maker.
    const ImageMaker make = [&entry]() -> std::unique_ptr<DicomImage> {
      ImageDataSet d;
      entry.fill(d);
      std::string reason;
      // The entry's category and settings go straight to BuildImage, so two entries with the same
      // fill can differ only by these.
      auto image = BuildImage("reference.dcm", d.Get(), entry.category, entry.settings, reason);
      if (!image) ADD_FAILURE() << entry.name << ": " << reason;
      return image;
    };
    const auto digests = ViewDigests(make);
    // Mismatches are gathered as for the demo files, so every changed reference image is reported
    // in one run.
    if (digests != entry.digests) report += std::string("{\"") + entry.name + "\", {\n" + Describe(digests) + "}},\n";
  }
  EXPECT_TRUE(report.empty()) << report;
}

}  // namespace
}  // namespace tolmar
