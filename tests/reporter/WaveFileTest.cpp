// The dictation's wave files: what our writer leaves is read by Python's wave
// module and by sox as the format and samples we wrote, and the reader names
// what is wrong with a file that is not a playable wave.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "dicom/ByteWriter.h"
#include "ReporterTestSupport.h"
#include "reporter/dictation/WaveFile.h"

namespace tolmar::reporter {
namespace {

// Builds count little-endian 16-bit samples that count up by 3 from start, each cut to 16 bits, so
// the result has 2 * count bytes; Samples(2, 6000) gives the bytes 70 17 73 17.
QByteArray Samples(int count, int start = 0) {
  QByteArray bytes;
  for (int i = 0; i < count; ++i) {
    const auto sample = static_cast<uint16_t>(start + i * 3);
    bytes.append(static_cast<char>(sample & 0xFF));
    bytes.append(static_cast<char>(sample >> 8));
  }
  return bytes;
}

// A file built chunk by chunk, for the reader's failures.
QByteArray Chunk(const char* id, const QByteArray& body, int64_t claimedSize = -1) {
  // The header is the four-byte id and then the 32-bit size, as ByteWriter writes them, and only
  // its first 8 bytes are kept; a non-negative claimedSize replaces the body's real size, so a
  // chunk can claim more bytes than follow it.
  ByteWriter writer;
  writer.Bytes(std::string_view(id, 4));
  writer.U32(static_cast<uint32_t>(claimedSize < 0 ? body.size() : claimedSize));
  QByteArray bytes(reinterpret_cast<const char*>(writer.Data().data()), 8);
  return bytes + body;
}

// With the defaults the 16-byte body is tag 1, mono, 8000 Hz, a byte rate of 8000 * 1 * 16 / 8 =
// 16000, a block align of 2 and 16 bits; FormatBody(2) changes only the tag.
QByteArray FormatBody(uint16_t tag = 1, uint16_t channels = 1, uint32_t rate = 8000, uint16_t bits = 16) {
  ByteWriter writer;
  writer.U16(tag);
  writer.U16(channels);
  writer.U32(rate);
  writer.U32(rate * channels * bits / 8);
  writer.U16(static_cast<uint16_t>(channels * bits / 8));
  writer.U16(bits);
  return QByteArray(reinterpret_cast<const char*>(writer.Data().data()),
                    static_cast<qsizetype>(writer.Data().size()));
}

// The RIFF size covers the four-byte form type and every chunk after it, so a wrong form such as
// "AVI " still comes with a well-formed header.
QByteArray Riff(const QByteArray& chunks, const char* form = "WAVE") {
  return Chunk("RIFF", QByteArray(form, 4) + chunks);
}

class WaveFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
  QString Write(const char* name, const QByteArray& bytes) {
    const QString path = m_dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  QTemporaryDir m_dir;
};

TEST_F(WaveFiles, WhatWeWriteIsReadByPythonAndSoxAsWritten) {
  TOLMAR_REQUIRE_ORACLE("python3");
  TOLMAR_REQUIRE_ORACLE("sox");
  const QString path = m_dir.filePath(QStringLiteral("dictation.wav"));
  WaveWriter writer;
  ASSERT_TRUE(writer.Create(path, kDictationFormat));
  // 3 buffers of 2000 bytes and a last one of 1001 bytes (odd: the data chunk is padded).
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(writer.Append(Samples(1000, i * 3000)));
  // 500 samples from 9000 make 1000 bytes, and the extra 0x7f byte brings this buffer to 1001, so
  // the data is 3 * 2000 + 1001 = 7001 bytes.
  ASSERT_TRUE(writer.Append(Samples(500, 9000) + QByteArray(1, '\x7f')));
  ASSERT_TRUE(writer.Finish());
  // RIFF header, "fmt " chunk of 18 bytes, data header, the data and its pad byte.
  EXPECT_EQ(QFile(path).size(), 12 + 26 + 8 + 7001 + 1);

  QString error;
  // Python prints the channels, the sample width in bytes, the rate, the frame count and the hex
  // of bytes 4000 to 4003 of the frames read; at 2 bytes a frame, byte 4000 is where frame 2000
  // starts.
  const QString python = test::RunProgram(
      QStringLiteral("python3"),
      {QStringLiteral("-c"),
       QStringLiteral("import wave,sys\n"
                      "w = wave.open(sys.argv[1], 'rb')\n"
                      "frames = w.readframes(w.getnframes())\n"
                      "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(), frames[4000:4004].hex())"),
       path},
      &error);
  // 7001 bytes are 3500 whole frames; frame 2000 starts the third buffer:
  // sample 6000 (0x1770), then 6003.
  EXPECT_EQ(python.trimmed(), QStringLiteral("1 2 8000 3500 70177317")) << error.toStdString();

  // The patterns allow any spacing around the colons, and "= 3500 samples" is the sample count in
  // sox's duration line.
  const QString sox = test::RunProgram(QStringLiteral("sox"), {QStringLiteral("--i"), path}, &error);
  EXPECT_TRUE(sox.contains(QRegularExpression(QStringLiteral("Channels\\s*:\\s*1\\n")))) << sox.toStdString() << error.toStdString();
  EXPECT_TRUE(sox.contains(QRegularExpression(QStringLiteral("Sample Rate\\s*:\\s*8000\\n")))) << sox.toStdString();
  EXPECT_TRUE(sox.contains(QRegularExpression(QStringLiteral("Precision\\s*:\\s*16-bit\\n")))) << sox.toStdString();
  EXPECT_TRUE(sox.contains(QStringLiteral("= 3500 samples"))) << sox.toStdString();
}

TEST_F(WaveFiles, TheReaderGivesBackTheSamplesInBlocks) {
  const QString path = m_dir.filePath(QStringLiteral("blocks.wav"));
  WaveWriter writer;
  ASSERT_TRUE(writer.Create(path, kDictationFormat));
  // 4000 samples are 8000 bytes, so reading 3200 at a time gives two full blocks and then 8000 -
  // 6400 = 1600 bytes.
  const QByteArray samples = Samples(4000);
  ASSERT_TRUE(writer.Append(samples));
  ASSERT_TRUE(writer.Finish());
  WaveReader reader;
  ASSERT_EQ(reader.Open(path), WaveReader::Failure::None);
  EXPECT_EQ(reader.Format(), kDictationFormat);
  EXPECT_EQ(PlaybackBlockBytes(reader.Format()), 3200);
  QByteArray all;
  QByteArray block;
  std::vector<qsizetype> sizes;
  while (reader.Read(3200, block) && !block.isEmpty()) {
    sizes.push_back(block.size());
    all += block;
  }
  EXPECT_EQ(sizes, (std::vector<qsizetype>{3200, 3200, 1600}));
  EXPECT_EQ(all, samples);
}

// Each case is one refused file: name becomes the test's suffix, null bytes mean no file is
// written, and message is the text Message must give for the failure.
struct BadFile {
  const char* name;
  QByteArray bytes;
  const char* message;
};

class BadWaveFiles : public WaveFiles, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadWaveFiles, AreRefusedWithTheirMessage) {
  const BadFile& bad = GetParam();
  // QByteArray() is null and leaves missing.wav absent, while the "empty" case's QByteArray("") is
  // empty but not null, so it writes a zero-byte file.
  const QString path = bad.bytes.isNull() ? m_dir.filePath(QStringLiteral("missing.wav")) : Write("bad.wav", bad.bytes);
  WaveReader reader;
  EXPECT_EQ(WaveReader::Message(reader.Open(path)), QString::fromLatin1(bad.message));
}

// The cases cover a bad RIFF or WAVE header, a missing format chunk, a format chunk that is short,
// runs past the end or has tag 2, and a data chunk that never follows the format.
INSTANTIATE_TEST_SUITE_P(
    Files, BadWaveFiles,
    ::testing::Values(
        BadFile{"missing", QByteArray(), "unable to open Sound MM File"},
        BadFile{"not_riff", QByteArray("RIFX\x10\0\0\0WAVE", 12), "Error descending into file"},
        BadFile{"not_wave", Riff(Chunk("fmt ", FormatBody()), "AVI "), "Error descending into file"},
        BadFile{"empty", QByteArray(""), "Error descending into file"},
        BadFile{"no_format", Riff(Chunk("data", Samples(10))), "Error descending in file"},
        BadFile{"format_too_short", Riff(Chunk("fmt ", FormatBody().left(12)) + Chunk("data", Samples(4))),
                "Error ascending in File"},
        BadFile{"format_past_the_end", Riff(Chunk("fmt ", FormatBody(), 4000)), "Error ascending in File"},
        BadFile{"compressed", Riff(Chunk("fmt ", FormatBody(2)) + Chunk("data", Samples(4))), "Error ascending in File"},
        BadFile{"no_data", Riff(Chunk("fmt ", FormatBody()) + Chunk("LIST", QByteArray("info"))),
                "error reading data chunk"}),
    [](const auto& info) { return std::string(info.param.name); });

// The LIST chunk ahead of the format has to be stepped over, and the data chunk claims 1000000
// bytes but holds 20, which DataBytes reports instead.
TEST_F(WaveFiles, ADataChunkClaimingMoreThanTheFileHoldsPlaysWhatIsThere) {
  const QString path =
      Write("short.wav", Riff(Chunk("LIST", QByteArray("ab")) + Chunk("fmt ", FormatBody()) +
                              Chunk("data", Samples(10), 1000000)));
  WaveReader reader;
  ASSERT_EQ(reader.Open(path), WaveReader::Failure::None);
  EXPECT_EQ(reader.DataBytes(), 20U);
  QByteArray block;
  ASSERT_TRUE(reader.Read(3200, block));
  EXPECT_EQ(block, Samples(10));
}

}  // namespace
}  // namespace tolmar::reporter
