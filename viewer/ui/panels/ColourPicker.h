#pragma once

#include <QColor>
#include <QPushButton>

class QFrame;

namespace tolmar::viewer {

// The colour button (CColourPicker): a push button showing its colour. Pressed,
// it opens a pop-up just below itself (moved to stay on the screen): a
// default entry, a grid of 8 x 5 colour boxes of 18 pixels (each with its
// colour's name as tooltip) and a more-colours entry opening the system's
// colour dialog. It tells its parent what happens through its signals, each
// carrying the colour and the button's id: opened, closed, changed, then
// confirmed or cancelled (a confirmation or cancellation comes after closed; a
// confirmed colour that differs from the old one is announced as changed too).
class ColourPicker : public QPushButton {
  Q_OBJECT
 public:
  ColourPicker(int id, QColor colour, const QString& defaultText, const QString& moreText,
               QWidget* parent = nullptr);

  QColor Colour() const { return m_colour; }
  void SetColour(const QColor& colour);
  void SetDefaultColour(const QColor& colour) { m_default = colour; }
  int Id() const { return m_id; }
  // The pop-up while it is open (tests click its boxes), else null.
  QFrame* PopUp() const { return m_popup; }

 signals:
  void SelectionChanged(QColor colour, int id);    // 2025
  void PopUpOpened(QColor colour, int id);         // 2026
  void PopUpClosed(QColor colour, int id);         // 2027
  void SelectionConfirmed(QColor colour, int id);  // 2028
  void SelectionCancelled(QColor colour, int id);  // 2029

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void OpenPopUp();
  void Finish(bool confirmed, const QColor& colour);

  int m_id;
  QColor m_colour;
  QColor m_default;
  QString m_defaultText;
  QString m_moreText;
  QFrame* m_popup = nullptr;
};

}  // namespace tolmar::viewer
