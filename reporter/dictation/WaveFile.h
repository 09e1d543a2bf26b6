#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>

#include "reporter/dictation/PcmFormat.h"

namespace tolmar::reporter {

// Writes a RIFF "WAVE" file: the "fmt " chunk (the 18-byte format record with
// no extra bytes), then a "data" chunk whose samples are appended as they
// come. The RIFF and data sizes are written as 0 first and fixed when the file
// is finished.
class WaveWriter {
 public:
  WaveWriter() = default;
  ~WaveWriter();
  WaveWriter(const WaveWriter&) = delete;
  WaveWriter& operator=(const WaveWriter&) = delete;

  bool Create(const QString& path, const PcmFormat& format);
  bool Append(const QByteArray& samples);
  // Fixes the chunk sizes and closes the file.
  bool Finish();
  bool IsOpen() const { return m_file.isOpen(); }
  const QString& Path() const { return m_path; }
  uint32_t DataBytes() const { return m_dataBytes; }
  const QString& Error() const { return m_error; }

 private:
  bool Fail(const QString& reason);

  QFile m_file;
  QString m_path;
  qint64 m_dataSizeOffset = 0;
  uint32_t m_dataBytes = 0;
  QString m_error;
};

// Reads the samples of a wave file: finds the "WAVE" RIFF chunk, its "fmt "
// chunk and then its "data" chunk. Every size is checked against the file; a
// data chunk that claims more than the file holds is read as far as it goes.
class WaveReader {
 public:
  enum class Failure {
    None,
    CannotOpen,    // "unable to open Sound MM File"
    NotWave,       // "Error descending into file"
    NoFormat,      // "Error descending in file"
    BadFormat,     // "Error ascending in File": a format chunk that cannot be used
    NoData,        // "error reading data chunk"
  };

  Failure Open(const QString& path);
  const PcmFormat& Format() const { return m_format; }
  uint32_t DataBytes() const { return m_dataBytes; }
  // The next bytes of the data chunk, at most maxBytes; empty at its end.
  // False on a read error ("Error reading WAVE file\n").
  bool Read(qint64 maxBytes, QByteArray& out);
  void Close() { m_file.close(); }

  // The message a failure shows.
  static QString Message(Failure failure);

 private:
  QFile m_file;
  PcmFormat m_format;
  uint32_t m_dataBytes = 0;
  uint32_t m_readBytes = 0;
};

}  // namespace tolmar::reporter
