// Files we write: data sets read from pydicom's test files, from the demo study and built
// here (nested sequences, private elements, odd lengths, big endian, fragments) are written
// in every layout. Our own reader must get every element back, and DCMTK must read the
// files with the same elements and values as it reads the originals: each output is
// compared, through dcmdump, with DCMTK's own conversion of the original to the same
// encoding (dcmconv), so that both sides are read by DCMTK with the same rules.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include "ConformanceHelpers.h"
#include "dicom/DicomCodec.h"

namespace tolmar {
namespace {

using namespace tolmar::test;
namespace fs = std::filesystem;

bool IsNativeSyntax(const std::string& uid) {
  return uid.empty() || uid == kImplicitLittleUid || uid == kExplicitLittleUid ||
         uid == kExplicitBigUid;
}

// The suite's own JPEG syntaxes, which no other software knows.
bool IsPrivateSyntax(const std::string& uid) { return uid.rfind("1.2.840.780701.", 0) == 0; }

// A canonical line with an odd value padded as the writer pads it: one 0 byte more.
std::string PadOdd(const std::string& line) {
  const size_t at = line.find_first_not_of('>');
  if (at == std::string::npos || (line[at] != 'E' && line[at] != 'F')) return line;
  std::istringstream in(line.substr(at));
  std::string kind, tag, length, hex;
  in >> kind;
  if (kind == "E") in >> tag;
  in >> length >> hex;
  const unsigned long n = std::stoul(length);
  if (n % 2 == 0) return line;
  return line.substr(0, at) + kind + (tag.empty() ? "" : " " + tag) + " " + std::to_string(n + 1) +
         " " + hex + "00";
}

// Everything outside the meta header, which every write makes anew.
std::vector<std::string> BodyLines(const DicomDataSet& ds) {
  std::vector<std::string> lines;
  for (const std::string& line : CanonicalLines(ds)) {
    if (line.rfind("E 0002,", 0) == 0 || line.rfind("Q 0002,", 0) == 0) continue;
    lines.push_back(PadOdd(line));
  }
  return lines;
}

// dcmdump's view of a file, reduced to what must survive a change of encoding: nesting,
// tag, value as DCMTK shows it and value length. Left out: the VR (an element read from
// implicit VR is written as UN in explicit VR; +uc lets DCMTK show it by its dictionary VR
// again), group lengths, the meta header, delimiters and the kind of length of sequences
// and items (our writer always uses undefined lengths), and the element counts of items.
std::vector<std::string> NormalizedDcmdump(const std::string& text) {
  std::vector<std::string> lines;
  for (const std::string& raw : SplitLines(text)) {
    const size_t start = raw.find_first_not_of(' ');
    if (start == std::string::npos || raw[start] != '(' || raw.size() < start + 15) continue;
    const std::string depth(start / 2, '>');
    const std::string tag = raw.substr(start, 11);
    const std::string group = tag.substr(1, 4), element = tag.substr(6, 4);
    if (element == "0000" || group == "0002" || tag == "(fffe,e00d)" || tag == "(fffe,e0dd)") {
      continue;
    }
    // An item is compared by its elements: its own line carries an element count that
    // includes the group lengths our writer adds, and DICOMDIR record names.
    if (tag == "(fffe,e000)" && raw.compare(start + 12, 2, "na") == 0) {
      lines.push_back(depth + tag + " item");
      continue;
    }
    const std::string body = raw.substr(start + 15);  // after "(gggg,eeee) VR "
    const size_t hash = body.rfind(" #");
    std::string value = Trim(body.substr(0, hash));
    std::string length;
    if (hash != std::string::npos) {
      const std::string comment = Trim(body.substr(hash + 2));
      length = comment.substr(0, comment.find(','));
    }
    if (value.rfind("(Sequence with", 0) == 0) {
      value = "(Sequence with " + value.substr(value.find("#="));
      length.clear();
    }
    if (value.rfind("(PixelSequence", 0) == 0) length.clear();
    lines.push_back(depth + tag + " " + value + " #" + length);
  }
  return lines;
}

std::vector<std::string> DcmtkView(const std::string& path, std::string& failure) {
  const CommandResult r = RunCommand("dcmdump +L -Un +uc " + ShellQuote(path) + " 2>&1");
  if (r.status != 0) failure = "dcmdump failed on " + path + ":\n" + Shorten(r.out, 3000);
  for (const std::string& line : SplitLines(r.out)) {
    if (line.rfind("E:", 0) == 0) failure += "dcmdump: " + line + "\n";
  }
  return NormalizedDcmdump(r.out);
}

// One way of writing a data set.
struct Variant {
  std::string name;
  FileLayout layout;
  bool keepSyntax;        // keep the data set's (0002,0010), else the layout's default
  std::string dcmconvTo;  // DCMTK's conversion of the original to compare with ("" = as is)
};

// Native syntaxes are re-encoded freely; compressed ones keep their syntax.
std::vector<Variant> VariantsFor(const std::string& syntax) {
  if (IsNativeSyntax(syntax)) {
    return {{"raw", FileLayout::RawDataSet, false, "+ti -F -e"},
            {"implicit", FileLayout::PartTenImplicit, false, "+ti -e"},
            {"explicit", FileLayout::PartTenExplicit, false, "+te -e"},
            {"same-syntax", FileLayout::PartTenExplicit, true, ""}};
  }
  return {{"implicit", FileLayout::PartTenImplicit, true, ""},
          {"explicit", FileLayout::PartTenExplicit, true, ""}};
}

std::unique_ptr<DicomDataSet> Prepare(const DicomDataSet& original, const Variant& v) {
  auto copy = original.Clone();
  if (v.layout == FileLayout::RawDataSet) {
    std::vector<uint16_t> meta;
    for (const DicomElement* e : copy->SortedElements()) {
      if (e->group == 0x0002) meta.push_back(e->element);
    }
    for (uint16_t e : meta) copy->RemoveElement(0x0002, e);
  } else if (!v.keepSyntax) {
    copy->RemoveElement(0x0002, 0x0010);
  }
  return copy;
}

std::string ExpectedSyntax(const DicomDataSet& original, const Variant& v) {
  const std::string syntax = original.GetText(0x0002, 0x0010);
  if (v.keepSyntax && !syntax.empty()) return syntax;
  return v.layout == FileLayout::PartTenExplicit ? kExplicitLittleUid : kImplicitLittleUid;
}

// Writes `original` in one variant and checks it with our reader and with DCMTK, whose
// reference is `originalPath` (converted by dcmconv as the variant says).
void CheckVariant(const DicomDataSet& original, const std::string& originalPath, const Variant& v,
                  const ScratchDir& dir) {
  SCOPED_TRACE("layout " + v.name);
  const std::string out = dir / (v.name + ".dcm");
  DicomError error;
  ASSERT_TRUE(WriteDicomFile(out, v.layout, Prepare(original, v), &error)) << error.ToString();

  auto back = ReadDicomFile(out, ReadMode::FullRead, &error);
  ASSERT_NE(back, nullptr) << error.ToString();
  EXPECT_EQ(FirstDifference(BodyLines(original), BodyLines(*back), "original", "written and read"),
            "");
  if (v.layout == FileLayout::RawDataSet) {
    EXPECT_EQ(back->FindElement(0x0002, 0x0010), nullptr);
  } else {
    EXPECT_EQ(back->GetText(0x0002, 0x0010), ExpectedSyntax(original, v));
    EXPECT_EQ(back->GetText(0x0002, 0x0012), kImplementationClassUid);
    EXPECT_EQ(back->GetText(0x0002, 0x0013), kImplementationVersionName);
    EXPECT_EQ(back->GetText(0x0002, 0x0003), original.GetText(0x0008, 0x0018));
  }

  // What we read back is written again to the very same bytes.
  std::vector<uint8_t> again;
  ASSERT_TRUE(EncodeDicomFile(v.layout, *back, again, &error)) << error.ToString();
  EXPECT_TRUE(again == ReadWholeFile(out)) << "a second write of what was read differs";

  if (IsPrivateSyntax(original.GetText(0x0002, 0x0010))) return;  // DCMTK cannot know it
  std::string reference = originalPath;
  if (!v.dcmconvTo.empty()) {
    reference = dir / (v.name + "-dcmtk.dcm");
    const CommandResult conv =
        RunCommand("dcmconv " + v.dcmconvTo + " " + ShellQuote(originalPath) + " " +
                   ShellQuote(reference) + " 2>&1");
    ASSERT_EQ(conv.status, 0) << "dcmconv " << v.dcmconvTo << ": " << conv.out;
  }
  std::string failure;
  const auto expected = DcmtkView(reference, failure);
  ASSERT_EQ(failure, "");
  const auto actual = DcmtkView(out, failure);
  ASSERT_EQ(failure, "");
  EXPECT_FALSE(actual.empty());
  EXPECT_EQ(FirstDifference(expected, actual, "DCMTK on the original", "DCMTK on ours"), "");
}

void CheckAllVariants(const std::string& path) {
  DicomError error;
  auto original = ReadDicomFile(path, ReadMode::FullRead, &error);
  ASSERT_NE(original, nullptr) << path << ": " << error.ToString();
  ScratchDir dir("roundtrip");
  ASSERT_FALSE(dir.Path().empty());
  for (const Variant& v : VariantsFor(original->GetText(0x0002, 0x0010))) {
    CheckVariant(*original, path, v, dir);
  }
}

// ---- pydicom's files ----

// The pydicom files that our reader reads (RealFilesTest checks the rest).
std::vector<std::string> ReadablePydicomFiles() {
  std::vector<std::string> files;
  for (const std::string& f : PydicomFiles()) {
    if (Expectations().count(f)) continue;
    // Header only keeps the listing quick; a file that then fails whole fails its case.
    if (ReadDicomFile(PydicomTestFilesDir() + "/" + f, ReadMode::HeaderOnly)) files.push_back(f);
  }
  return files;
}

class PydicomRoundTripTest : public testing::TestWithParam<std::string> {};

TEST_P(PydicomRoundTripTest, EveryLayoutKeepsEveryElementForUsAndForDcmtk) {
  ASSERT_TRUE(HaveProgram("dcmdump") && HaveProgram("dcmconv")) << "DCMTK's tools are missing";
  CheckAllVariants(PydicomTestFilesDir() + "/" + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Pydicom, PydicomRoundTripTest, testing::ValuesIn(ReadablePydicomFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return NameFromPath(info.param);
                         });

// ---- the demo study, written by our own writer ----

TEST(DemoStudyRoundTrip, EveryFileKeepsEveryElementInEveryLayout) {
  ASSERT_TRUE(HaveProgram("dcmdump") && HaveProgram("dcmconv")) << "DCMTK's tools are missing";
  const std::string tolmar = std::string(TOLMAR_PROGRAM_DIR) + "/tolmar";
  ASSERT_TRUE(fs::exists(tolmar)) << tolmar << " is not built";
  ScratchDir demo("demo");
  const CommandResult made = RunCommand(ShellQuote(tolmar) + " make-demo " +
                                        ShellQuote(demo / "study") + " --slices 2 2>&1");
  ASSERT_EQ(made.status, 0) << made.out;
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(demo / "study")) {
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 3u);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    CheckAllVariants(file);
  }
}

// ---- data sets built here ----

void AddText(DicomDataSet& ds, uint16_t g, uint16_t e, uint16_t vrCode, const std::string& text) {
  ds.AddElement(DicomElement::FromText(g, e, vrCode, text));
}

// A value of exactly the given bytes, odd lengths included (no pad byte).
void AddOdd(DicomDataSet& ds, uint16_t g, uint16_t e, uint16_t vrCode, const std::string& bytes) {
  auto buffer = std::make_unique<uint8_t[]>(bytes.size());
  std::memcpy(buffer.get(), bytes.data(), bytes.size());
  ds.AddElement(
      DicomElement::Adopt(g, e, vrCode, std::move(buffer), static_cast<uint32_t>(bytes.size())));
}

template <typename T>
void AddNumbers(DicomDataSet& ds, uint16_t g, uint16_t e, uint16_t vrCode,
                std::initializer_list<T> values) {
  std::string bytes(values.size() * sizeof(T), '\0');
  size_t at = 0;
  for (T v : values) {
    std::memcpy(bytes.data() + at, &v, sizeof(T));  // host order is little endian
    at += sizeof(T);
  }
  AddOdd(ds, g, e, vrCode, bytes);
}

void AddSequence(DicomDataSet& ds, uint16_t g, uint16_t e,
                 std::vector<std::unique_ptr<DicomDataSet>> items) {
  ds.AddElement(DicomElement::Empty(g, e, vr::SQ));
  for (auto& item : items) ds.AddItem(std::move(item));
}

std::unique_ptr<DicomDataSet> ReferencedImage(const std::string& uid) {
  auto item = std::make_unique<DicomDataSet>();
  AddText(*item, 0x0008, 0x1150, vr::UI, "1.2.840.10008.5.1.4.1.1.2");
  AddOdd(*item, 0x0008, 0x1155, vr::UI, uid);
  return item;
}

// Nested sequences (three levels, an empty item, an empty sequence), private elements
// (creator, text, bytes, numbers, a private sequence), odd lengths, every binary VR and a
// value that outgrows a 16-bit length.
std::unique_ptr<DicomDataSet> BuildRichDataSet() {
  auto ds = std::make_unique<DicomDataSet>();
  AddText(*ds, 0x0008, 0x0005, vr::CS, "ISO_IR 192");
  AddText(*ds, 0x0008, 0x0016, vr::UI, "1.2.840.10008.5.1.4.1.1.7");
  AddOdd(*ds, 0x0008, 0x0018, vr::UI, "1.2.840.1978.7.1.77.1");
  AddText(*ds, 0x0008, 0x0060, vr::CS, "OT");
  AddOdd(*ds, 0x0010, 0x0010, vr::PN, "WANG^FANG=王芳");
  AddOdd(*ds, 0x0010, 0x0020, vr::LO, "ID00042");
  AddText(*ds, 0x0018, 0x0050, vr::DS, "2.5 ");
  AddNumbers<double>(*ds, 0x0018, 0x9087, vr::FD, {1000.5});
  AddNumbers<int32_t>(*ds, 0x0018, 0x6020, vr::SL, {-3});
  AddText(*ds, 0x0020, 0x0032, vr::DS, "-125\\-125.5\\0 ");
  AddNumbers<uint16_t>(*ds, 0x0028, 0x0002, vr::US, {1});
  AddText(*ds, 0x0028, 0x0004, vr::CS, "MONOCHROME2 ");
  AddNumbers<uint16_t>(*ds, 0x0028, 0x0009, vr::AT, {0x0018, 0x1063});
  AddNumbers<uint16_t>(*ds, 0x0028, 0x0010, vr::US, {4});
  AddNumbers<uint16_t>(*ds, 0x0028, 0x0011, vr::US, {4});
  AddNumbers<uint16_t>(*ds, 0x0028, 0x0100, vr::US, {16});
  AddNumbers<uint16_t>(*ds, 0x0028, 0x0101, vr::US, {12});
  AddNumbers<uint16_t>(*ds, 0x0028, 0x0103, vr::US, {0});
  AddNumbers<uint32_t>(*ds, 0x0028, 0x9001, vr::UL, {7, 65536});
  // Private block: creator, odd text, odd bytes, numbers, a long text and a sequence.
  AddText(*ds, 0x0009, 0x0010, vr::LO, "TOLMAR TEST");
  AddOdd(*ds, 0x0009, 0x1001, vr::LO, "private val");
  AddOdd(*ds, 0x0009, 0x1002, vr::OB, std::string("\x01\x02\x03", 3));
  AddNumbers<uint16_t>(*ds, 0x0009, 0x1003, vr::US, {1, 2, 0xFFFF});
  AddOdd(*ds, 0x0009, 0x1004, vr::LT, std::string(70001, 'x'));
  AddNumbers<float>(*ds, 0x0009, 0x1005, vr::FL, {0.25f, -1.5f, 3.0f});
  {
    std::vector<std::unique_ptr<DicomDataSet>> items;
    auto first = std::make_unique<DicomDataSet>();
    AddText(*first, 0x0009, 0x0010, vr::LO, "TOLMAR TEST");
    AddOdd(*first, 0x0009, 0x1001, vr::LO, "inner");
    items.push_back(std::move(first));
    items.push_back(std::make_unique<DicomDataSet>());  // an empty item
    AddSequence(*ds, 0x0009, 0x1010, std::move(items));
  }
  // Three levels: referenced series -> referenced images -> (empty) purpose code.
  {
    std::vector<std::unique_ptr<DicomDataSet>> series;
    for (int s = 1; s <= 2; ++s) {
      auto item = std::make_unique<DicomDataSet>();
      AddOdd(*item, 0x0020, 0x000E, vr::UI, "1.2.840.1978.7.1.77." + std::to_string(s * 11));
      std::vector<std::unique_ptr<DicomDataSet>> images;
      for (int i = 1; i <= s; ++i) {
        auto image = ReferencedImage("1.2.840.1978.7.1.77." + std::to_string(s * 100 + i));
        AddSequence(*image, 0x0040, 0xA170, {});  // an empty sequence
        images.push_back(std::move(image));
      }
      AddSequence(*item, 0x0008, 0x1199, std::move(images));
      series.push_back(std::move(item));
    }
    AddSequence(*ds, 0x0008, 0x1115, std::move(series));
  }
  std::string pixels;
  for (int i = 0; i < 16; ++i) {
    const auto v = static_cast<uint16_t>(i * 250);
    pixels.push_back(static_cast<char>(v & 0xFF));
    pixels.push_back(static_cast<char>(v >> 8));
  }
  AddOdd(*ds, 0x7FE0, 0x0010, vr::OW, pixels);
  return ds;
}

std::unique_ptr<DicomDataSet> BuildBigEndianDataSet() {
  auto ds = BuildRichDataSet();
  AddText(*ds, 0x0002, 0x0010, vr::UI, kExplicitBigUid);
  return ds;
}

// JPEG baseline syntax: the pixel data stays encapsulated (empty offset table, one odd
// fragment, one even).
std::unique_ptr<DicomDataSet> BuildEncapsulatedDataSet() {
  auto ds = BuildRichDataSet();
  ds->RemoveElement(0x7FE0, 0x0010);
  AddText(*ds, 0x0002, 0x0010, vr::UI, "1.2.840.10008.1.2.4.50");
  ds->AddElement(DicomElement::Empty(0x7FE0, 0x0010, vr::OB));
  for (const std::string& bytes : {std::string(), std::string("\xFF\xD8\xFF\xD9\x00", 5),
                                   std::string("\xFF\xD8\x01\xFF\xD9\x00", 6)}) {
    auto item = std::make_unique<DicomDataSet>();
    if (bytes.empty()) {
      item->AddElement(DicomElement::Empty(0xFFFE, 0xE000, 0));
    } else {
      AddOdd(*item, 0xFFFE, 0xE000, 0, bytes);
    }
    ds->AddItem(std::move(item));
  }
  return ds;
}

struct BuiltCase {
  std::string name;
  std::unique_ptr<DicomDataSet> (*build)();
};
void PrintTo(const BuiltCase& c, std::ostream* os) { *os << c.name; }

class BuiltRoundTripTest : public testing::TestWithParam<BuiltCase> {};

// DCMTK's reference is our own explicit VR little endian file of the data set, whose
// values are first checked one by one; every other layout must read the same in DCMTK
// as DCMTK's conversion of that reference.
TEST_P(BuiltRoundTripTest, EveryLayoutKeepsEveryElementForUsAndForDcmtk) {
  ASSERT_TRUE(HaveProgram("dcmdump") && HaveProgram("dcmconv")) << "DCMTK's tools are missing";
  auto original = GetParam().build();
  ScratchDir dir("built");
  const std::string syntax = original->GetText(0x0002, 0x0010);
  const std::string reference = dir / "reference.dcm";
  {
    auto copy = original->Clone();
    if (IsNativeSyntax(syntax)) copy->RemoveElement(0x0002, 0x0010);
    DicomError error;
    ASSERT_TRUE(WriteDicomFile(reference, FileLayout::PartTenExplicit, std::move(copy), &error))
        << error.ToString();
  }
  std::string failure;
  const auto view = DcmtkView(reference, failure);
  ASSERT_EQ(failure, "");
  const std::string joined = [&] {
    std::string all;
    for (const auto& line : view) all += line + "\n";
    return all;
  }();
  // The writer pads an odd value with a 0 byte, which DCMTK shows as it is.
  const std::string paddedText = std::string("(0009,1001) [private val") + '\0' + "] #12";
  for (const std::string& line : std::vector<std::string>{
           "(0008,0018) [1.2.840.1978.7.1.77.1] #22",
           "(0010,0010) [WANG^FANG=王芳] #16",
           "(0018,9087) 1000.5 #8",
           "(0018,6020) -3 #4",
           "(0009,1005) 0.25\\-1.5\\3 #12",
           "(0028,0009) (0018,1063) #4",
           "(0028,9001) 7\\65536 #8",
           paddedText,
           "(0009,1002) 01\\02\\03\\00 #4",
           "(0009,1003) 1\\2\\65535 #6",
           "(0009,1010) (Sequence with #=2) #",
           ">(fffe,e000) item",
           ">>(0008,1155) [1.2.840.1978.7.1.77.201] #24",
           ">>>(0040,a170) (Sequence with #=0) #",
       }) {
    EXPECT_NE(joined.find(line), std::string::npos) << "DCMTK does not show: " << line << "\n"
                                                    << joined.substr(0, 6000);
  }
  if (IsNativeSyntax(syntax)) {
    EXPECT_NE(joined.find("(7fe0,0010) 0000\\00fa\\01f4\\02ee"), std::string::npos) << joined;
  } else {
    EXPECT_NE(joined.find("(7fe0,0010) (PixelSequence #=3)"), std::string::npos) << joined;
    EXPECT_NE(joined.find("(fffe,e000) ff\\d8\\ff\\d9\\00\\00 #6"), std::string::npos) << joined;
  }
  for (const Variant& v : VariantsFor(syntax)) {
    Variant fromReference = v;
    if (!IsNativeSyntax(syntax) || v.keepSyntax) fromReference.dcmconvTo.clear();
    CheckVariant(*original, reference, fromReference, dir);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Built, BuiltRoundTripTest,
    testing::Values(BuiltCase{"NestedPrivateOddLengths", BuildRichDataSet},
                    BuiltCase{"BigEndianSyntax", BuildBigEndianDataSet},
                    BuiltCase{"EncapsulatedFragments", BuildEncapsulatedDataSet}),
    [](const testing::TestParamInfo<BuiltCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tolmar
