/*
 * Builds and serialises a Relayhouse command record. Make fills the fields and stamps a request
 * label. Encode lays out fixed-size header fields and then the variable command text. ToCommand
 * passes the same fields on as a suite command.
 */
#include "archive/launch/RelayhouseCommandRecord.h"

#include <QDeadlineTimer>
#include <atomic>

#include "dicom/ByteWriter.h"
#include "suite/Gb18030.h"

namespace tolmar::archive {
namespace {

// Shared by every Make call. The atomic increment gives concurrent callers distinct numbers.
std::atomic<long> g_runningNumber{0};

constexpr std::size_t kSpare16 = 16;
constexpr std::size_t kSpare32 = 32;

// A fixed field keeps its last byte for the terminator.
void WriteField(ByteWriter& writer, const QString& text, std::size_t size) {
  // The text is cut to size - 1 bytes after conversion. For example, a 40-byte peer in a 32-byte
  // field keeps 31 bytes and the terminator.
  const QByteArray bytes = suite::ToGb18030(text).left(static_cast<qsizetype>(size - 1));
  writer.FixedText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                        size);
}

}  // namespace

RelayhouseCommandRecord RelayhouseCommandRecord::Make(int32_t code, const QString& device,
                                                      const QString& peer, const QString& level,
                                                      const QString& commandText) {
  RelayhouseCommandRecord record;
  record.code = code;
  record.device = device;
  record.peer = peer;
  record.level = level;
  record.commandText = commandText;
  const qint64 tick = QDeadlineTimer::current().deadline() % 4096;
  // The tick comes first and the incremented number second. Tick 37 on the fifth record gives
  // "375".
  record.requestLabel = QStringLiteral("%1%2").arg(tick).arg(++g_runningNumber);
  return record;
}

std::vector<uint8_t> RelayhouseCommandRecord::Encode() const {
  ByteWriter writer;
  writer.U32(1);
  writer.U32(2);
  writer.I32(code);
  writer.U32(0);
  writer.U32(0);
  // The label is written twice, into two consecutive 32-byte fields.
  WriteField(writer, requestLabel, kLabelSize);
  WriteField(writer, requestLabel, kLabelSize);
  WriteField(writer, {}, kSpare16);
  WriteField(writer, {}, kSpare32);
  WriteField(writer, peer, kPeerSize);
  WriteField(writer, {}, kSpare32);
  WriteField(writer, device, kDeviceSize);
  WriteField(writer, {}, kSpare16);
  WriteField(writer, {}, kSpare16);
  // The header ends here. The offsets are 20 bytes of integers, then 32+32+16+32+32+32+32+16+16+34
  // bytes of fields, which totals 294, matching kCommandTextOffset.
  WriteField(writer, level, kLevelSize);
  const QByteArray text = suite::ToGb18030(commandText);
  writer.Bytes(std::string_view(text.constData(), static_cast<size_t>(text.size())));
  // The command text has no fixed size. A single zero byte ends it.
  writer.Bytes(std::string_view("\0", 1));
  return writer.Take();
}

suite::RelayhouseCommand RelayhouseCommandRecord::ToCommand() const {
  // The suite command takes commandText before level, unlike the field order here.
  return {code, device, peer, commandText, level};
}

}  // namespace tolmar::archive
