/*
 * Answers the numbered calls of the capture component and keeps their settings between calls:
 * method 1 sets the image format, folder and file prefix, method 2 the patient name, and method 5
 * arms a grab that method 6 then takes. Grab paints a 640 x 480 test frame from that state and
 * saves it under the next free numbered name. It records the path in m_files, which methods 14 and
 * 15 count and delete, and hands the path back through the first argument.
 */
#include "CaptureService.h"

#include <QDateTime>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>

namespace {

// Grab uses this whenever method 1 left the folder empty or was never called.
QString DefaultFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/tolmar/capture");
}

// True only for exactly count arguments that all hold a QString; other types are refused, not
// converted.
bool AreTexts(const QVariantList& arguments, int count) {
  if (arguments.size() != count) return false;
  for (const QVariant& argument : arguments) {
    if (argument.metaType().id() != QMetaType::QString) return false;
  }
  return true;
}

}  // namespace

// An invalid QVariant answers a wrong argument list or an unknown method number.
QVariant CaptureService::Answer(int method, QVariantList& arguments) {
  switch (method) {
    case 1:
      if (!AreTexts(arguments, 3)) return {};
      // After trimming, any format text other than BMP, in any letter case, selects JPG.
      m_format = arguments[0].toString().trimmed().toUpper() == QStringLiteral("BMP")
                     ? QStringLiteral("BMP")
                     : QStringLiteral("JPG");
      m_folder = arguments[1].toString().trimmed();
      // An empty prefix keeps the one set before, VC at first.
      if (!arguments[2].toString().trimmed().isEmpty())
        m_prefix = arguments[2].toString().trimmed();
      return 0;
    case 2:
      if (!AreTexts(arguments, 3)) return {};
      m_studyUid = arguments[1].toString();
      m_patient = arguments[2].toString();
      return 0;
    case 4:
      m_closeRequested = true;
      m_grabbing = false;
      return 0;
    case 5:
      m_grabbing = true;
      return 0;
    case 6:
      if (arguments.size() != 1) return {};
      if (!m_grabbing) return 2;
      // The flag is cleared before grabbing, so a failed write still ends the grab.
      m_grabbing = false;
      return Grab(arguments);
    case 7:
      if (arguments.size() != 1) return {};
      return Grab(arguments);
    case 10:
      if (arguments.size() != 1) return {};
      m_shown = arguments[0].toBool();
      return 0;
    case 11:
      return m_shown ? 1 : 0;
    case 14:
      return static_cast<int>(m_files.size());
    case 15:
      // Deletes the written files from disk, not only from the list.
      for (const QString& file : m_files) QFile::remove(file);
      m_files.clear();
      return 0;
    default:
      return {};
  }
}

int CaptureService::Grab(QVariantList& arguments) {
  QImage frame(640, 480, QImage::Format_RGB32);
  QPainter painter(&frame);
  const QColor bars[] = {Qt::white,   Qt::yellow, Qt::cyan, Qt::green,
                         Qt::magenta, Qt::red,    Qt::blue, Qt::black};
  for (int i = 0; i < 8; ++i) painter.fillRect(i * 80, 0, 80, 360, bars[i]);
  painter.fillRect(0, 360, 640, 120, QColor(30, 30, 30));
  painter.setPen(Qt::white);
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(28);
  painter.setFont(font);
  painter.drawText(QRect(16, 368, 608, 48), Qt::AlignLeft | Qt::AlignVCenter, m_patient);
  painter.drawText(QRect(16, 420, 608, 48), Qt::AlignLeft | Qt::AlignVCenter,
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss")));
  painter.end();
  const QString folder = m_folder.isEmpty() ? DefaultFolder() : m_folder;
  if (!QDir().mkpath(folder)) return 3;
  const QString suffix =
      m_format == QStringLiteral("BMP") ? QStringLiteral("bmp") : QStringLiteral("jpg");
  // The next free number: a frame never replaces an earlier one.
  QString path;
  // Counting starts after the files already recorded. With prefix VC and two files, it tries
  // VC0003.jpg, then VC0004.jpg, until a name is free.
  for (int number = static_cast<int>(m_files.size()) + 1; number < 1000000; ++number) {
    path = QStringLiteral("%1/%2%3.%4")
               .arg(folder, m_prefix)
               .arg(number, 4, 10, QLatin1Char('0'))
               .arg(suffix);
    if (!QFile::exists(path)) break;
  }
  if (!frame.save(path, m_format == QStringLiteral("BMP") ? "BMP" : "JPEG", 85)) return 3;
  m_files << path;
  // The out argument receives the full path of the saved frame.
  arguments[0] = path;
  return 0;
}
