#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "suite/WindowMessenger.h"

class QLabel;
class QListWidget;

namespace tolmar::suite {
class SharedMemory;
}

namespace pellicor {

// The first word of the swap area: free, a job ready (the viewer's busy flag),
// the job taken by this program, or a viewer still writing.
enum class AreaState : uint32_t { Free = 0, Ready = 1, Taken = 2, Writing = 3 };

// The film program's window: it owns the window title the viewer finds it by
// and the swap area "QV_KT_MFSwapFile" of 163840 bytes. On command 32854 it
// takes the job waiting there (only a ready job, and only once: the first
// word goes from 1 to 2 in one atomic step), lays the images out on a film
// sheet, prints it (to a PDF file when no printer is set up or General
// "PrintFilm"/"PdfFolder" names a folder) and frees the area.
class PellicorWindow : public QMainWindow {
  Q_OBJECT
 public:
  PellicorWindow(QString title, QString programFolder);
  ~PellicorWindow() override;

  // Creates the swap area and claims the title (false when another film
  // program runs); a job left ready is taken at once, a claim left by a
  // program that died is undone.
  bool Start(QString* error);
  // Command 32854.
  void TakeJob();

 private:
  void PrintJob();
  void Log(const QString& line);
  // Where the sheet goes: a new PDF file, or the system's printer (empty).
  QString PdfTarget();

  QString m_title;
  QString m_programFolder;
  tolmar::suite::WindowEndpoint m_endpoint;
  std::unique_ptr<tolmar::suite::SharedMemory> m_area;
  std::vector<uint8_t> m_job;
  bool m_printing = false;
  bool m_ownsArea = false;
  int m_holdMs = 0;
  QLabel* m_preview = nullptr;
  QListWidget* m_log = nullptr;
};

}  // namespace pellicor
