#pragma once

#include <QWidget>

#include "archive/conditions/ConditionBuilder.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace tolmar::archive::ui {

// The one-line query bar: name, study number, sex, modality, a date range or
// recent days, and the buttons query, clear, today and yesterday. Controls
// carry their numbers as object names. Enter acts as "query", Escape as "clear".
class QueryBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kQueryButton = 1168;
  static constexpr int kClearButton = 1169;
  static constexpr int kTodayButton = 1172;
  static constexpr int kYesterdayButton = 1173;

  explicit QueryBar(QWidget* parent = nullptr);

  QueryBarInput Input() const;
  void Clear();  // 1169: the five texts and the date check box
  void Restore(bool useDates, const QString& modality);
  bool DatesChecked() const;
  QString ModalityText() const;

 signals:
  void ButtonPressed(int button);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateDateControls();

  QLineEdit* m_name;
  QLineEdit* m_studyNumber;
  QComboBox* m_sex;
  QComboBox* m_modality;
  QCheckBox* m_useDates;
  QDateEdit* m_firstDay;
  QDateEdit* m_lastDay;
  QComboBox* m_recentDays;
};

}  // namespace tolmar::archive::ui
