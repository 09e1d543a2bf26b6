// RLE Lossless, JPEG-LS and JPEG 2000 pixel data decoded on reading (through the decoder
// plug-in libPixdecode.so), against the peers' decoders: DCMTK's dcmdrle and dcmdjpls, and
// OpenJPEG's opj_decompress on the same codestreams. Two sets of files: small images made
// here (8-bit, 16-bit with 12 bits stored in several frames, signed 16-bit, RGB in two frames,
// each compressed by DCMTK's dcmcrle and dcmcjpls, and by GDCM's gdcmconv for near-lossless
// JPEG-LS and JPEG 2000), where
// the lossless ones must also give back the pixels they were made from; and pydicom's test
// files of those syntaxes. Then damaged streams: a clear error, the data set unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>

#include "../support/MissingOracle.h"
#include "ConformanceHelpers.h"
#include "dicom/DicomCodec.h"
#include "dicom/MultiFrameReader.h"
#include "dicom/PixcodecLibrary.h"
#include "dicom/PixdecodeLibrary.h"
#include "dicom/PixelCompression.h"

namespace tolmar {
namespace {

using namespace tolmar::test;
using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------- the images made here

struct Made {
  const char* name;
  // Geometry and pixel format written into each made data set's (0028,xxxx) elements; MadePixels
  // emits bitsAllocated / 8 little-endian bytes per sample, so only 8 and 16 are used here.
  uint16_t rows, columns, frames, samples, bitsAllocated, bitsStored, pixelRepresentation;
};

// MadeCases pairs every entry with four codings, so each image added here adds four MadeImage
// cases and becomes a source for the damage cases that name it.
const Made kMade[] = {
    {"mono8", 17, 33, 1, 1, 8, 8, 0},
    {"mono12", 20, 31, 3, 1, 16, 12, 0},
    {"signed16", 30, 40, 1, 1, 16, 16, 1},
    {"rgb8", 13, 21, 2, 3, 8, 8, 0},
};

// Smooth ramps with a little noise (so that every codec has runs and differences to code),
// spanning the full range of the bits stored, negative values for signed images.
Bytes MadePixels(const Made& m) {
  // Total samples over all frames, for example rgb8: 13 * 21 * 2 frames * 3 samples = 1638.
  const size_t count = size_t{m.rows} * m.columns * m.frames * m.samples;
  Bytes out;
  // A fixed seed makes the pixels identical on every call, which MadeImage relies on when it
  // builds them a second time to compare with the decoded output.
  uint32_t noise = 12345;
  // Largest value of the bits stored, for example 4095 for mono12.
  const int64_t top = (int64_t{1} << m.bitsStored) - 1;
  for (size_t i = 0; i < count; ++i) {
    // A linear congruential step; unsigned arithmetic wraps modulo 2^32.
    noise = noise * 1103515245u + 12345u;
    const size_t pixel = i / m.samples;
    // y wraps at rows, so every frame repeats the same ramp.
    const size_t x = pixel % m.columns, y = pixel / m.columns % m.rows;
    // A ramp value 0..96 scaled to 0..top, shifted by 50 per colour sample; for mono12 at x = 1, y
    // = 0: 7 * 4095 / 96 = 298.
    int64_t v = static_cast<int64_t>((x * 7 + y * 13 + (i % m.samples) * 50) % 97) * top / 96;
    // Only when the generator's top four bits are zero (about one sample in sixteen) is the ramp
    // replaced by a random value in 0..top.
    if (noise >> 28 == 0) v = static_cast<int64_t>((noise >> 8) % (top + 1));
    // Signed images are moved to -(top + 1) / 2 .. top - (top + 1) / 2, for signed16
    // -32768..32767.
    if (m.pixelRepresentation == 1) v -= (top + 1) / 2;
    // Little-endian bytes; the arithmetic shift of a negative value gives its two's complement low
    // bytes.
    for (int b = 0; b < m.bitsAllocated / 8; ++b) out.push_back(static_cast<uint8_t>(v >> (8 * b)));
  }
  return out;
}

// Stores a US value as two little-endian bytes.
void PutUShort(DicomDataSet& ds, uint16_t g, uint16_t e, uint16_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  ds.AddElement(DicomElement::FromBytes(g, e, vr::US, bytes));
}

// Builds a minimal secondary capture data set for `m` and writes it as explicit VR little endian;
// the caller gets only the writer's success flag, no error text.
bool WriteMade(const Made& m, const std::string& path) {
  auto ds = std::make_unique<DicomDataSet>();
  ds->AddElement(DicomElement::FromText(0x0008, 0x0016, vr::UI, "1.2.840.10008.5.1.4.1.1.7"));
  // rows * 100 + columns gives each made image its own SOP Instance UID: 1733, 2031, 3040 and
  // 1321.
  ds->AddElement(DicomElement::FromText(0x0008, 0x0018, vr::UI,
                                        std::string("1.2.826.0.1.3680043.9.7133.1.") +
                                            std::to_string(m.rows * 100 + m.columns)));
  ds->AddElement(DicomElement::FromText(0x0008, 0x0060, vr::CS, "OT"));
  ds->AddElement(DicomElement::FromText(0x0010, 0x0010, vr::PN, "CODECS^TEST"));
  PutUShort(*ds, 0x0028, 0x0002, m.samples);
  ds->AddElement(
      DicomElement::FromText(0x0028, 0x0004, vr::CS, m.samples == 3 ? "RGB" : "MONOCHROME2"));
  // Planar configuration 0 (colour by pixel) matches MadePixels, which interleaves samples pixel
  // by pixel.
  if (m.samples == 3) PutUShort(*ds, 0x0028, 0x0006, 0);
  // Number of frames is written only for multi-frame images; OpenJpegDecoded takes an absent
  // element as one frame.
  if (m.frames > 1) {
    ds->AddElement(DicomElement::FromText(0x0028, 0x0008, vr::IS, std::to_string(m.frames)));
  }
  PutUShort(*ds, 0x0028, 0x0010, m.rows);
  PutUShort(*ds, 0x0028, 0x0011, m.columns);
  PutUShort(*ds, 0x0028, 0x0100, m.bitsAllocated);
  PutUShort(*ds, 0x0028, 0x0101, m.bitsStored);
  // High bit is one below the bits stored, for example 11 for mono12.
  PutUShort(*ds, 0x0028, 0x0102, static_cast<uint16_t>(m.bitsStored - 1));
  PutUShort(*ds, 0x0028, 0x0103, m.pixelRepresentation);
  // OW for 16-bit samples, OB for 8-bit.
  ds->AddElement(DicomElement::FromBytes(0x7FE0, 0x0010, m.bitsAllocated > 8 ? vr::OW : vr::OB,
                                         MadePixels(m)));
  return WriteDicomFile(path, FileLayout::PartTenExplicit, std::move(ds));
}

// ---------------------------------------------------------------- oracles

bool HaveOracles(std::string& missing) {
  // Collects every missing tool as a comma-separated list; the result is true only when all six
  // are on the path.
  for (const char* tool : {"dcmcrle", "dcmdrle", "dcmcjpls", "dcmdjpls", "gdcmconv",
                           "opj_decompress"}) {
    if (!HaveProgram(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
  }
  return missing.empty();
}

// The raw bytes of (7FE0,0010), or empty when it is absent or has no value.
Bytes PixelValue(const DicomDataSet& ds) {
  const DicomElement* e = ds.FindElement(0x7FE0, 0x0010);
  if (!e || !e->HasValue()) return {};
  return Bytes(e->Value(), e->Value() + e->length);
}

// A DCMTK decoder's output file, read by our (uncompressed) reader.
bool DcmtkDecoded(const std::string& tool, const std::string& in, const std::string& out,
                  Bytes& pixels, std::string& failure) {
  // stderr is merged into the output so that a failure message carries the tool's complaint.
  const CommandResult r = RunCommand(tool + " " + ShellQuote(in) + " " + ShellQuote(out) + " 2>&1");
  if (r.status != 0) {
    failure = tool + " failed: " + r.out;
    return false;
  }
  DicomError error;
  // The decoder's output is uncompressed, so our reader needs no plug-in to get its pixels.
  auto ds = ReadDicomFile(out, ReadMode::FullRead, &error);
  if (!ds) {
    failure = tool + " output unreadable: " + error.ToString();
    return false;
  }
  pixels = PixelValue(*ds);
  return true;
}

// opj_decompress on each frame's codestream (the fragments as our reader keeps them, one
// frame per fragment or all fragments for one frame), its planes interleaved by pixel.
bool OpenJpegDecoded(const std::string& in, const ScratchDir& dir, Bytes& pixels,
                     std::string& failure) {
  DicomError error;
  auto ds = ReadDicomFile(in, ReadMode::FullRead, &error);
  if (!ds) {
    failure = error.ToString();
    return false;
  }
  const DicomElement* e = ds->FindElement(0x7FE0, 0x0010);
  // Item 0 is the offset table, so fewer than two items means no fragment to decode.
  if (!e || e->ItemCount() < 2) {
    failure = "no fragments";
    return false;
  }
  // Number of frames, taken as 1 when the element is absent.
  const long frames =
      ds->FindElement(0x0028, 0x0008) ? std::stol(ds->GetText(0x0028, 0x0008)) : 1;
  std::vector<Bytes> streams;
  // Starts after the offset table; with one frame all fragments are joined into one codestream,
  // otherwise each fragment must be a frame on its own.
  for (size_t i = 1; i < e->ItemCount(); ++i) {
    const DicomElement* f = (*e->Items())[i]->FindElement(0xFFFE, 0xE000);
    const Bytes bytes(f->Value(), f->Value() + f->length);
    if (frames == 1 && !streams.empty())
      streams[0].insert(streams[0].end(), bytes.begin(), bytes.end());
    else
      streams.push_back(bytes);
  }
  // Fails for multi-frame images whose frames span several fragments.
  if (static_cast<long>(streams.size()) != frames) {
    failure = "not one fragment per frame";
    return false;
  }
  const size_t pixelsPerFrame = size_t{ds->GetUShort(0x0028, 0x0010)} * ds->GetUShort(0x0028, 0x0011);
  const size_t samples = ds->FindElement(0x0028, 0x0002) ? ds->GetUShort(0x0028, 0x0002) : 1;
  pixels.clear();
  for (size_t k = 0; k < streams.size(); ++k) {
    const std::string j2k = dir / ("frame" + std::to_string(k) + ".j2k");
    const std::string raw = dir / ("frame" + std::to_string(k) + ".rawl");
    // The codestream goes to a .j2k file; the output suffix .rawl asks opj_decompress for raw
    // little-endian planes.
    std::ofstream(j2k, std::ios::binary)
        .write(reinterpret_cast<const char*>(streams[k].data()),
               static_cast<std::streamsize>(streams[k].size()));
    const CommandResult r = RunCommand("opj_decompress -quiet -i " + ShellQuote(j2k) + " -o " +
                                       ShellQuote(raw) + " 2>&1");
    const Bytes planes = ReadWholeFile(raw);
    if (r.status != 0 || planes.empty()) {
      failure = "opj_decompress failed: " + r.out;
      return false;
    }
    // .rawl: each component whole, one after the other, samples little endian.
    const size_t width = planes.size() / (pixelsPerFrame * samples);
    for (size_t p = 0; p < pixelsPerFrame; ++p) {
      for (size_t c = 0; c < samples; ++c) {
        // Sample c of pixel p sits in plane c at (c * pixelsPerFrame + p) * width; for rgb8 (273
        // pixels, width 1) the green sample of pixel 5 is at 278.
        const uint8_t* s = planes.data() + (c * pixelsPerFrame + p) * width;
        pixels.insert(pixels.end(), s, s + width);
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------- what every case checks

enum class Oracle { Dcmdrle, Dcmdjpls, OpjDecompress };

// Names the oracle for messages and for the command line; anything but the two DCMTK decoders maps
// to opj_decompress.
const char* ToolOf(Oracle o) {
  return o == Oracle::Dcmdrle ? "dcmdrle" : o == Oracle::Dcmdjpls ? "dcmdjpls" : "opj_decompress";
}

// Decodes `file` our way (whole image, and frame by frame for the frame reader) and compares
// with the oracle's output.
void ExpectDecodedAsOracle(const std::string& file, Oracle oracle, const ScratchDir& dir,
                           Bytes* ours = nullptr) {
  // The oracle runs first; an ASSERT failure only returns from this helper, so callers check
  // HasFatalFailure before using `ours`.
  Bytes expected;
  std::string failure;
  const bool made = oracle == Oracle::OpjDecompress
                        ? OpenJpegDecoded(file, dir, expected, failure)
                        : DcmtkDecoded(ToolOf(oracle), file, dir / "oracle.dcm", expected, failure);
  ASSERT_TRUE(made) << failure;
  ASSERT_FALSE(expected.empty());

  DicomError error;
  // ReadDicomImage decodes the pixel data on reading, unlike ReadDicomFile.
  auto image = ReadDicomImage(file, ReadMode::FullRead, &error);
  ASSERT_NE(image, nullptr) << error.ToString();
  const Bytes decoded = PixelValue(*image);
  // DCMTK pads an odd pixel data length with one byte.
  if (expected.size() == decoded.size() + 1 && (decoded.size() & 1)) expected.pop_back();
  ASSERT_EQ(decoded.size(), expected.size());
  size_t differing = 0;
  // Counts every differing byte rather than stopping at the first.
  for (size_t i = 0; i < decoded.size(); ++i) differing += decoded[i] != expected[i];
  EXPECT_EQ(differing, 0u) << "bytes differing from " << ToolOf(oracle) << "'s output";
  EXPECT_EQ(image->GetText(0x0500, 0x0001), "NONE");
  const std::string photometric = image->GetText(0x0028, 0x0004);
  // Three-sample images must come out interleaved by pixel and not in a YBR_RCT or YBR_ICT
  // photometric interpretation.
  if (image->GetUShort(0x0028, 0x0002) == 3) {
    EXPECT_EQ(image->GetUShort(0x0028, 0x0006), 0) << "colour by pixel";
    EXPECT_EQ(photometric.rfind("YBR_RCT", 0), std::string::npos) << photometric;
    EXPECT_EQ(photometric.rfind("YBR_ICT", 0), std::string::npos) << photometric;
  }
  if (ours) *ours = decoded;

  // The frame reader decodes fragment by fragment, to the same pixels (it reads only
  // monochrome and RGB files).
  const std::string stored = ReadDicomFile(file, ReadMode::HeaderOnly)->GetText(0x0028, 0x0004);
  if (stored.rfind("MON", 0) != 0 && stored.rfind("RGB", 0) != 0) return;
  MultiFrameReader reader;
  ASSERT_TRUE(reader.Open(file, &error)) << error.ToString();
  Bytes frames, frame;
  // NextFrame gives one frame per call; the frames joined must equal the oracle's output after the
  // pad trimming above.
  while (reader.FramesRead() < reader.FrameCount()) {
    ASSERT_TRUE(reader.NextFrame(frame, &error)) << error.ToString();
    frames.insert(frames.end(), frame.begin(), frame.end());
  }
  EXPECT_TRUE(frames == expected) << "frame reader differs from " << ToolOf(oracle);
}

// The images made here, compressed once per test program into a folder of this process.
class MadeFiles {
 public:
  // A function-local static: the first call writes and compresses every image, later calls reuse
  // the folder; a failure is kept in m_failure rather than thrown, so each test asserts it is
  // empty.
  static MadeFiles& Get() {
    static MadeFiles files;
    return files;
  }
  const ScratchDir& Dir() const { return m_dir; }
  const std::string& Failure() const { return m_failure; }
  std::string Source(const Made& m) const { return m_dir / (std::string(m.name) + ".dcm"); }
  // For example "mono12-jls.dcm" for how = "jls".
  std::string Compressed(const Made& m, const std::string& how) const {
    return m_dir / (std::string(m.name) + "-" + how + ".dcm");
  }

 private:
  // Stops at the first failure, so images after it are not made.
  MadeFiles() : m_dir("codecs") {
    for (const Made& m : kMade) {
      if (!WriteMade(m, Source(m))) {
        m_failure = std::string("cannot write ") + m.name;
        return;
      }
      // The first of each pair must match the `how` strings of MadeCases and kDamages, since both
      // find files through Compressed.
      const std::pair<std::string, std::string> commands[] = {
          {"rle", "dcmcrle"},
          {"jls", "dcmcjpls"},
          // DCMTK's coder refuses near-lossless for most images; GDCM's codes every one.
          {"jls-near", "gdcmconv --jpegls --lossy --allowed-error 3"},
          {"j2k", "gdcmconv --j2k"},
      };
      // Each command is run as "command source target".
      for (const auto& [how, command] : commands) {
        const CommandResult r = RunCommand(command + " " + ShellQuote(Source(m)) + " " +
                                           ShellQuote(Compressed(m, how)) + " 2>&1");
        if (r.status != 0) {
          m_failure = command + " on " + m.name + " failed: " + r.out;
          return;
        }
      }
    }
  }
  // Lives as long as the static MadeFiles, so the files stay for the whole test program.
  ScratchDir m_dir;
  std::string m_failure;
};

struct MadeCase {
  const Made* made;
  const char* how;  // rle, jls, jls-near, j2k
  Oracle oracle;
  // 3 for jls-near, matching the --allowed-error 3 given to gdcmconv.
  int maxDeviation;  // from the source pixels: 0 for the lossless codings
};

// Four images times four codings gives sixteen cases.
std::vector<MadeCase> MadeCases() {
  std::vector<MadeCase> cases;
  for (const Made& m : kMade) {
    cases.push_back({&m, "rle", Oracle::Dcmdrle, 0});
    cases.push_back({&m, "jls", Oracle::Dcmdjpls, 0});
    cases.push_back({&m, "jls-near", Oracle::Dcmdjpls, 3});
    cases.push_back({&m, "j2k", Oracle::OpjDecompress, 0});
  }
  return cases;
}

// Reads the little-endian sample i of `bytes` bytes and sign-extends it when signed: bytes 00 80
// as signed 16-bit give 32768 - 65536 = -32768.
int64_t Sample(const Bytes& b, size_t i, int bytes, bool isSigned) {
  int64_t v = 0;
  for (int k = 0; k < bytes; ++k) v |= int64_t{b[i * bytes + k]} << (8 * k);
  if (isSigned && bytes < 8 && (v >> (8 * bytes - 1)) & 1) v -= int64_t{1} << (8 * bytes);
  return v;
}

class MadeImage : public testing::TestWithParam<MadeCase> {};

TEST_P(MadeImage, DecodesAsThePeerAndGivesBackTheSource) {
  std::string missing;
  if (!HaveOracles(missing)) TOLMAR_ORACLE_MISSING() << "missing: " << missing;
  const MadeFiles& files = MadeFiles::Get();
  ASSERT_TRUE(files.Failure().empty()) << files.Failure();
  const MadeCase& c = GetParam();
  ScratchDir dir("codecs-oracle");
  Bytes ours;
  ExpectDecodedAsOracle(files.Compressed(*c.made, c.how), c.oracle, dir, &ours);
  // Without this, a fatal failure in the helper would leave `ours` empty and the comparison below
  // would report a size mismatch instead.
  if (HasFatalFailure()) return;

  // Against the pixels the file was made from: equal, or within the coding's deviation.
  const Bytes source = MadePixels(*c.made);
  // Both hold all frames, so the sizes must agree before samples are compared.
  ASSERT_EQ(ours.size(), source.size());
  const int bytes = c.made->bitsAllocated / 8;
  const bool isSigned = c.made->pixelRepresentation == 1;
  int64_t worst = 0;
  // The largest absolute difference of any sample; lossless codings must reach 0.
  for (size_t i = 0; i < source.size() / bytes; ++i) {
    worst = std::max(worst, std::abs(Sample(ours, i, bytes, isSigned) -
                                     Sample(source, i, bytes, isSigned)));
  }
  EXPECT_LE(worst, c.maxDeviation);
}

INSTANTIATE_TEST_SUITE_P(Codecs, MadeImage, testing::ValuesIn(MadeCases()),
                         [](const testing::TestParamInfo<MadeCase>& info) {
                           return NameFromPath(std::string(info.param.made->name) + "_" +
                                               info.param.how);
                         });

// ---------------------------------------------------------------- pydicom's files

struct PydicomCase {
  const char* file;
  Oracle oracle;
};

// Each file is paired with the oracle that decodes its syntax; the comments give the features each
// one exercises.
const PydicomCase kPydicom[] = {
    {"MR_small_RLE.dcm", Oracle::Dcmdrle},            // 16-bit signed
    {"SC_rgb_rle.dcm", Oracle::Dcmdrle},              // RGB 8-bit
    {"SC_rgb_rle_2frame.dcm", Oracle::Dcmdrle},       // RGB 8-bit, 2 frames
    {"SC_rgb_rle_16bit_2frame.dcm", Oracle::Dcmdrle}, // RGB 16-bit, 2 frames
    {"SC_rgb_rle_32bit.dcm", Oracle::Dcmdrle},        // RGB 32-bit
    {"rtdose_rle.dcm", Oracle::Dcmdrle},              // 32-bit, 15 frames
    {"MR_small_jpeg_ls_lossless.dcm", Oracle::Dcmdjpls},
    {"MR_small_jp2klossless.dcm", Oracle::OpjDecompress},
    {"GDCMJ2K_TextGBR.dcm", Oracle::OpjDecompress},        // YBR_RCT, made RGB
    {"J2K_pixelrep_mismatch.dcm", Oracle::OpjDecompress},  // 13 bits in 16, signed
    {"693_J2KI.dcm", Oracle::OpjDecompress},               // lossy, 14 bits signed
    {"JPEG2000.dcm", Oracle::OpjDecompress},               // lossy
    {"SC_rgb_gdcm_KY.dcm", Oracle::OpjDecompress},         // lossy RGB
};

class PydicomCompressed : public testing::TestWithParam<PydicomCase> {};

TEST_P(PydicomCompressed, DecodesAsThePeer) {
  std::string missing;
  if (!HaveOracles(missing)) TOLMAR_ORACLE_MISSING() << "missing: " << missing;
  const std::string path = PydicomTestFilesDir() + "/" + GetParam().file;
  // A missing test file is handled like a missing oracle rather than failing.
  if (!std::filesystem::exists(path)) TOLMAR_ORACLE_MISSING() << path << " is missing";
  ScratchDir dir("codecs-oracle");
  ExpectDecodedAsOracle(path, GetParam().oracle, dir);
}

INSTANTIATE_TEST_SUITE_P(Pydicom, PydicomCompressed, testing::ValuesIn(kPydicom),
                         [](const testing::TestParamInfo<PydicomCase>& info) {
                           return NameFromPath(info.param.file);
                         });

// A JPEG 2000 stream OpenJPEG itself refuses (opj_decompress fails on it as well).
TEST(PydicomCompressed, UndecodableStreamFailsWithTheDecodersReason) {
  const std::string path = PydicomTestFilesDir() + "/JPEG2000-embedded-sequence-delimiter.dcm";
  if (!std::filesystem::exists(path)) TOLMAR_ORACLE_MISSING() << path << " is missing";
  DicomError error;
  // Decoding must fail with an error that begins with the decoder's reason for frame 1.
  EXPECT_EQ(ReadDicomImage(path, ReadMode::FullRead, &error), nullptr);
  EXPECT_EQ(error.what.rfind("JPEG 2000 frame 1: JPEG 2000 stream has no readable header", 0), 0u)
      << error.what;
  // Reading without decoding still returns the data set.
  EXPECT_NE(ReadDicomFile(path, ReadMode::FullRead, &error), nullptr) << "the header still reads";
}

// ---------------------------------------------------------------- damaged streams

std::unique_ptr<DicomDataSet> ReadMade(const std::string& name, const std::string& how) {
  // Reads a made compressed file without decoding it; null for a name not in kMade or an
  // unreadable file.
  const MadeFiles& files = MadeFiles::Get();
  for (const Made& m : kMade) {
    if (name == m.name) return ReadDicomFile(files.Compressed(m, how), ReadMode::FullRead);
  }
  return nullptr;
}

// The first fragment after the offset table, or null when the pixel data has no fragment.
DicomElement* FirstFrame(DicomDataSet& ds) {
  DicomElement* pixels = ds.FindElement(0x7FE0, 0x0010);
  if (!pixels || pixels->ItemCount() < 2) return nullptr;
  return (*pixels->Items())[1]->FindElement(0xFFFE, 0xE000);
}

// Swaps the value of the first fragment; callers must have checked FirstFrame first, as
// DamagedStream does, since this does not.
void ReplaceFirstFrame(DicomDataSet& ds, const Bytes& bytes) {
  DicomElement* pixels = ds.FindElement(0x7FE0, 0x0010);
  auto& item = (*pixels->Items())[1];
  item->RemoveElement(0xFFFE, 0xE000);
  item->AddElement(DicomElement::FromBytes(0xFFFE, 0xE000, 0, bytes));
}

// `image` and `how` pick a made compressed file, `damage` alters the data set read from it, and
// `reason` is the prefix the decode error must have.
struct Damage {
  const char* name;
  const char* image;
  const char* how;
  void (*damage)(DicomDataSet&);
  const char* reason;  // the error must begin with it
};

// A copy of the first fragment's bytes, empty when there is none.
Bytes FirstFrameBytes(DicomDataSet& ds) {
  const DicomElement* f = FirstFrame(ds);
  return f ? Bytes(f->Value(), f->Value() + f->length) : Bytes();
}

const Damage kDamages[] = {
    {"RleTruncatedFragment", "mono12", "rle",
     [](DicomDataSet& ds) {
       Bytes b = FirstFrameBytes(ds);
       b.resize(b.size() - 20);  // the last segment (the low bytes) loses its end
       ReplaceFirstFrame(ds, b);
     },
     "RLE frame 1: RLE segment 2 decodes to "},
    {"RleSegmentOffsetBeyondFragment", "rgb8", "rle",
     [](DicomDataSet& ds) {
       Bytes b = FirstFrameBytes(ds);
       const uint32_t beyond = static_cast<uint32_t>(b.size() + 1000);
       // The RLE header begins with the segment count in bytes 0..3 and the first offset in bytes
       // 4..7.
       std::memcpy(b.data() + 8, &beyond, 4);  // the second segment's offset
       ReplaceFirstFrame(ds, b);
     },
     "RLE frame 1: RLE segment 2 offset "},
    {"RleHeaderOnly", "mono8", "rle",
     [](DicomDataSet& ds) {
       Bytes b = FirstFrameBytes(ds);
       // Keeps 40 bytes, fewer than the 64-byte header.
       b.resize(40);
       ReplaceFirstFrame(ds, b);
     },
     "RLE frame 1: RLE frame shorter than its 64-byte header"},
    {"RleSegmentsForAnotherDepth", "mono8", "rle",
     [](DicomDataSet& ds) {
       // Claims 16 bits allocated for an 8-bit stream, so two segments are needed where the header
       // has one.
       const uint8_t bits[2] = {16, 0};
       ds.SetElement(DicomElement::FromBytes(0x0028, 0x0100, vr::US, bits));
     },
     "RLE frame 1: RLE header has 1 segments, the frame needs 2"},
    {"JpegLsTruncatedFragment", "signed16", "jls",
     [](DicomDataSet& ds) {
       Bytes b = FirstFrameBytes(ds);
       // Keeps only the first third of the stream.
       b.resize(b.size() / 3);
       ReplaceFirstFrame(ds, b);
     },
     "JPEG-LS frame 1: JPEG-LS stream does not decode"},
    {"JpegLsSizeDisagreesWithColumns", "mono8", "jls",
     [](DicomDataSet& ds) {
       // 32 columns against the 33 the stream was coded with.
       const uint8_t columns[2] = {32, 0};
       ds.SetElement(DicomElement::FromBytes(0x0028, 0x0011, vr::US, columns));
     },
     "JPEG-LS frame 1: JPEG-LS stream does not decode"},
    {"Jpeg2000SizeDisagreesWithRows", "signed16", "j2k",
     [](DicomDataSet& ds) {
       // 31 rows against the 30 coded; the error reports the codestream's 40 x 30.
       const uint8_t rows[2] = {31, 0};
       ds.SetElement(DicomElement::FromBytes(0x0028, 0x0010, vr::US, rows));
     },
     "JPEG 2000 frame 1: JPEG 2000 image is 40 x 30 with 1 components, the data set says 40 x "
     "31 with 1"},
    {"Jpeg2000TruncatedFragment", "mono8", "j2k",
     [](DicomDataSet& ds) {
       Bytes b = FirstFrameBytes(ds);
       b.resize(b.size() * 2 / 3);
       ReplaceFirstFrame(ds, b);
     },
     "JPEG 2000 frame 1: JPEG 2000 stream does not decode"},
    {"Jpeg2000NotACodestream", "mono8", "j2k",
     [](DicomDataSet& ds) { ReplaceFirstFrame(ds, Bytes(200, 0x41)); },
     "JPEG 2000 frame 1: JPEG 2000 fragment starts with neither a codestream nor a JP2 "
     "signature"},
    {"FewerFragmentsThanFrames", "rgb8", "jls",
     [](DicomDataSet& ds) {
       // rgb8 has two frames and two fragments; claiming five leaves three frames without a
       // fragment.
       ds.SetElement(DicomElement::FromText(0x0028, 0x0008, vr::IS, "5"));
     },
     "2 fragments for 5 frames"},
};

class DamagedStream : public testing::TestWithParam<Damage> {};

TEST_P(DamagedStream, FailsClearlyAndLeavesTheDataSet) {
  std::string missing;
  if (!HaveOracles(missing)) TOLMAR_ORACLE_MISSING() << "missing: " << missing;
  ASSERT_TRUE(MadeFiles::Get().Failure().empty()) << MadeFiles::Get().Failure();
  auto ds = ReadMade(GetParam().image, GetParam().how);
  ASSERT_NE(ds, nullptr);
  ASSERT_NE(FirstFrame(*ds), nullptr);
  GetParam().damage(*ds);
  // Snapshot taken after the damage and before the decode, so only the decode's own changes would
  // show.
  const std::vector<std::string> before = CanonicalLines(*ds);
  DicomError error;
  EXPECT_FALSE(DecompressPixelData(*ds, &error));
  EXPECT_EQ(error.what.rfind(GetParam().reason, 0), 0u) << error.what;
  EXPECT_EQ(CanonicalLines(*ds), before) << "a failed decode must change nothing";

  // The frame reader says the same of the damaged frame.
  const Bytes fragment = FirstFrameBytes(*ds);
  // Bytes of one decoded frame: for mono12, 20 * 31 * 16 / 8 * 1 = 1240.
  const uint64_t frameSize = uint64_t{ds->GetUShort(0x0028, 0x0010)} *
                             ds->GetUShort(0x0028, 0x0011) * ds->GetUShort(0x0028, 0x0100) / 8 *
                             (ds->GetUShort(0x0028, 0x0002) == 3 ? 3 : 1);
  std::vector<uint8_t> frame;
  // That damage leaves the first fragment intact, so decoding it alone would succeed.
  if (std::string(GetParam().name) != "FewerFragmentsThanFrames") {
    EXPECT_FALSE(DecompressFrame(*ds, fragment.data(), static_cast<uint32_t>(fragment.size()),
                                 frameSize, frame, &error));
    EXPECT_FALSE(error.what.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, DamagedStream, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) {
                           return std::string(info.param.name);
                         });

// Without the plug-in, such files fail to decode with the reason; everything else still reads.
TEST(StandardCodecs, MissingPluginIsNamedInTheError) {
  std::string missing;
  if (!HaveOracles(missing)) TOLMAR_ORACLE_MISSING() << "missing: " << missing;
  ASSERT_TRUE(MadeFiles::Get().Failure().empty()) << MadeFiles::Get().Failure();
  const std::string file = MadeFiles::Get().Compressed(kMade[0], "rle");
  // Pointing the loader at a path that does not exist makes the plug-in unavailable for the
  // following reads.
  RebindPixdecodeLibraryForTesting("/nonexistent/libPixdecode.so");
  DicomError error;
  EXPECT_EQ(ReadDicomImage(file, ReadMode::FullRead, &error), nullptr);
  EXPECT_EQ(error.what.rfind("RLE pixel data cannot be decoded: the decoder plug-in "
                             "/nonexistent/libPixdecode.so cannot be loaded",
                             0),
            0u)
      << error.what;
  // An uncompressed file still reads without the plug-in.
  EXPECT_NE(ReadDicomImage(MadeFiles::Get().Source(kMade[0]), ReadMode::FullRead), nullptr);
  // Restores the real plug-in so that later tests in this process can decode.
  RebindPixdecodeLibraryForTesting(ProgramFolder() + kPixdecodeLibraryName);
  EXPECT_NE(ReadDicomImage(file, ReadMode::FullRead, &error), nullptr) << error.ToString();
}

// Pixels decoded on reading keep the source's syntax until converted: the writer refuses to
// put raw pixels under a compressed syntax, and keeps encapsulated ones as they are.
TEST(StandardCodecs, WriterRefusesDecodedPixelsUnderACompressedSyntax) {
  std::string missing;
  if (!HaveOracles(missing)) TOLMAR_ORACLE_MISSING() << "missing: " << missing;
  ASSERT_TRUE(MadeFiles::Get().Failure().empty()) << MadeFiles::Get().Failure();
  // mono12 (three frames, 12 bits in 16) under each lossless compressed syntax.
  for (const char* how : {"rle", "jls", "j2k"}) {
    const std::string file = MadeFiles::Get().Compressed(kMade[1], how);
    DicomError error;
    auto image = ReadDicomImage(file, ReadMode::FullRead, &error);
    ASSERT_NE(image, nullptr) << error.ToString();
    const std::string syntax = image->GetText(0x0002, 0x0010);
    std::vector<uint8_t> out;
    // The decoded image still carries the compressed syntax, so writing it must fail and name that
    // syntax.
    EXPECT_FALSE(EncodeDicomFile(FileLayout::PartTenExplicit, *image, out, &error)) << how;
    EXPECT_EQ(error.what,
              "decoded pixel data cannot be written under the compressed transfer syntax " + syntax);

    // Read without decoding, the pixel data stays encapsulated and is written back under the same
    // syntax with the first fragment byte for byte.
    auto encapsulated = ReadDicomFile(file, ReadMode::FullRead, &error);
    ASSERT_NE(encapsulated, nullptr);
    const std::vector<std::string> lines = CanonicalLines(*encapsulated);
    ASSERT_TRUE(EncodeDicomFile(FileLayout::PartTenExplicit, *encapsulated, out, &error))
        << how << ": " << error.ToString();
    auto again = ReadDicomMemory(out.data(), out.size(), ReadMode::FullRead, &error);
    ASSERT_NE(again, nullptr) << error.ToString();
    EXPECT_EQ(again->GetText(0x0002, 0x0010), syntax);
    EXPECT_EQ(FirstFrameBytes(*again), FirstFrameBytes(*ReadDicomFile(file, ReadMode::FullRead)));
  }
}

}  // namespace
}  // namespace tolmar
