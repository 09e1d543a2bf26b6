#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// The capture component's methods. This stand-in has no video device: a
// grabbed frame is a test picture (colour bars, the patient's name and the
// time) written as the device's image format into its image path.
//   1 Initialise(image format "JPG"|"BMP", image path, file prefix)
//   2 SetPatient(station text, study UID, patient name)
//   4 Close(0)                      5 StartGrab()
//   6 StopGrab(out: file of the frame grabbed)
//   7 GrabOne(out: file)            10 ShowWindow(shown)
//   11 IsWindowShown() -> 0 or 1    14 ImageCount() -> n
//   15 ClearImages()
// Each answers 0 when done (11 and 14 answer their value); 2 when asked to
// stop a grab that was not started, 3 when the frame cannot be written.
class CaptureService {
 public:
  QVariant Answer(int method, QVariantList& arguments);
  bool CloseRequested() const { return m_closeRequested; }

 private:
  int Grab(QVariantList& arguments);

  QString m_format = QStringLiteral("JPG");
  QString m_folder;
  QString m_prefix = QStringLiteral("VC");
  QString m_patient;
  QString m_studyUid;
  bool m_grabbing = false;
  bool m_shown = false;
  bool m_closeRequested = false;
  QStringList m_files;
};
