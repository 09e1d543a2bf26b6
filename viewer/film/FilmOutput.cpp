#include "viewer/film/FilmOutput.h"

#include <QFileInfo>
#include <atomic>
#include <cstring>

#include "suite/GeneralValues.h"
#include "suite/SharedMemory.h"
#include "viewer/CPictoriumDoc.h"
#include "viewer/export/OutputWindows.h"
#include "viewer/film/FilmHandOver.h"

namespace tolmar::viewer {
namespace {

constexpr int kWindowLookups = 7;
constexpr int kLookupPauseMs = 1000;

// Ends the wait cursor however the output ends.
class WaitCursor {
 public:
  explicit WaitCursor(FilmOutputHost& host) : m_host(host) { m_host.SetWaitCursor(true); }
  ~WaitCursor() { m_host.SetWaitCursor(false); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  FilmOutputHost& m_host;
};

// The area's first 32-bit word is the busy flag shared with the film program, accessed atomically
// in place.
std::atomic_ref<uint32_t> FirstWord(suite::SharedMemory& area) {
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(area.Data()));
}

}  // namespace

FilmProgram FilmProgram::Read() {
  FilmProgram settings;
  settings.windowTitle = suite::SiblingWindowTitle(suite::SiblingProgram::Pellicor);
  settings.fileName = suite::PellicorFileName();
  // A missing value reads as 1, which means bring the window up.
  settings.bringUp =
      suite::ReadSharedInt(QStringLiteral("PrintFilm"), QStringLiteral("BringUp"), 1) > 0;
  return settings;
}

QString FilmProgramPath(const QString& programFolder, const QString& fileName) {
  const QString path = programFolder + fileName;
  // The path is used as it stands when it exists or the name has no ".exe" ending. Otherwise
  // "film.exe" falls back to "film" when only that file exists.
  if (QFileInfo(path).isFile() || !fileName.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
    return path;
  const QString bare = path.left(path.size() - 4);
  return QFileInfo(bare).isFile() ? bare : path;
}

FilmOutcome SendToFilm(CPictoriumDoc& doc, const FilmProgram& settings,
                       const QString& programFolder, const QString& viewerTitle,
                       const OutputWindows& windows, FilmOutputHost& host) {
  WaitCursor cursor(host);
  const QString& title = settings.windowTitle;
  if (!windows.Find(title)) {
    if (!host.StartProgram(FilmProgramPath(programFolder, settings.fileName))) {
      host.ShowMessage(film_message::kNotFound, {});
      return FilmOutcome::NotStarted;
    }
    bool found = false;
    // This polls up to seven times one second apart, about seven seconds, before reporting that
    // the program is still starting.
    for (int look = 0; look < kWindowLookups && !found; ++look) {
      host.Pause(kLookupPauseMs);
      found = windows.Find(title);
    }
    if (!found) {
      host.ShowMessage(film_message::kStarting, {});
      return FilmOutcome::Starting;
    }
  } else if (settings.bringUp) {
    windows.PlaceBehind(title, viewerTitle);
  }

  FilmOutcome outcome = FilmOutcome::Sent;
  QStringList cut;
  {
    // The area lives only in this block, so it is released before the command is sent.
    auto area = suite::SharedMemory::Open(FilmSwapName());
    if (!area) {
      host.ShowMessage(film_message::kOpenFailed, {});
      return FilmOutcome::OpenFailed;
    }
    FilmJob job = BuildFilmJob(doc, area->Size());
    if (job.bytes.empty() || area->Size() < sizeof(uint32_t)) {
      host.ShowMessage(film_message::kMapFailed, {});
      return FilmOutcome::MapFailed;
    }
    // The area is claimed only when the flag is 0, meaning the film program has taken the previous
    // job. Otherwise the user is told it is busy, but the command is still sent below.
    uint32_t expected = 0;
    if (!FirstWord(*area).compare_exchange_strong(expected, kFilmAreaWriting,
                                                  std::memory_order_acq_rel)) {
      host.ShowMessage(film_message::kBusy, {});
      outcome = FilmOutcome::Busy;
    } else {
      // The job's own busy word is skipped. The body is copied first, and the release store of 1
      // then lets a reader that sees the flag also see the whole job.
      std::memcpy(area->Data() + sizeof(uint32_t), job.bytes.data() + sizeof(uint32_t),
                  job.bytes.size() - sizeof(uint32_t));
      FirstWord(*area).store(1, std::memory_order_release);
      if (job.Cut()) cut = {QString::number(job.cellsWanted), QString::number(job.cellsWritten)};
    }
  }
  // The command goes out for both the Sent and Busy outcomes; its result is not checked.
  windows.SendCommand(title, kFilmJobCommand);
  // Told once the film program has its job, so that it prints while the user reads.
  if (!cut.isEmpty()) host.ShowMessage(film_message::kJobCut, cut);
  return outcome;
}

}  // namespace tolmar::viewer
