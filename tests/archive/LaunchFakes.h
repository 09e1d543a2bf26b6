/*
 * Test doubles for the archive launcher's services, plus writers for catalogue table files.
 * RecordingStarter keeps every launch together with a snapshot of the start file named by its
 * first argument. ScriptedPrompts answers questions from a queue, and FakeClock moves only when
 * slept. FakeRelayhouse and FakeAutomation hold a shared_ptr to a struct the test also keeps, so
 * the test can change answers between calls and read what was sent even after the launcher has
 * dropped the object its factory made.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <deque>
#include <memory>
#include <vector>

#include "archive/launch/ArchiveLauncher.h"
#include "suite/RelayhouseWait.h"
#include "suite/WaitClock.h"

namespace tolmar::archive::test {

// Records what would have been started.
class RecordingStarter : public ProgramStarter {
 public:
  // Returned from every Start; the launch is recorded whether or not it succeeds.
  bool succeed = true;
  struct Launch {
    QString program;
    QStringList arguments;
    QByteArray startFile;  // the start file as it was when the program started
  };
  std::vector<Launch> started;

  // The start file is read at call time, so its bytes survive even if it is removed afterwards; a
  // missing or unreadable file leaves startFile empty.
  bool Start(const QString& program, const QStringList& arguments) override {
    Launch start{program, arguments, {}};
    if (!arguments.isEmpty()) {
      QFile file(arguments.first());
      if (file.open(QIODevice::ReadOnly)) start.startFile = file.readAll();
    }
    started.push_back(start);
    return succeed;
  }
};

class ScriptedPrompts : public suite::RelayhousePrompts {
 public:
  std::deque<bool> answers;  // Yes/No in turn; No when exhausted
  // Each shown message as (id, text), in the order shown.
  std::vector<std::pair<int, QString>> messages;
  // Ids of every question asked, including those answered No because the queue ran out.
  std::vector<int> asked;

  void ShowMessage(int messageId, const QString& text) override {
    messages.emplace_back(messageId, text);
  }
  bool AskYesNo(int messageId, const QString&) override {
    asked.push_back(messageId);
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // Gives 0 when nothing was shown, so comparing with a message id fails instead of reading an
  // empty vector.
  int LastMessage() const { return messages.empty() ? 0 : messages.back().first; }
};

// Time passes only when the waiting rule sleeps.
class FakeClock : public suite::WaitClock {
 public:
  // Truncates: 1,000,000,001,500 ms gives 1,000,000,001 s, so one second passes only after 1000 ms
  // of sleeps.
  std::int64_t WholeSeconds() override { return m_ms / 1000; }
  void Sleep(int milliseconds) override { m_ms += milliseconds; }

 private:
  // Starts at 10^12 ms, that is 10^9 whole seconds.
  std::int64_t m_ms = 1'000'000'000'000;
};

// A Relayhouse that records its commands and answers as scripted.
class FakeRelayhouse : public suite::RelayhouseConnection {
 public:
  struct Script {
    // Zero accepts the command; any other value is returned as the error code and the output text
    // becomes "refused".
    int addResult = 0;
    int finalState = kFinished;  // kInProgress: never finishes
    QString answer;
    // Filled by AddCommand before the result is decided, so refused commands are listed too.
    std::vector<suite::RelayhouseCommand> added;
  };
  explicit FakeRelayhouse(std::shared_ptr<Script> script) : m_script(std::move(script)) {}

  int AddCommand(int code, const QString& device, const QString& peer, const QString& commandText,
                 const QString& level, QString& out) override {
    m_script->added.push_back({code, device, peer, commandText, level});
    out = m_script->addResult == 0 ? QStringLiteral("R1") : QStringLiteral("refused");
    return m_script->addResult;
  }
  // Ignores which request is asked about and reports the same state on every poll; kInProgress
  // keeps a waiting loop polling until it gives up.
  int QueryCommand(const QString&, const QString&, QString& out) override {
    out = m_script->answer;
    return m_script->finalState;
  }

 private:
  std::shared_ptr<Script> m_script;
};

// An automation object that records its calls and answers with a result.
class FakeAutomation : public AutomationClient {
 public:
  struct Calls {
    // Method number and arguments as passed in, recorded before out replaces the last argument.
    std::vector<std::pair<int, QVariantList>> calls;
    int result = 0;
    QVariant out;  // written into the last argument of method 1
  };
  explicit FakeAutomation(std::shared_ptr<Calls> calls) : m_calls(std::move(calls)) {}
  // Always reports a successful call; the last argument is replaced only for method 1, a non-empty
  // argument list and a valid out.
  bool Invoke(int method, QVariantList& arguments, QVariant& result, QString*) override {
    m_calls->calls.emplace_back(method, arguments);
    if (method == 1 && !arguments.isEmpty() && m_calls->out.isValid())
      arguments.back() = m_calls->out;
    result = m_calls->result;
    return true;
  }

 private:
  std::shared_ptr<Calls> m_calls;
};

// Catalogue table files: a 128-byte header and fixed-size records.
inline bool WriteCatalogueTable(const QString& path, int recordSize,
                                const std::vector<QByteArray>& records) {
  // 128 zero bytes; the record size goes at offset 48 and the record count at 56, each as a
  // little-endian 32-bit integer.
  QByteArray bytes(128, '\0');
  auto put = [&](int offset, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(48, recordSize);
  put(56, static_cast<int32_t>(records.size()));
  // Taken by value so each copy is padded with zeros or cut to recordSize, e.g. an 8-byte series
  // record stays 8 bytes.
  for (QByteArray record : records) {
    record.resize(recordSize, '\0');
    bytes += record;
  }
  QFile file(path);
  // True only when the file opens and every byte is written.
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Grows the record with zeros as needed, then writes little-endian: 7 at offset 296 fills bytes
// 296..299 with 07 00 00 00.
inline void PutInt(QByteArray& record, int offset, int32_t value) {
  if (record.size() < offset + 4) record.resize(offset + 4, '\0');
  for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Grows the record so a zero byte follows the text; when the record is already longer, the
// terminator is whatever zero byte is already there.
inline void PutText(QByteArray& record, int offset, const QByteArray& text) {
  if (record.size() < offset + text.size() + 1) record.resize(offset + text.size() + 1, '\0');
  for (int i = 0; i < text.size(); ++i) record[offset + i] = text[i];
}

}  // namespace tolmar::archive::test
