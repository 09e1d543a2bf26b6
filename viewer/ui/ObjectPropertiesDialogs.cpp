/*
 * Builds the modal property dialogs for drawing objects: a line's calibration, a region's
 * histogram, a narrowing analysis and a text object's text. Each dialog keeps a reference to a
 * properties object and reads or changes it through that object's methods. The two graph widgets
 * paint straight from the properties object they share with their dialog, so a dialog only has to
 * call update() after changing it. OK runs each dialog's own accept() where one is defined, and
 * that accept() may refuse to close.
 */
#include "viewer/ui/ObjectPropertiesDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace tolmar::viewer {
namespace {

// Ties OK to accept() and Cancel to reject(). accept() is virtual, so a dialog's own accept()
// override runs and can keep the dialog open.
QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// A read-only value the user can select and copy. The object name lets the label be found by name.
QLabel* Value(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

// --- line ------------------------------------------------------------------------

LinePropertiesDialog::LinePropertiesDialog(LineProperties& line, QWidget* parent)
    : QDialog(parent), m_line(line) {
  setWindowTitle(QStringLiteral("长度属性"));
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("起点:"), Value(line.StartText(), "Start", this));
  form->addRow(QStringLiteral("终点:"), Value(line.EndText(), "End", this));
  form->addRow(QStringLiteral("长度(像素):"),
               Value(QString::number(line.PixelLength()), "PixelLength", this));
  form->addRow(QStringLiteral("长度(毫米):"), Value(line.LengthMmText(), "LengthMm", this));
  // The validator only limits typing to 0 to 1e6 with up to four decimals; accept() parses and
  // checks the text again.
  m_newLength = new QLineEdit(this);
  m_newLength->setObjectName(QStringLiteral("NewLength"));
  auto* validator = new QDoubleValidator(0.0, 1e6, 4, m_newLength);
  validator->setNotation(QDoubleValidator::StandardNotation);
  m_newLength->setValidator(validator);
  form->addRow(QStringLiteral("新长度(毫米):"), m_newLength);
  m_allSelected = new QCheckBox(QStringLiteral("同时修改所有选中的图像"), this);
  m_allSelected->setObjectName(QStringLiteral("AllSelected"));
  form->addRow(m_allSelected);
  form->addRow(OkCancel(this));
}

bool LinePropertiesDialog::AllSelected() const { return m_allSelected->isChecked(); }

// An empty field closes the dialog without calibrating, so Calibrated() stays false. Otherwise the
// text is parsed with the C locale, where "12.5" gives 12.5. A parse failure or a rejected
// Calibrate() shows a warning and leaves the dialog open.
void LinePropertiesDialog::accept() {
  const QString text = m_newLength->text().trimmed();
  if (!text.isEmpty()) {
    bool ok = false;
    const double length = QLocale::c().toDouble(text, &ok);
    if (!ok || !m_line.Calibrate(length)) {
      QMessageBox::warning(this, windowTitle(), QStringLiteral("长度无效"));
      return;
    }
    // Set only when Calibrate() has succeeded, so the caller can tell it needs to act on the new
    // length.
    m_calibrated = true;
  }
  QDialog::accept();
}

// --- histogram -------------------------------------------------------------------

HistogramGraph::HistogramGraph(const HistogramProperties& histogram, QWidget* parent)
    : QWidget(parent), m_histogram(histogram) {
  setObjectName(QStringLiteral("HistogramGraph"));
  setMinimumSize(240, 140);
}

void HistogramGraph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const QFontMetrics metrics = painter.fontMetrics();
  const HistogramSummary& s = m_histogram.Summary();
  // The axis-label column is as wide as the widest label, so the plot area starts just right of
  // the numbers.
  int labelWidth = 0;
  for (const int64_t label : s.axisLabels)
    labelWidth = std::max(labelWidth, metrics.horizontalAdvance(QString::number(label)));
  // The top margin is half a text line, so the top label is not clipped. The bottom leaves 2.5
  // lines for the first and last values. Example: labels 30 px wide, a 14 px font and a 360x220
  // widget give an area at (38, 9) that is 314 by 179.
  const QRectF area(labelWidth + 8, metrics.height() / 2.0 + 2, width() - labelWidth - 16,
                    height() - 2.5 * metrics.height() - 6);
  painter.setPen(Qt::black);
  painter.drawLine(area.bottomLeft(), area.topLeft());
  painter.drawLine(area.bottomLeft(), area.bottomRight());
  for (size_t k = 0; k < s.axisLabels.size(); ++k) {
    // Labels step up by a quarter of the height from the bottom: k = 0 sits on the x axis and k =
    // 4 on the top edge.
    const double y = area.bottom() - area.height() * static_cast<double>(k) / 4.0;
    painter.drawText(QRectF(0, y - metrics.height() / 2.0, labelWidth + 4, metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(s.axisLabels[k]));
  }
  // The first and last values are shown only when there are counts, so an empty histogram shows
  // only the axes.
  if (!m_histogram.Counts().empty()) {
    const QRectF below(area.left(), area.bottom() + 2, area.width(), metrics.height());
    painter.drawText(below, Qt::AlignLeft, QString::number(s.firstValue));
    painter.drawText(below, Qt::AlignRight, QString::number(s.lastValue));
  }
  const std::vector<QPointF> curve = m_histogram.Curve(area);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::blue, 1));
  // A single point cannot form a polyline, so it is shown as a small dot. An empty curve draws
  // nothing.
  if (curve.size() == 1) painter.drawEllipse(curve.front(), 2, 2);
  if (curve.size() > 1) painter.drawPolyline(curve.data(), static_cast<int>(curve.size()));
}

// m_histogram is built from the image and region here. The graph below holds a reference to it,
// which stays valid because the graph is a child of this dialog.
HistogramDialog::HistogramDialog(const DicomImage& image, const RegionShape& region,
                                 QWidget* parent)
    : QDialog(parent), m_histogram(image, region) {
  setWindowTitle(QStringLiteral("直方图"));
  const HistogramSummary& s = m_histogram.Summary();
  auto* layout = new QVBoxLayout(this);
  auto* numbers = new QGridLayout;
  numbers->addWidget(new QLabel(QStringLiteral("最少："), this), 0, 0);
  numbers->addWidget(Value(QString::number(s.leastCount), "LeastCount", this), 0, 1);
  numbers->addWidget(new QLabel(QStringLiteral("值："), this), 0, 2);
  numbers->addWidget(Value(QString::number(s.leastValue), "LeastValue", this), 0, 3);
  numbers->addWidget(new QLabel(QStringLiteral("最多："), this), 1, 0);
  numbers->addWidget(Value(QString::number(s.mostCount), "MostCount", this), 1, 1);
  numbers->addWidget(new QLabel(QStringLiteral("值："), this), 1, 2);
  numbers->addWidget(Value(QString::number(s.mostValue), "MostValue", this), 1, 3);
  layout->addLayout(numbers);
  layout->addWidget(new HistogramGraph(m_histogram, this), 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // The Close button has the reject role, so it emits rejected() and closes the dialog.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

// --- narrowing -------------------------------------------------------------------

NarrowingGraph::NarrowingGraph(const NarrowingProperties& narrowing, QWidget* parent)
    : QWidget(parent), m_narrowing(narrowing) {
  setObjectName(QStringLiteral("NarrowingGraph"));
  setMinimumSize(240, 120);
}

void NarrowingGraph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics = painter.fontMetrics();
  // The label column is sized for a value like "0000.0", so labels of up to four digits and one
  // decimal fit.
  const int labelWidth = metrics.horizontalAdvance(QStringLiteral("0000.0")) + 6;
  const QRect frame(labelWidth, 2, width() - labelWidth - 2, height() - 4);
  painter.fillRect(rect(), palette().window());
  painter.fillRect(frame, Qt::black);
  // A raised frame: light above and left, dark below and right.
  painter.setPen(Qt::white);
  painter.drawLine(frame.topLeft(), frame.topRight());
  painter.drawLine(frame.topLeft(), frame.bottomLeft());
  painter.setPen(Qt::darkGray);
  painter.drawLine(frame.bottomLeft(), frame.bottomRight());
  painter.drawLine(frame.topRight(), frame.bottomRight());
  // The plot area sits one pixel inside the frame lines so the profile does not paint over them.
  const QRect area = frame.adjusted(1, 1, -1, -1);
  const NarrowingProfile profile = m_narrowing.Profile(area);
  for (size_t k = 0; k < profile.labels.size(); ++k) {
    // Integer steps of (k + 1) quarters above the bottom. With a height of 100 they fall at 25,
    // 50, 75 and 100, so the fourth label sits on the top edge.
    const int y = area.bottom() - area.height() * static_cast<int>(k + 1) / 4;
    painter.setPen(palette().windowText().color());
    painter.drawText(QRect(0, y - metrics.height() / 2, labelWidth - 4, metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(profile.labels[k]));
    // Only the three inner levels get a dashed line; the fourth would lie on the frame.
    if (k < 3) {
      painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DashLine));
      painter.drawLine(area.left(), y, area.right(), y);
    }
  }
  // The profile is drawn only with at least two points.
  if (profile.points.size() > 1) {
    painter.setPen(QPen(QColor(0x00, 0xFF, 0x00), 1));
    painter.drawPolyline(profile.points.data(), static_cast<int>(profile.points.size()));
  }
}

NarrowingDialog::NarrowingDialog(NarrowingProperties& narrowing, QWidget* parent)
    : QDialog(parent), m_narrowing(narrowing) {
  setWindowTitle(QStringLiteral("狭窄分析结果"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_range = new QSpinBox(this);
  m_range->setObjectName(QStringLiteral("Range"));
  // The spin box limits the range to 1 to 1000 pixels and starts at the analysis's current range.
  m_range->setRange(1, 1000);
  m_range->setValue(narrowing.Range());
  form->addRow(QStringLiteral("分析范围(像素):"), m_range);
  m_threshold = new QLineEdit(this);
  m_threshold->setObjectName(QStringLiteral("Threshold"));
  const NarrowingThreshold threshold = narrowing.Threshold();
  // A percentage threshold is shown with a trailing "%", so SetThresholdText() receives the same
  // form back.
  m_threshold->setText(QString::number(threshold.value) +
                       (threshold.percent ? QStringLiteral("%") : QString()));
  form->addRow(QStringLiteral("阈值:"), m_threshold);
  auto* reanalyse = new QPushButton(QStringLiteral("重新分析"), this);
  reanalyse->setObjectName(QStringLiteral("Reanalyse"));
  form->addRow(reanalyse);
  m_widest = Value(QString(), "Widest", this);
  m_narrowest = Value(QString(), "Narrowest", this);
  form->addRow(QStringLiteral("最宽:"), m_widest);
  form->addRow(QStringLiteral("最窄:"), m_narrowest);
  layout->addLayout(form);
  m_graph = new NarrowingGraph(narrowing, this);
  layout->addWidget(m_graph, 1);
  auto* modes = new QHBoxLayout;
  m_outline = new QRadioButton(QStringLiteral("边缘描绘"), this);
  m_outline->setObjectName(QStringLiteral("Outline"));
  auto* filled = new QRadioButton(QStringLiteral("图像填充"), this);
  filled->setObjectName(QStringLiteral("Filled"));
  m_outline->setChecked(true);
  modes->addWidget(m_outline);
  modes->addWidget(filled);
  layout->addLayout(modes);
  layout->addWidget(OkCancel(this));
  connect(reanalyse, &QPushButton::clicked, this, &NarrowingDialog::Reanalyse);
  // Fills the widest and narrowest labels from the analysis that already exists before any
  // reanalysis.
  ShowResult();
}

// The threshold is checked first. If it is rejected, a warning is shown and the range is not
// applied either.
void NarrowingDialog::Reanalyse() {
  if (!m_narrowing.SetThresholdText(m_threshold->text())) {
    QMessageBox::warning(this, windowTitle(), QStringLiteral("阈值无效"));
    return;
  }
  m_narrowing.SetRange(m_range->value());
  m_narrowing.Reanalyse();
  ShowResult();
}

void NarrowingDialog::ShowResult() {
  m_widest->setText(m_narrowing.WidestText());
  m_narrowest->setText(m_narrowing.NarrowestText());
  // The graph reads the analysis through its reference, so a repaint is all it needs to show the
  // new profile.
  m_graph->update();
}

// The two radio buttons share a parent and are mutually exclusive, so an unchecked outline means
// "filled". Cancel never calls Apply().
void NarrowingDialog::accept() {
  m_narrowing.Apply(m_outline->isChecked());
  QDialog::accept();
}

// --- text ------------------------------------------------------------------------

TextPropertiesDialog::TextPropertiesDialog(const QString& text, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("文字属性"));
  auto* layout = new QVBoxLayout(this);
  m_text = new QPlainTextEdit(text, this);
  m_text->setObjectName(QStringLiteral("Text"));
  layout->addWidget(m_text, 1);
  layout->addWidget(OkCancel(this));
}

// Returns the current text, with line breaks as typed.
QString TextPropertiesDialog::Text() const { return m_text->toPlainText(); }

}  // namespace tolmar::viewer
