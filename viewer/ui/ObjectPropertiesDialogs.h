#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>

#include "viewer/ObjectProperties.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;

namespace tolmar::viewer {

// "长度属性": the line's end points and lengths, and a new length that
// calibrates the image (and, with the check box, the selected images).
class LinePropertiesDialog : public QDialog {
  Q_OBJECT
 public:
  LinePropertiesDialog(LineProperties& line, QWidget* parent = nullptr);
  // After OK with a new length: the check box "同时修改所有选中的图像".
  bool AllSelected() const;
  bool Calibrated() const { return m_calibrated; }
  void accept() override;

 private:
  LineProperties& m_line;
  QLineEdit* m_newLength;
  QCheckBox* m_allSelected;
  bool m_calibrated = false;
};

// The curve of a histogram with its axis labels.
class HistogramGraph : public QWidget {
  Q_OBJECT
 public:
  HistogramGraph(const HistogramProperties& histogram, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {360, 220}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const HistogramProperties& m_histogram;
};

// "直方图" of a region object.
class HistogramDialog : public QDialog {
  Q_OBJECT
 public:
  HistogramDialog(const DicomImage& image, const RegionShape& region, QWidget* parent = nullptr);
  const HistogramProperties& Histogram() const { return m_histogram; }

 private:
  HistogramProperties m_histogram;
};

// The width profile of a narrowing analysis.
class NarrowingGraph : public QWidget {
  Q_OBJECT
 public:
  NarrowingGraph(const NarrowingProperties& narrowing, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {360, 160}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const NarrowingProperties& m_narrowing;
};

// "狭窄分析结果": range and threshold, "重新分析", the widest and narrowest
// widths, the profile and the choice between "边缘描绘" and "图像填充".
class NarrowingDialog : public QDialog {
  Q_OBJECT
 public:
  NarrowingDialog(NarrowingProperties& narrowing, QWidget* parent = nullptr);
  void accept() override;

 private:
  void Reanalyse();
  void ShowResult();

  NarrowingProperties& m_narrowing;
  QSpinBox* m_range;
  QLineEdit* m_threshold;
  QLabel* m_widest;
  QLabel* m_narrowest;
  QRadioButton* m_outline;
  NarrowingGraph* m_graph;
};

// The text of a text object, one line per line.
class TextPropertiesDialog : public QDialog {
  Q_OBJECT
 public:
  TextPropertiesDialog(const QString& text, QWidget* parent = nullptr);
  QString Text() const;

 private:
  QPlainTextEdit* m_text;
};

}  // namespace tolmar::viewer
