#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "viewer/panels/PanelModels.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;

namespace tolmar::suite {
class ProfileStore;
class StringTable;
}  // namespace tolmar::suite

namespace tolmar::viewer {

class ColourPicker;
class MainFrame;

// One page of the tool panel bar. Its controls carry their dialog numbers as
// object names; a control with a command number runs the frame's command of
// that number (the image view's, as every other way of reaching it does).
class ToolPage : public QWidget {
  Q_OBJECT
 public:
  ToolPage(MainFrame& frame, int dialogId, QWidget* parent);
  // Shows the view's state again (the current image changed, or its window, zoom, tool).
  virtual void Refresh() {}

 protected:
  // A button running command `id`; disabled while the frame has no such command.
  QPushButton* CommandButton(int id, const QString& text);
  void RunCommand(int id);

  MainFrame& m_frame;
  std::vector<QPushButton*> m_commandButtons;
};

// 266 "调窗": width and centre edits (Enter sends 1026 in modality units), the
// preset list of the current modality, width and centre sliders in stored
// values (moving them sends 1026 with the width negated), and buttons.
class WindowToolPage : public ToolPage {
  Q_OBJECT
 public:
  WindowToolPage(MainFrame& frame, QWidget* parent);
  void Refresh() override;

 private:
  void SlidersMoved();
  QLineEdit* m_width;
  QLineEdit* m_centre;
  QComboBox* m_presets;
  QSlider* m_widthSlider;
  QSlider* m_centreSlider;
  bool m_filling = false;
};

// 270 "测量": drawing tools and the look of the drawing objects.
class MeasureToolPage : public ToolPage {
  Q_OBJECT
 public:
  MeasureToolPage(MainFrame& frame, const suite::StringTable& strings, QWidget* parent);
  void Refresh() override;

 private:
  void Apply();
  std::vector<std::pair<QAbstractButton*, int>> m_tools;  // button, shape
  ColourPicker* m_activeColour;
  ColourPicker* m_normalColour;
  QComboBox* m_activeStyle;
  QComboBox* m_normalStyle;
  QSpinBox* m_activeWidth;
  QSpinBox* m_normalWidth;
  QCheckBox* m_dash;
  QCheckBox* m_tracker;
  bool m_filling = false;
};

// The layout page (274, "ViewFormat", message 1028) and the merge page (277,
// "MultiFormat", message 1029) share their list of grid formats.
class GridListToolPage : public ToolPage {
  Q_OBJECT
 public:
  GridListToolPage(MainFrame& frame, suite::ProfileStore* profile, int dialogId,
                   const QString& section, QWidget* parent);
  QListWidget* List() const { return m_list; }

 protected:
  virtual void ApplyFormat(GridFormat format) = 0;
  void Fill();
  QSpinBox* m_rows;
  QSpinBox* m_columns;
  QListWidget* m_list;

 private:
  suite::ProfileStore* m_profile;
  LayoutList m_formats;
};

class LayoutsToolPage : public GridListToolPage {
  Q_OBJECT
 public:
  LayoutsToolPage(MainFrame& frame, suite::ProfileStore* profile, QWidget* parent);

 protected:
  void ApplyFormat(GridFormat format) override;
};

class MergeToolPage : public GridListToolPage {
  Q_OBJECT
 public:
  MergeToolPage(MainFrame& frame, suite::ProfileStore* profile, QWidget* parent);
  void Refresh() override;

 protected:
  void ApplyFormat(GridFormat format) override;

 private:
  QCheckBox* m_mergeAll;
};

// 280 "电影": the cine commands and the speed slider 1219 with its label 1245.
// The speed reaches the view through SpeedChanged (the cine code connects it).
class CineToolPage : public ToolPage {
  Q_OBJECT
 public:
  CineToolPage(MainFrame& frame, const suite::StringTable& strings, QWidget* parent);
  void Refresh() override;
  QSlider* Speed() const { return m_speed; }

 signals:
  void SpeedChanged(int periodMs);

 private:
  const suite::StringTable& m_strings;
  QSlider* m_speed;
  QLabel* m_label;
};

// The speed slider's rule: position p < 24 is 1000 / (24 - p) ms, label 154
// with 24 - p frames a second; from 24 it is (p - 23) seconds a frame, label 140.
int CinePeriodMs(int position);
QString CineSpeedText(int position, const suite::StringTable& strings);

// 283 "缩放": zoom slider 1108 (message 1031), fit, zoom ratios, magnifier ratios (1032).
class ZoomToolPage : public ToolPage {
  Q_OBJECT
 public:
  ZoomToolPage(MainFrame& frame, QWidget* parent);
  void Refresh() override;

 private:
  void SetZoom(int zoom);
  QSlider* m_zoom;
  bool m_filling = false;
};

// 286 "工具": command buttons and switches (overlays, bars, quick flush).
class GeneralToolPage : public ToolPage {
  Q_OBJECT
 public:
  GeneralToolPage(MainFrame& frame, suite::ProfileStore* profile, QWidget* parent);
  void Refresh() override;

 private:
  suite::ProfileStore* m_profile;
  std::vector<std::pair<QCheckBox*, int>> m_switches;
  bool m_filling = false;
};

// 231 "滤镜": a button per filter of the filter table (commands 3000 + n), laid
// out in the group box 1128 as LayOutFilterButtons says.
class FilterToolPage : public ToolPage {
  Q_OBJECT
 public:
  FilterToolPage(MainFrame& frame, QWidget* parent);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayOut();
  QGroupBox* m_group;
  std::vector<QPushButton*> m_filters;
};

}  // namespace tolmar::viewer
