#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QSpinBox;

namespace tolmar::archive::ui {

// The parameter page (template 320) in its property sheet "系统参数配置":
// the double-click action, automatic refresh and refresh on activation.
class ParameterDialog : public QDialog {
  Q_OBJECT

 public:
  ParameterDialog(int doubleClickAction, int autoTimeSpace, bool refreshOnActivate,
                  QWidget* parent = nullptr);

  int DoubleClickAction() const;  // 1 to 4, 0 none chosen
  int AutoTimeSpace() const;      // seconds, 0 when automatic refresh is off
  bool RefreshOnActivate() const;

 private:
  QButtonGroup* m_action;
  QCheckBox* m_autoRefresh;
  QSpinBox* m_interval;
  QCheckBox* m_onActivate;
};

}  // namespace tolmar::archive::ui
