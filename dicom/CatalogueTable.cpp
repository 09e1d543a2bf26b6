/*
 * Loads a table as two files read whole into memory: a data file of fixed-size records after a
 * header, and an optional memo file of keyed text blocks. Open derives both file names, checks the
 * headers and counts the records actually present, then sets a cursor that First and Move shift
 * and ReadRecord reads at. Every failure goes through Fail, which closes the table and keeps the
 * reason. ReadMemo scans the memo blocks for a key, independent of the cursor.
 */
#include "CatalogueTable.h"

#include "FileAccess.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace tolmar {

namespace {

// Reads a little-endian 32-bit value; any offset whose four bytes are not all present gives 0, so
// short headers read as zero fields.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
  if (offset + 4 > bytes.size()) return 0;
  return static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
         (static_cast<uint32_t>(bytes[offset + 2]) << 16) |
         (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

// Reads the file in 64 KiB chunks; false when it cannot be opened or a read error occurs.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  FilePtr in = OpenInputFile(path, nullptr);
  if (!in) return false;
  bytes.clear();
  uint8_t chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, in.get())) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  return !std::ferror(in.get());
}

}  // namespace

// A name already ending in ".db" (any case, trailing blanks dropped) is used as the data file, and
// its memo file swaps the suffix: "scan.DB  " gives "scan.DB" and "scan.mem". Any other name gets
// both suffixes appended to the name as given.
void CatalogueTable::FileNames(const std::string& name, std::string& dataFile,
                               std::string& memoFile) {
  std::string trimmed = name;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  if (trimmed.size() >= 3 && trimmed[trimmed.size() - 3] == '.' &&
      lower(trimmed[trimmed.size() - 2]) == 'd' && lower(trimmed.back()) == 'b') {
    dataFile = trimmed;
    memoFile = trimmed.substr(0, trimmed.size() - 3) + ".mem";
  } else {
    dataFile = name + ".db";
    memoFile = name + ".mem";
  }
}

// Closing first means a failed Open never leaves a half-loaded table marked open; returns false so
// callers can return it directly.
bool CatalogueTable::Fail(std::string reason) {
  Close();
  m_failure = std::move(reason);
  return false;
}

bool CatalogueTable::Open(const std::string& name) {
  Close();
  m_failure.clear();
  FileNames(name, m_dataFile, m_memoFile);
  if (!ReadWholeFile(m_dataFile, m_data)) return Fail(m_dataFile + ": cannot be read");
  // The byte 32 flag decides whether a memo file is loaded; bytes 48, 56 and 60 give record size,
  // promised count and a table value.
  if (m_data.size() < kHeaderSize) return Fail(m_dataFile + ": header is short");
  const bool hasMemo = m_data[32] != 0;
  const auto recordSize = static_cast<int32_t>(U32At(m_data, 48));
  const auto count = static_cast<int32_t>(U32At(m_data, 56));
  m_tableValue = static_cast<int32_t>(U32At(m_data, 60));
  if (recordSize <= 0) return Fail(m_dataFile + ": record size is not positive");
  // A header may promise more records than were written; only whole records count.
  const size_t present = (m_data.size() - kHeaderSize) / static_cast<size_t>(recordSize);
  m_recordSize = recordSize;
  // A negative count counts as zero. Example: a count of 10, record size 100 and 350 bytes after
  // the header give present 3, so m_count is 3.
  m_count = static_cast<int>(std::min<size_t>(present, static_cast<size_t>(std::max(count, 0))));
  if (hasMemo) {
    if (!ReadWholeFile(m_memoFile, m_memo)) return Fail(m_memoFile + ": cannot be read");
    if (m_memo.size() < kHeaderSize) return Fail(m_memoFile + ": header is short");
    // The used length from the memo header is capped at the bytes actually after the header, so
    // block scans stay inside m_memo.
    m_memoUsed = std::min<size_t>(U32At(m_memo, 52), m_memo.size() - kHeaderSize);
    m_memoValue = static_cast<int32_t>(U32At(m_memo, 60));
  }
  m_open = true;
  // An empty table starts with the cursor before the first record.
  m_index = m_count != 0 ? 0 : -1;
  return true;
}

void CatalogueTable::Close() {
  m_data.clear();
  // shrink_to_fit releases the buffers' memory, not just their contents.
  m_data.shrink_to_fit();
  m_memo.clear();
  m_memo.shrink_to_fit();
  m_memoUsed = 0;
  m_recordSize = 0;
  m_count = 0;
  m_index = -1;
  m_tableValue = 0;
  m_memoValue = 0;
  m_open = false;
}

void CatalogueTable::First() {
  if (m_open && m_count != 0) m_index = 0;
}

// The target is computed in long long so a large delta cannot overflow, then clamped to -1 (before
// the first) or m_count (past the last).
void CatalogueTable::Move(int delta) {
  const long long target = static_cast<long long>(m_index) + delta;
  if (target < 0) {
    m_index = -1;
  } else if (target > m_count) {
    m_index = m_count;
  } else {
    m_index = static_cast<int>(target);
  }
}

bool CatalogueTable::ReadRecord(std::span<uint8_t> buffer) const {
  // Both cursor positions outside the records refuse, as does a buffer smaller than one record.
  if (!m_open || AtEnd() || AtStart()) return false;
  if (buffer.size() < static_cast<size_t>(m_recordSize)) return false;
  const size_t offset = kHeaderSize + static_cast<size_t>(m_index) * m_recordSize;
  std::copy_n(m_data.begin() + static_cast<std::ptrdiff_t>(offset), m_recordSize, buffer.begin());
  return true;
}

bool CatalogueTable::ReadRecord(std::vector<uint8_t>& buffer) const {
  if (!m_open) return false;
  // The buffer is resized to one record even when the read then refuses.
  buffer.resize(static_cast<size_t>(m_recordSize));
  return ReadRecord(std::span<uint8_t>(buffer));
}

// Blocks are an 8-byte header (key, length) then the text. The scan stops at the first key above
// the one sought, so it relies on blocks stored in ascending key order.
std::optional<std::string> CatalogueTable::ReadMemo(uint32_t key) const {
  size_t position = kHeaderSize;
  const size_t end = kHeaderSize + m_memoUsed;
  while (position + 8 <= end) {
    const uint32_t blockKey = U32At(m_memo, position);
    const uint32_t length = U32At(m_memo, position + 4);
    if (blockKey > key) return std::nullopt;
    if (length > end - position - 8) return std::nullopt;  // block runs past the used bytes
    if (blockKey == key) {
      const auto first = m_memo.begin() + static_cast<std::ptrdiff_t>(position + 8);
      std::string text(first, first + length);
      // The text is zero-terminated within its block when the writer added one.
      if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
      return text;
    }
    position += 8 + static_cast<size_t>(length);
  }
  return std::nullopt;
}

}  // namespace tolmar
