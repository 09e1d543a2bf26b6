// `tolmar` facing odd inputs and failing outputs: a FIFO given as a file is refused at
// once, a full disk (a file size limit) fails the command without leaving a partial
// file, a write over an existing file keeps its mode, owner and symbolic link, a write
// killed half-way leaves a temporary file that scans skip and the next write removes,
// unreadable files and folders are named and fail the run, unknown compression kinds
// are refused, start files refuse paths they cannot carry, and the dump text keeps
// control bytes of values away from the terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "ToolRunner.h"
#include "dicom/DicomCodec.h"

namespace tolmar {
namespace {

namespace fs = std::filesystem;
using test::RunCommand;
using test::RunTolmar;
using test::ScratchFolder;
using test::ToolResult;

std::string Quote(const std::string& path) { return "'" + path + "'"; }

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// A 16 x 16 grey CT image of about 1 KB, written by our own writer.
std::string WriteImage(const std::string& path, const std::string& patientName = "SAFE^FILE") {
  auto ds = std::make_unique<DicomDataSet>();
  ds->AddElement(DicomElement::FromText(0x0008, 0x0016, vr::UI, "1.2.840.10008.5.1.4.1.1.2"));
  ds->AddElement(DicomElement::FromText(0x0008, 0x0018, vr::UI, "1.2.3.4.5.6.7"));
  ds->AddElement(DicomElement::FromText(0x0008, 0x0060, vr::CS, "CT"));
  ds->AddElement(DicomElement::FromText(0x0010, 0x0010, vr::PN, patientName));
  ds->AddElement(DicomElement::FromText(0x0010, 0x0020, vr::LO, "ID-SAFE"));
  ds->AddElement(DicomElement::FromText(0x0020, 0x000D, vr::UI, "1.2.3.4.5"));
  ds->AddElement(DicomElement::FromText(0x0020, 0x000E, vr::UI, "1.2.3.4.5.6"));
  ds->AddElement(DicomElement::FromText(0x0028, 0x0004, vr::CS, "MONOCHROME2"));
  const uint16_t us[] = {1, 16, 16, 16, 12, 11, 0};
  const uint16_t tags[] = {0x0002, 0x0010, 0x0011, 0x0100, 0x0101, 0x0102, 0x0103};
  for (size_t i = 0; i < std::size(tags); ++i) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(us[i]), static_cast<uint8_t>(us[i] >> 8)};
    ds->AddElement(DicomElement::FromBytes(0x0028, tags[i], vr::US, bytes));
  }
  std::vector<uint8_t> pixels(16 * 16 * 2);
  for (size_t i = 0; i < pixels.size(); i += 2) pixels[i] = static_cast<uint8_t>(i);
  ds->AddElement(DicomElement::FromBytes(0x7FE0, 0x0010, vr::OW, pixels));
  DicomError error;
  EXPECT_TRUE(WriteDicomFile(path, FileLayout::PartTenImplicit, std::move(ds), &error))
      << error.ToString();
  return path;
}

// Runs tolmar with a file size limit of `bytes` on everything it writes. SIGXFSZ is
// ignored, so a write past the limit fails with EFBIG as on a full disk.
ToolResult RunTolmarWithSizeLimit(size_t bytes, const std::string& arguments) {
  return RunCommand("trap '' XFSZ; prlimit --fsize=" + std::to_string(bytes) + " '" TOLMAR_EXE
                    "' " + arguments);
}

// Root reads everything; without the two capabilities the permission bits apply to it too.
std::string AsUserWithoutOverride() {
  return ::geteuid() == 0 ? "setpriv --bounding-set=-dac_override,-dac_read_search " : "";
}

// ---- FIFOs ----

struct FifoCase {
  const char* name;
  const char* command;  // "%IN" is the FIFO, "%OUT" a file beside it
};

class FifoInput : public ::testing::TestWithParam<FifoCase> {};

// Before, the open of a FIFO without a writer blocked for ever; the command is guarded by
// `timeout` only so that such a hang fails the test instead of the whole run.
TEST_P(FifoInput, IsRefusedAtOnceAsNotARegularFile) {
  ScratchFolder folder;
  const std::string fifo = folder.File("pipe.dcm");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string arguments = GetParam().command;
  arguments.replace(arguments.find("%IN"), 3, Quote(fifo));
  if (const auto at = arguments.find("%OUT"); at != std::string::npos) {
    arguments.replace(at, 4, Quote(folder.File("out.bmp")));
  }
  const ToolResult r = RunCommand("timeout 60 '" TOLMAR_EXE "' " + arguments);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("pipe.dcm: is a FIFO, not a regular file"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(folder.File("out.bmp")));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FifoInput,
    ::testing::Values(FifoCase{"Dump", "dump %IN"}, FifoCase{"Pixels", "pixels %IN %OUT"},
                      FifoCase{"Convert", "convert %IN %OUT --layout explicit"},
                      FifoCase{"Render", "render %IN %OUT"}, FifoCase{"Scan", "scan %IN"},
                      FifoCase{"Frames", "frames %IN %OUT"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- full disk ----

struct FullDiskCase {
  const char* name;
  const char* command;  // "%IN" the image, "%OUT" the output file
  bool outputIsStdout;  // the command writes to standard output, redirected to %OUT
};

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, FailsTheCommandAndLeavesNoPartialOutput) {
  ScratchFolder folder;
  const std::string image = WriteImage(folder.File("in.dcm"));
  const std::string out = folder.File(GetParam().outputIsStdout ? "out.txt" : "out.bmp");
  std::string arguments = GetParam().command;
  arguments.replace(arguments.find("%IN"), 3, Quote(image));
  if (const auto at = arguments.find("%OUT"); at != std::string::npos) {
    arguments.replace(at, 4, Quote(out));
  }
  // Every output here is larger than its limit; every input was written before.
  const ToolResult r = RunTolmarWithSizeLimit(GetParam().outputIsStdout ? 30 : 300, arguments);
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_EQ(r.out, "") << "no success is reported";
  EXPECT_FALSE(r.err.empty());
  if (GetParam().outputIsStdout) {
    // Standard error is held to the same limit: the message starts within it.
    EXPECT_NE(r.err.find("tolmar: standard output"), std::string::npos) << r.err;
    EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"in.dcm", "out.txt"}));
  } else {
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"in.dcm"}) << "no partial output";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FullDisk,
    ::testing::Values(FullDiskCase{"StartFile", "start-file viewer %OUT %IN > /dev/null", false},
                      FullDiskCase{"Pixels", "pixels %IN %OUT", false},
                      FullDiskCase{"Render", "render %IN %OUT", false},
                      FullDiskCase{"Convert", "convert %IN %OUT --layout explicit", false},
                      FullDiskCase{"Dump", "dump %IN > %OUT", true},
                      FullDiskCase{"Scan", "scan %IN > %OUT", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FullDisk, StartFileDoesNotReportSuccess) {
  ScratchFolder folder;
  const std::string image = WriteImage(folder.File("in.dcm"));
  const ToolResult r = RunTolmarWithSizeLimit(
      300, "start-file viewer " + Quote(folder.File("QV1.tmp")) + " " + Quote(image));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out.find("files"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(folder.File("QV1.tmp"))) << "no 0-byte or partial start file";
}

TEST(FullDisk, ConvertOverAnExistingFileLeavesItAsItWas) {
  ScratchFolder folder;
  const std::string image = WriteImage(folder.File("in.dcm"));
  const std::string before = ReadBytes(image);
  const ToolResult r = RunTolmarWithSizeLimit(
      300, "convert " + Quote(image) + " " + Quote(image) + " --layout explicit");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(ReadBytes(image), before);
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"in.dcm"});
}

// ---- writing over existing files ----

TEST(WriteOver, ConvertOntoItsInputKeepsTheFileMode) {
  ScratchFolder folder;
  const std::string image = WriteImage(folder.File("in.dcm"));
  ASSERT_EQ(::chmod(image.c_str(), 0600), 0);
  const ToolResult r =
      RunTolmar("convert " + Quote(image) + " " + Quote(image) + " --layout explicit");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  struct stat info {};
  ASSERT_EQ(::stat(image.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_NE(ReadBytes(image).find("1.2.840.10008.1.2.1"), std::string::npos)
      << "the file was rewritten in explicit VR";
}

TEST(WriteOver, ConvertKeepsTheOwnerOfAFileItReplaces) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
  ScratchFolder folder;
  const std::string image = WriteImage(folder.File("in.dcm"));
  const std::string out = WriteImage(folder.File("out.dcm"));
  ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
  ASSERT_EQ(RunTolmar("convert " + Quote(image) + " " + Quote(out) + " --layout explicit").exitCode,
            0);
  struct stat info {};
  ASSERT_EQ(::stat(out.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
}

TEST(WriteOver, ConvertWritesThroughASymbolicLinkToItsTarget) {
  ScratchFolder folder;
  const std::string image = WriteImage(folder.File("in.dcm"));
  fs::create_directory(folder.File("real"));
  const std::string target = WriteImage(folder.File("real/target.dcm"), "OLD^CONTENT");
  const std::string link = folder.File("link.dcm");
  fs::create_symlink("real/target.dcm", link);
  const ToolResult r =
      RunTolmar("convert " + Quote(image) + " " + Quote(link) + " --layout explicit");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
  EXPECT_EQ(fs::read_symlink(link), fs::path("real/target.dcm"));
  const std::string written = ReadBytes(target);
  EXPECT_NE(written.find("SAFE^FILE"), std::string::npos) << "the target holds the new content";
  EXPECT_EQ(written.find("OLD^CONTENT"), std::string::npos);
  EXPECT_EQ(Names(folder.File("real")), std::set<std::string>{"target.dcm"});
}

// The temporary file beside a target with a 250-byte name must itself fit in a name.
TEST(WriteOver, ATargetNameNearTheLengthLimitIsWritten) {
  ScratchFolder folder;
  const std::string image = WriteImage(folder.File("in.dcm"));
  const std::string out = folder.File(std::string(246, 'L') + ".dcm");
  const ToolResult r = RunTolmar("convert " + Quote(image) + " " + Quote(out) + " --layout explicit");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::exists(out));
  EXPECT_EQ(Names(folder.Path()).size(), 2u);
}

// ---- interrupted writes ----

// A convert killed by SIGXFSZ half-way through its output (a real kill in the middle of
// the write) leaves its temporary file; scans must not read it as an image, and the next
// write of the same target removes it.
TEST(InterruptedWrite, LeavesATemporaryFileThatScanSkipsAndTheNextWriteRemoves) {
  ScratchFolder folder;
  const std::string image = WriteImage(folder.File("in.dcm"));
  const std::string out = folder.File("out.dcm");
  const ToolResult killed =
      RunCommand("prlimit --core=0 --fsize=300 '" TOLMAR_EXE "' convert " + Quote(image) + " " +
                 Quote(out) + " --layout explicit");
  EXPECT_NE(killed.exitCode, 0);
  ASSERT_EQ(Names(folder.Path()).size(), 2u) << "the killed write left its temporary file";
  EXPECT_FALSE(fs::exists(out));

  const ToolResult scan = RunTolmar("scan " + Quote(folder.Path()));
  EXPECT_EQ(scan.exitCode, 0) << scan.out << scan.err;
  EXPECT_EQ(scan.out, "header scan: 1 files read, 0 failed\n");

  ASSERT_EQ(RunTolmar("convert " + Quote(image) + " " + Quote(out) + " --layout explicit").exitCode,
            0);
  EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"in.dcm", "out.dcm"}));
}

// ---- unreadable input ----

TEST(UnreadableInput, ScanNamesUnreadableFilesAndFoldersAndCountsThemFailed) {
  ScratchFolder folder;
  WriteImage(folder.File("good.dcm"));
  const std::string secret = WriteImage(folder.File("secret.dcm"));
  fs::create_directory(folder.File("locked"));
  WriteImage(folder.File("locked/inside.dcm"));
  ASSERT_EQ(::chmod(secret.c_str(), 0), 0);
  ASSERT_EQ(::chmod(folder.File("locked").c_str(), 0), 0);
  const ToolResult r = RunCommand(AsUserWithoutOverride() + "'" TOLMAR_EXE "' scan " +
                                  Quote(folder.Path()));
  ::chmod(folder.File("locked").c_str(), 0700);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "header scan: 1 files read, 2 failed\n");
  EXPECT_NE(r.err.find(folder.File("locked") + ": cannot read folder: "), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(secret + ": cannot open file: Permission denied"), std::string::npos)
      << r.err;
}

// ---- compression kinds ----

class UnknownCompressionKind : public ::testing::TestWithParam<const char*> {};

TEST_P(UnknownCompressionKind, IsRefusedWithTheListOfKinds) {
  ScratchFolder folder;
  const std::string image = WriteImage(folder.File("in.dcm"));
  const ToolResult r = RunTolmar("convert " + Quote(image) + " " + Quote(folder.File("out.dcm")) +
                                 " --layout implicit --compress '" + GetParam() + "'");
  EXPECT_EQ(r.exitCode, 2);
  for (const char* kind : {"ZIP", "JPEGLOSSLESS", "JPEGLOSSY", "ELPEG"}) {
    EXPECT_NE(r.err.find(kind), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(folder.File("out.dcm")));
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnknownCompressionKind,
                         ::testing::Values("RLE", "zip", "BOGUS", "", "ZIPPY"),
                         [](const auto& info) {
                           const std::string kind = info.param;
                           return kind.empty() ? std::string("Empty") : kind;
                         });

TEST(CompressionKind, NoneWritesTheDecodedPixelsUncompressed) {
  ScratchFolder folder;
  const std::string image = WriteImage(folder.File("in.dcm"));
  const std::string zip = folder.File("zip.dcm");
  ASSERT_EQ(RunTolmar("convert " + Quote(image) + " " + Quote(zip) + " --layout implicit --compress ZIP")
                .exitCode,
            0);
  const std::string plain = folder.File("plain.dcm");
  const ToolResult r = RunTolmar("convert " + Quote(zip) + " " + Quote(plain) +
                                 " --layout implicit --compress NONE");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto ds = ReadDicomFile(plain, ReadMode::FullRead);
  ASSERT_TRUE(ds);
  EXPECT_EQ(ds->FindElement(0x0500, 0x0001), nullptr);
  const DicomElement* pixels = ds->FindElement(0x7FE0, 0x0010);
  ASSERT_TRUE(pixels && pixels->HasValue());
  EXPECT_EQ(pixels->length, 512u);
  EXPECT_EQ(pixels->Value()[254], 254);
}

// ---- start files ----

TEST(StartFile, RefusesAPathHoldingTheItemSeparator) {
  ScratchFolder folder;
  const std::string odd = WriteImage(folder.File("a;~;b.dcm"));
  const std::string plain = WriteImage(folder.File("plain.dcm"));
  const std::string out = folder.File("QV2.tmp");
  for (const std::string& input : {odd, folder.Path()}) {
    const ToolResult r = RunTolmar("start-file viewer " + Quote(out) + " " + Quote(plain) + " " +
                                   Quote(input));
    EXPECT_EQ(r.exitCode, 1) << input;
    EXPECT_NE(r.err.find("a;~;b.dcm: cannot be listed in a start file"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(out));
  }
  // A path ending in part of the separator would run into the next one.
  const std::string tail = WriteImage(folder.File("c;~"));
  EXPECT_EQ(RunTolmar("start-file viewer " + Quote(out) + " " + Quote(tail) + " " + Quote(plain))
                .exitCode,
            1);
  EXPECT_EQ(RunTolmar("start-file viewer " + Quote(out) + " " + Quote(plain)).exitCode, 0);
}

// ---- dump text ----

TEST(DumpText, KeepsControlBytesOfValuesAwayFromTheTerminal) {
  ScratchFolder folder;
  const std::string image =
      WriteImage(folder.File("in.dcm"), "EVIL\x1B]0;owned\a\r\n(0010,0020)00000004 X");
  const ToolResult r = RunTolmar("dump " + Quote(image));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char control : {'\x1B', '\a'}) {
    EXPECT_EQ(r.out.find(control), std::string::npos);
  }
  // Every line break is one of the dump's own: CR LF after a whole line.
  size_t lines = 0;
  for (size_t at = r.out.find('\n'); at != std::string::npos; at = r.out.find('\n', at + 1)) {
    ASSERT_GT(at, 0u);
    EXPECT_EQ(r.out[at - 1], '\r');
    ++lines;
  }
  EXPECT_EQ(r.out.find("\n(0010,0020)00000004 X"), std::string::npos) << "no forged element line";
  EXPECT_NE(r.out.find("EVIL.]0;owned...\r\n"), std::string::npos) << r.out;
  EXPECT_GT(lines, 3u);
}

}  // namespace
}  // namespace tolmar
