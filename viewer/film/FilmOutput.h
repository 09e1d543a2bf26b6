#pragma once

#include <QString>
#include <QStringList>

namespace tolmar::viewer {

class CPictoriumDoc;
class OutputWindows;

// Messages of the film output.
namespace film_message {
inline constexpr int kNotFound = 190;    // the program cannot be started
inline constexpr int kBusy = 192;        // the film program has not taken the last job yet
inline constexpr int kMapFailed = 194;   // the swap area is unusable (too small)
inline constexpr int kOpenFailed = 196;  // the swap area does not exist
inline constexpr int kStarting = 199;    // started, but its window has not appeared
inline constexpr int kJobCut = 421;      // "%d cells, only the first %d sent"
}  // namespace film_message

// The film program's command: a job is waiting in the swap area.
inline constexpr int kFilmJobCommand = 32854;

// The film program as General names it: its window title, its file and
// whether it is brought forward.
struct FilmProgram {
  QString windowTitle = QStringLiteral("Pellicor");   // "PellicorName"
  QString fileName = QStringLiteral("Pellicor.EXE");  // "Pellicor file name"
  bool bringUp = true;                                // "PrintFilm"/"BringUp" > 0
  static FilmProgram Read();
};

// The program to start: the program folder followed by the file name. A
// Windows name ("Pellicor.EXE") that is not there is looked up without its
// ".exe", the way the suite names its programs on this platform.
QString FilmProgramPath(const QString& programFolder, const QString& fileName);

// What the film output needs from the program around it.
class FilmOutputHost {
 public:
  virtual ~FilmOutputHost() = default;
  virtual void ShowMessage(int id, const QStringList& arguments) = 0;
  virtual void SetWaitCursor(bool on) = 0;
  virtual bool StartProgram(const QString& path) = 0;
  // Waits while the program starts (the window keeps painting).
  virtual void Pause(int milliseconds) = 0;
};

enum class FilmOutcome { Sent, Busy, NotStarted, Starting, OpenFailed, MapFailed };

// Film output of the document's selected cells:
//  1. find the film program's window; start it when it is not running and
//     look for its window up to 7 times a second apart (190, 199);
//  2. an already running program is put behind the viewer (with "BringUp");
//  3. open the swap area (196) and check it holds at least the job's
//     records (194);
//  4. claim the area: its first word goes from 0 to "being written" in one
//     atomic step, so two viewers can never write into one area; when it is
//     not 0 the film program is busy (192) and nothing is written;
//  5. write the job, then set the first word to 1 with release order, so the
//     film program never reads a job half written; a job cut short tells the
//     user how many of its cells were sent (421);
//  6. in every case after the area was opened, send the window command 32854.
FilmOutcome SendToFilm(CPictoriumDoc& doc, const FilmProgram& settings,
                       const QString& programFolder, const QString& viewerTitle,
                       const OutputWindows& windows, FilmOutputHost& host);

// The first word of the swap area while a viewer writes its job: not 0, so
// every other viewer finds the area busy, and not 1, so the film program
// takes nothing yet.
inline constexpr uint32_t kFilmAreaWriting = 3;

}  // namespace tolmar::viewer
