#pragma once

#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>

#include "viewer/cine/CinePlayer.h"

class QAction;
class QLabel;
class QMenu;
class QSlider;
class QToolBar;

namespace tolmar::suite {
class StringTable;
}

namespace tolmar::viewer {

class MainFrame;

// The cine panel: first, previous, play, stop, reverse, next and last (the
// cine commands' buttons), the speed slider 1219 (0 to 30, starting at 4) and
// the label 1245 with the speed. The slider's position goes to the player
// while the thumb moves and when it stops.
class CinePanel : public QWidget {
 public:
  CinePanel(CinePlayer& player, const suite::StringTable& strings,
            const std::vector<QAction*>& buttons, QWidget* parent = nullptr);
  QSlider& Slider() { return *m_slider; }
  QLabel& Label() { return *m_label; }

 private:
  void ShowSpeed(int position);

  CinePlayer& m_player;
  const suite::StringTable& m_strings;
  QSlider* m_slider = nullptr;
  QLabel* m_label = nullptr;
};

// The main frame's cine commands: the menu "电影" with 32862 play, 32864
// stop, 32865 next, 32866 previous, 32867 first, 32868 last, 32869 reverse
// and 32941 the frame split, and the cine panel in a tool bar. Every action
// carries its command number as object name.
class CineCommands : public QObject {
 public:
  CineCommands(MainFrame& frame, const suite::StringTable& strings);
  ~CineCommands() override;

  CinePlayer& Player() { return *m_player; }
  CinePanel& Panel() { return *m_panel; }
  // 32941: asks for the range (dialog 392) and hands the split frames to the loader.
  void SplitCurrentImage();
  // Enables the commands for the player's state and the current image.
  void UpdateCommands();

 private:
  QAction* Add(QMenu* menu, int id, std::function<void()> run);

  MainFrame& m_frame;
  const suite::StringTable& m_strings;
  std::unique_ptr<CinePlayer> m_player;
  CinePanel* m_panel = nullptr;
  QToolBar* m_bar = nullptr;  // goes with these commands
  QAction* m_play = nullptr;
  QAction* m_stop = nullptr;
  QAction* m_split = nullptr;
  std::vector<QAction*> m_steps;
};

}  // namespace tolmar::viewer
