/*
 * Builds the image export dialog, the clip compression dialog and the simple report dialog.
 * ExportDialog gathers format, range, folder and the standard-form flag into ExportOptions,
 * collects the images with CollectExportImages and hands both to RunExport. While the export runs,
 * DialogPrompts feeds the dialog's progress bar and written-files list and routes the failure and
 * clip questions through the dialog's askContinue and askAviOptions members. The clip question
 * opens AviOptionsDialog. SimpleReportDialog reads its two texts from the report file when it
 * opens and writes them back on OK, staying open if the write fails.
 */
#include "viewer/ui/ExportDialog.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "image/DicomImage.h"
#include "suite/StringTable.h"
#include "viewer/CPictoriumDoc.h"
#include "viewer/export/ImageExport.h"
#include "viewer/film/SimpleReport.h"

namespace tolmar::viewer {
namespace {

constexpr int kNoFormatMessage = 366;
constexpr int kBadFolderMessage = 368;
constexpr int kFailedMessage = 370;
constexpr int kChooseFolderTitle = 364;
constexpr int kDumpFilter = 186;

// "name|pattern|name|pattern||" as a file dialog's filter list.
QString DialogFilter(const QString& text) {
  // Splits a list of alternating names and patterns and keeps only the names; for example
  // "A|*.a|B|*.b||" gives A, *.a, B, *.b (empty parts dropped) and returns "A;;B". A trailing name
  // without a pattern is dropped by the i + 1 bound.
  const QStringList parts = text.split(QLatin1Char('|'), Qt::SkipEmptyParts);
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
  return filters.join(QStringLiteral(";;"));
}

// The dialog's own progress bar, list box and message boxes.
class DialogPrompts : public ExportPrompts {
 public:
  // Holds references into the dialog, including its two question members, so the prompts must not
  // outlive the ExportDialog; Export keeps them on its own stack.
  DialogPrompts(QProgressBar& progress, QListWidget& written,
                const std::function<bool(const QString&)>& askContinue,
                const std::function<std::optional<AviOptions>()>& askAvi)
      : m_progress(progress), m_written(written), m_askContinue(askContinue), m_askAvi(askAvi) {}
  void Begin(int count) override {
    // A count of zero still gives a 0..1 range, because a QProgressBar whose minimum and maximum
    // are both 0 shows a busy indicator instead of progress.
    m_progress.setRange(0, std::max(count, 1));
    m_progress.setValue(0);
  }
  void Step(int position) override {
    m_progress.setValue(position);
    // Lets the bar and the list repaint during the export while keeping clicks and keys out, so
    // the user cannot start another action halfway through.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  void Written(const QString& path) override {
    m_written.addItem(path);
    m_written.scrollToBottom();
  }
  // The questions on the way bring the ordinary cursor back while they are asked.
  bool ContinueAfterFailure(const DicomImage&, const QString& reason) override {
    // Export pushed a wait cursor, so restoring and then setting it again keeps the
    // override-cursor stack at the same depth as before the question.
    QApplication::restoreOverrideCursor();
    const bool goOn = m_askContinue(reason);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return goOn;
  }
  std::optional<AviOptions> AviOptionsFor(const QString&) override {
    QApplication::restoreOverrideCursor();
    auto options = m_askAvi();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return options;
  }

 private:
  QProgressBar& m_progress;
  QListWidget& m_written;
  const std::function<bool(const QString&)>& m_askContinue;
  const std::function<std::optional<AviOptions>()>& m_askAvi;
};

}  // namespace

ExportDialog::ExportDialog(CPictoriumDoc& doc, DicomImage* current, const QString& folder,
                           const std::optional<ImageRect>& crop, const suite::StringTable& strings,
                           QWidget* parent)
    : QDialog(parent), m_doc(doc), m_current(current), m_crop(crop), m_strings(strings) {
  setObjectName(QStringLiteral("233"));
  setWindowTitle(QStringLiteral("图像导出"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_format = new QComboBox(this);
  m_format->setObjectName(QStringLiteral("1133"));
  m_format->addItems({QStringLiteral("BMP格式"), QStringLiteral("JPG格式"),
                      QStringLiteral("AVI格式"), QStringLiteral("DICOM格式"),
                      QStringLiteral("DICOM Part10格式"), QStringLiteral("DICOM Dump")});
  // JPEG is preselected, which is also the format a crop is written in when the combo is disabled
  // below.
  m_format->setCurrentIndex(static_cast<int>(ExportFormat::Jpeg));
  // A crop rectangle is written as JPEG only.
  m_format->setEnabled(!m_crop);
  form->addRow(QStringLiteral("格式："), m_format);

  auto* rangeBox = new QGroupBox(QStringLiteral("范围"), this);
  auto* rangeLayout = new QHBoxLayout(rangeBox);
  m_range = new QButtonGroup(this);
  struct RangeButton {
    int id;
    const char* text;
    ExportRange range;
  };
  // Each radio button is registered with its ExportRange value as its group id, which Export casts
  // back from checkedId().
  for (const RangeButton b : {RangeButton{1007, "全部图像", ExportRange::All},
                              RangeButton{1130, "选中图像", ExportRange::Selected},
                              RangeButton{1131, "当前图像", ExportRange::Current}}) {
    auto* radio = new QRadioButton(QString::fromUtf8(b.text), rangeBox);
    radio->setObjectName(QString::number(b.id));
    m_range->addButton(radio, static_cast<int>(b.range));
    rangeLayout->addWidget(radio);
  }
  // The selected images are the default range.
  m_range->button(static_cast<int>(ExportRange::Selected))->setChecked(true);
  form->addRow(rangeBox);

  auto* folderRow = new QHBoxLayout;
  m_folder = new QLineEdit(folder, this);
  m_folder->setObjectName(QStringLiteral("1134"));
  auto* choose = new QPushButton(QStringLiteral("选择(&S)..."), this);
  choose->setObjectName(QStringLiteral("1087"));
  folderRow->addWidget(m_folder, 1);
  folderRow->addWidget(choose);
  form->addRow(QStringLiteral("目录："), folderRow);
  m_standard = new QCheckBox(QStringLiteral("转换为标准格式（供其他系统读取）"), this);
  m_standard->setObjectName(QStringLiteral("StandardForm"));
  form->addRow(m_standard);
  layout->addLayout(form);

  m_progress = new QProgressBar(this);
  m_progress->setObjectName(QStringLiteral("1015"));
  m_progress->setValue(0);
  layout->addWidget(m_progress);
  m_written = new QListWidget(this);
  m_written->setObjectName(QStringLiteral("1136"));
  layout->addWidget(m_written, 1);

  auto* buttons = new QDialogButtonBox(this);
  m_export = buttons->addButton(QStringLiteral("导出(&E)"), QDialogButtonBox::ActionRole);
  m_export->setObjectName(QStringLiteral("1135"));
  QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
  close->setObjectName(QStringLiteral("2"));
  auto* dump = buttons->addButton(QStringLiteral("&DICOM DUMP"), QDialogButtonBox::ActionRole);
  dump->setObjectName(QStringLiteral("1236"));
  // The button stays hidden, but its Alt+D mnemonic is handled by the action below.
  dump->hide();
  layout->addWidget(buttons);
  // The hidden button answers its mnemonic.
  auto* dumpKey = new QAction(this);
  dumpKey->setShortcut(QKeySequence(Qt::ALT | Qt::Key_D));
  addAction(dumpKey);
  connect(dumpKey, &QAction::triggered, this, &ExportDialog::DumpOneFile);

  connect(choose, &QPushButton::clicked, this, [this] {
    const QString chosen = QFileDialog::getExistingDirectory(
        this, m_strings.Text(kChooseFolderTitle), m_folder->text());
    // Cancelling the folder chooser returns an empty string and leaves the edit unchanged.
    if (!chosen.isEmpty()) m_folder->setText(chosen);
  });
  connect(m_export, &QPushButton::clicked, this, &ExportDialog::Export);
  connect(dump, &QPushButton::clicked, this, &ExportDialog::DumpOneFile);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_format, &QComboBox::currentIndexChanged, this, &ExportDialog::FormatChanged);
  // Called once by hand so the checkbox starts in the state that matches the preselected JPEG
  // format, which is disabled.
  FormatChanged();

  // Default answer to a failed image: a yes/no box with message 370 and the failure reason as
  // details; Yes continues the export.
  askContinue = [this](const QString& reason) {
    QMessageBox box(QMessageBox::Question, QString(), m_strings.Text(kFailedMessage),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDetailedText(reason);
    return box.exec() == QMessageBox::Yes;
  };
  // Default clip question; a cancelled AviOptionsDialog gives nullopt.
  askAviOptions = [this]() -> std::optional<AviOptions> {
    AviOptionsDialog options(this);
    if (options.exec() != QDialog::Accepted) return std::nullopt;
    return options.Options();
  };
  resize(520, 420);
}

// The standard-form checkbox is enabled only for the two DICOM formats.
void ExportDialog::FormatChanged() {
  const int format = m_format->currentIndex();
  m_standard->setEnabled(format == static_cast<int>(ExportFormat::Dicom) ||
                         format == static_cast<int>(ExportFormat::DicomPart10));
}

void ExportDialog::Export() {
  const int format = m_format->currentIndex();
  // A combo with no selection has index -1, which this check also rejects.
  if (format < 0 || format >= kExportFormatCount) {
    QMessageBox::warning(this, QString(), m_strings.Text(kNoFormatMessage));
    return;
  }
  // Only an empty or all-blank folder is rejected here; anything else is passed on as typed, minus
  // surrounding spaces.
  const QString folder = m_folder->text().trimmed();
  if (folder.isEmpty()) {
    QMessageBox::warning(this, QString(), m_strings.Text(kBadFolderMessage));
    return;
  }
  ExportOptions options;
  options.format = static_cast<ExportFormat>(format);
  options.folder = folder;
  options.crop = m_crop;
  // A checked but disabled box, left over from a DICOM choice, does not count.
  options.standardForm = m_standard->isEnabled() && m_standard->isChecked();
  const auto range = static_cast<ExportRange>(m_range->checkedId());
  const std::vector<DicomImage*> images = CollectExportImages(m_doc, range, m_current);
  m_written->clear();
  // The button is disabled during the run because the question boxes run their own event loops,
  // where a second click could otherwise start a nested export.
  m_export->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  DialogPrompts prompts(*m_progress, *m_written, askContinue, askAviOptions);
  // RunExport drives the bar, the list and the questions through prompts and returns only when
  // every image has been handled or the export was stopped.
  RunExport(images, options, prompts);
  QApplication::restoreOverrideCursor();
  m_export->setEnabled(true);
}

void ExportDialog::DumpOneFile() {
  // Works on any file the user picks, starting in the folder from the edit, whatever format or
  // range is set.
  const QString path = QFileDialog::getOpenFileName(this, QString(), m_folder->text(),
                                                    DialogFilter(m_strings.Text(kDumpFilter)));
  if (path.isEmpty()) return;
  QString reason;
  const QString written = WriteDumpBeside(path, &reason);
  // WriteDumpBeside signals failure with an empty path and puts the reason into reason.
  if (written.isEmpty()) {
    QMessageBox::warning(this, QString(), reason);
    return;
  }
  m_written->addItem(written);
}

AviOptionsDialog::AviOptionsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AviOptions"));
  setWindowTitle(QStringLiteral("视频压缩"));
  auto* form = new QFormLayout(this);
  m_codec = new QComboBox(this);
  m_codec->setObjectName(QStringLiteral("Codec"));
  m_codec->addItems({QStringLiteral("全帧（非压缩的）"), QStringLiteral("Motion JPEG")});
  // Motion JPEG is preselected; the signal is connected only afterwards, so the quality box simply
  // keeps its initial enabled state.
  m_codec->setCurrentIndex(1);
  form->addRow(QStringLiteral("压缩程序："), m_codec);
  m_quality = new QSpinBox(this);
  m_quality->setObjectName(QStringLiteral("Quality"));
  m_quality->setRange(1, 100);
  // The spin box starts at AviOptions' default quality, which must lie in 1..100 or it is clamped.
  m_quality->setValue(AviOptions{}.quality);
  form->addRow(QStringLiteral("压缩质量："), m_quality);
  connect(m_codec, &QComboBox::currentIndexChanged, this,
          [this](int index) { m_quality->setEnabled(index == 1); });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

AviOptions AviOptionsDialog::Options() const {
  AviOptions options;
  // Index 0 means full frames; any other index means Motion JPEG. The quality is returned in both
  // cases.
  options.codec = m_codec->currentIndex() == 0 ? AviCodec::Uncompressed : AviCodec::MotionJpeg;
  options.quality = m_quality->value();
  return options;
}

SimpleReportDialog::SimpleReportDialog(const QString& path, const suite::StringTable& strings,
                                       QWidget* parent)
    : QDialog(parent), m_path(path), m_strings(strings) {
  setObjectName(QStringLiteral("161"));
  // The title is the text of string 32833 up to its first '('; for example, "Report(R)" would give
  // "Report".
  setWindowTitle(strings.Text(32833).section(QLatin1Char('('), 0, 0));
  auto* form = new QFormLayout(this);
  m_findings = new QPlainTextEdit(this);
  m_findings->setObjectName(QStringLiteral("Findings"));
  m_impression = new QPlainTextEdit(this);
  m_impression->setObjectName(QStringLiteral("Impression"));
  // If the report cannot be read, both fields stay empty and OK writes a new report.
  if (const auto report = ReadSimpleReport(path)) {
    m_findings->setPlainText(report->findings);
    m_impression->setPlainText(report->impression);
  }
  form->addRow(QStringLiteral("表现："), m_findings);
  form->addRow(QStringLiteral("印象："), m_impression);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
  resize(480, 360);
}

void SimpleReportDialog::accept() {
  QString reason;
  if (!WriteSimpleReport(m_path, {m_findings->toPlainText(), m_impression->toPlainText()},
                         &reason)) {
    // On a failed write the warning shows message 422 with the reason filled in, and the dialog
    // stays open with the user's text.
    QMessageBox::warning(this, QString(), m_strings.Format(422, {reason}));
    return;
  }
  QDialog::accept();
}

}  // namespace tolmar::viewer
