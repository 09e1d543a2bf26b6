#pragma once

#include <QDialog>

class QLineEdit;

namespace tolmar::archive::ui {

// Dialog 323: the first and last disc number whose images are cleared.
class DiscRangeDialog : public QDialog {
  Q_OBJECT

 public:
  explicit DiscRangeDialog(QWidget* parent = nullptr);
  QString First() const;
  QString Last() const;

 private:
  QLineEdit* m_first;
  QLineEdit* m_last;
};

}  // namespace tolmar::archive::ui
