// Files without a meta header, and files whose meta header lacks the transfer syntax: the
// encoding is guessed from the first element. One small data set (pydicom's MR_small) is
// written by DCMTK as raw implicit VR little endian, explicit VR little and big endian, and by
// pydicom with a meta header lacking (0002,0010) before an implicit and an explicit body
// (tests/dicom/no_meta_fixtures.py); what pydicom reads from each file is the expectation.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "../support/MissingOracle.h"
#include "ConformanceHelpers.h"
#include "dicom/DicomCodec.h"
#include "dicom/MultiFrameReader.h"

namespace tolmar {
namespace {

using namespace tolmar::test;

const char* const kFixtures[] = {"raw-implicit-little", "raw-explicit-little", "raw-explicit-big",
                                 "meta-without-syntax-implicit", "meta-without-syntax-explicit"};

// Writes the fixtures once per test program run into a folder of this process.
const ScratchDir* Fixtures(std::string& failure) {
  static ScratchDir dir("no-meta");
  static std::string made = [] {
    const std::string source = PydicomTestFilesDir() + "/MR_small.dcm";
    const std::string script = std::string(TOLMAR_TEST_DATA_DIR) + "/../no_meta_fixtures.py";
    const CommandResult r = RunCommand("/usr/bin/python3 " + ShellQuote(script) + " " +
                                       ShellQuote(source) + " " + ShellQuote(dir.Path()) + " 2>&1");
    return r.status == 0 ? std::string() : "fixtures not made: " + r.out;
  }();
  failure = made;
  return made.empty() ? &dir : nullptr;
}

bool HaveOracles() { return HaveProgram("dcmconv") && HaveProgram("/usr/bin/python3"); }

struct PydicomValues {
  std::map<std::string, std::string> values;  // "gggg,eeee" -> text
  size_t count = 0;
};

PydicomValues ReadValues(const std::string& path) {
  PydicomValues v;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("COUNT ", 0) == 0) {
      v.count = std::stoul(line.substr(6));
    } else if (line.size() > 10) {
      v.values[line.substr(0, 9)] = line.substr(10);
    }
  }
  return v;
}

class NoMetaHeader : public testing::TestWithParam<const char*> {};

TEST_P(NoMetaHeader, ReadsWhatPydicomReads) {
  if (!HaveOracles()) TOLMAR_ORACLE_MISSING() << "dcmconv or python3-pydicom is not installed";
  std::string failure;
  const ScratchDir* dir = Fixtures(failure);
  ASSERT_NE(dir, nullptr) << failure;
  const std::string path = *dir / (std::string(GetParam()) + ".dcm");
  const PydicomValues expected = ReadValues(*dir / (std::string(GetParam()) + ".values"));
  const std::vector<uint8_t> pixels = ReadWholeFile(*dir / (std::string(GetParam()) + ".pixels"));
  ASSERT_EQ(expected.values.size(), 8u) << "oracle output incomplete";
  ASSERT_FALSE(pixels.empty());

  DicomError error;
  auto ds = ReadDicomFile(path, ReadMode::FullRead, &error);
  ASSERT_NE(ds, nullptr) << error.ToString();
  size_t count = 0;
  for (const DicomElement* e : ds->SortedElements()) count += e->group != 0x0002;
  EXPECT_EQ(count, expected.count);
  for (const auto& [tag, text] : expected.values) {
    const auto group = static_cast<uint16_t>(std::stoul(tag.substr(0, 4), nullptr, 16));
    const auto element = static_cast<uint16_t>(std::stoul(tag.substr(5, 4), nullptr, 16));
    const DicomElement* e = ds->FindElement(group, element);
    ASSERT_NE(e, nullptr) << tag;
    if (group == 0x0028) {
      EXPECT_EQ(std::to_string(ds->GetUShort(group, element)), text) << tag;
    } else {
      EXPECT_EQ(ds->GetText(group, element), text) << tag;
    }
  }
  const DicomElement* pixelData = ds->FindElement(0x7FE0, 0x0010);
  ASSERT_NE(pixelData, nullptr);
  ASSERT_TRUE(pixelData->HasValue());
  EXPECT_EQ(std::vector<uint8_t>(pixelData->Value(), pixelData->Value() + pixelData->length),
            pixels);

  // The same bytes from memory, and the header alone, guess alike.
  const std::vector<uint8_t> bytes = ReadWholeFile(path);
  auto fromMemory = ReadDicomMemory(bytes.data(), bytes.size(), ReadMode::FullRead, &error);
  ASSERT_NE(fromMemory, nullptr) << error.ToString();
  EXPECT_EQ(CanonicalLines(*fromMemory), CanonicalLines(*ds));
  auto header = ReadDicomFile(path, ReadMode::HeaderOnly, &error);
  ASSERT_NE(header, nullptr) << error.ToString();
  EXPECT_EQ(header->GetText(0x0010, 0x0010), expected.values.at("0010,0010"));
  EXPECT_EQ(header->pixelDataLength, pixels.size());

  // The frame reader guesses as the file reader does.
  MultiFrameReader reader;
  ASSERT_TRUE(reader.Open(path, &error)) << error.ToString();
  std::vector<uint8_t> frame;
  ASSERT_TRUE(reader.NextFrame(frame, &error)) << error.ToString();
  EXPECT_EQ(frame, pixels);
}

INSTANTIATE_TEST_SUITE_P(Encodings, NoMetaHeader, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return NameFromPath(info.param);
                         });

// A guess that does not parse says which guess it was.
struct FailedGuess {
  const char* fixture;
  const char* message;
};

TEST(NoMetaHeader, FailedGuessIsNamedInTheError) {
  if (!HaveOracles()) TOLMAR_ORACLE_MISSING() << "dcmconv or python3-pydicom is not installed";
  std::string failure;
  const ScratchDir* dir = Fixtures(failure);
  ASSERT_NE(dir, nullptr) << failure;
  const FailedGuess cases[] = {
      {"raw-explicit-big",
       "no meta header; the encoding guessed from the first element (explicit VR big endian) "
       "did not parse: value runs past the end of the file"},
      {"raw-explicit-little",
       "no meta header; the encoding guessed from the first element (explicit VR little "
       "endian) did not parse: value runs past the end of the file"},
      {"raw-implicit-little",
       "no meta header; the encoding guessed from the first element (implicit VR little "
       "endian) did not parse: value runs past the end of the file"},
      {"meta-without-syntax-implicit",
       "meta header without transfer syntax; the encoding guessed from the first element "
       "after it (implicit VR little endian) did not parse: value runs past the end of the "
       "file"},
  };
  for (const FailedGuess& c : cases) {
    std::vector<uint8_t> bytes = ReadWholeFile(*dir / (std::string(c.fixture) + ".dcm"));
    ASSERT_GT(bytes.size(), 100u);
    bytes.resize(bytes.size() - 3);  // the pixel data runs past the end
    DicomError error;
    EXPECT_EQ(ReadDicomMemory(bytes.data(), bytes.size(), ReadMode::FullRead, &error), nullptr);
    EXPECT_EQ(error.what, c.message) << c.fixture;
    const std::string cut = *dir / (std::string(c.fixture) + "-cut.dcm");
    std::ofstream(cut, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(ReadDicomFile(cut, ReadMode::FullRead, &error), nullptr);
    EXPECT_EQ(error.what, c.message) << c.fixture;
  }
}

// The first element alone decides the guess; a table of first elements.
struct FirstElement {
  const char* name;
  std::vector<uint8_t> bytes;
  Encoding expected;
};

TEST(NoMetaHeader, GuessFromTheFirstElement) {
  const FirstElement cases[] = {
      // (0008,0005) CS, length 10: little and big endian.
      {"ExplicitLittle", {0x08, 0x00, 0x05, 0x00, 'C', 'S', 0x0A, 0x00}, Encoding::ExplicitLittle},
      {"ExplicitBig", {0x00, 0x08, 0x00, 0x05, 'C', 'S', 0x00, 0x0A}, Encoding::ExplicitBig},
      // Implicit: a 32-bit length whose bytes spell no VR, even when the sixth byte is above 10
      // (the length 0x00001A2B, an old one-byte test took it for explicit).
      {"ImplicitLittle", {0x08, 0x00, 0x05, 0x00, 0x0A, 0x00, 0x00, 0x00}, Encoding::ImplicitLittle},
      {"ImplicitLongLength", {0x10, 0x00, 0x10, 0x00, 0x2B, 0x1A, 0x00, 0x00},
       Encoding::ImplicitLittle},
      // A private tag the dictionary does not know: the smaller group decides.
      {"PrivateBig", {0x00, 0x09, 0x00, 0x10, 'L', 'O', 0x00, 0x04}, Encoding::ExplicitBig},
      {"PrivateLittle", {0x09, 0x00, 0x10, 0x00, 'L', 'O', 0x04, 0x00}, Encoding::ExplicitLittle},
      // (0028,0010) US is in the dictionary only read big endian; (2800,1000) is not.
      {"KnownBig", {0x00, 0x28, 0x00, 0x10, 'U', 'S', 0x00, 0x02}, Encoding::ExplicitBig},
  };
  for (const FirstElement& c : cases) {
    EXPECT_EQ(GuessElementEncoding(c.bytes.data()), c.expected) << c.name;
    const FileStart start = DetectFileStart(c.bytes.data(), c.bytes.size());
    EXPECT_TRUE(start.guessedWithoutMeta) << c.name;
    EXPECT_EQ(start.offset, 0u) << c.name;
    EXPECT_EQ(start.encoding, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tolmar
