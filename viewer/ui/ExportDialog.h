#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "image/ImageRect.h"
#include "viewer/export/ExportOptions.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace tolmar {
class DicomImage;
}
namespace tolmar::suite {
class StringTable;
}

namespace tolmar::viewer {

class CPictoriumDoc;

// Dialog 233 "图像导出": format (combo 1133), range (radio buttons 1007, 1130,
// 1131), folder (edit 1134 with chooser 1087), the export button 1135 with
// its progress bar 1015 and the list 1136 of written files, and the hidden
// "&DICOM DUMP" button 1236 (Alt+D). A crop rectangle fixes the format to JPEG.
class ExportDialog : public QDialog {
  Q_OBJECT
 public:
  ExportDialog(CPictoriumDoc& doc, DicomImage* current, const QString& folder,
               const std::optional<ImageRect>& crop, const suite::StringTable& strings,
               QWidget* parent = nullptr);

  // Message 370 and the clip compression question; tests answer them directly.
  std::function<bool(const QString& reason)> askContinue;
  std::function<std::optional<AviOptions>()> askAviOptions;

  // Button 1135.
  void Export();
  // Button 1236.
  void DumpOneFile();

 private:
  void FormatChanged();

  CPictoriumDoc& m_doc;
  DicomImage* m_current;
  std::optional<ImageRect> m_crop;
  const suite::StringTable& m_strings;
  QComboBox* m_format = nullptr;
  QButtonGroup* m_range = nullptr;
  QLineEdit* m_folder = nullptr;
  QCheckBox* m_standard = nullptr;
  QProgressBar* m_progress = nullptr;
  QListWidget* m_written = nullptr;
  QPushButton* m_export = nullptr;
};

// The compression question of a clip: full frames or Motion JPEG at a quality.
class AviOptionsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit AviOptionsDialog(QWidget* parent = nullptr);
  AviOptions Options() const;

 private:
  QComboBox* m_codec = nullptr;
  QSpinBox* m_quality = nullptr;
};

// Dialog 161: findings ("表现：") and impression ("印象：") of the simple
// report, filled from "QVDiag.Txt"; OK writes it.
class SimpleReportDialog : public QDialog {
  Q_OBJECT
 public:
  SimpleReportDialog(const QString& path, const suite::StringTable& strings,
                     QWidget* parent = nullptr);
  void accept() override;

 private:
  QString m_path;
  const suite::StringTable& m_strings;
  QPlainTextEdit* m_findings = nullptr;
  QPlainTextEdit* m_impression = nullptr;
};

}  // namespace tolmar::viewer
