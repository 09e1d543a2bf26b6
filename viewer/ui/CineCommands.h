#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "viewer/cine/CinePlayer.h"

class QAction;
class QMenu;

namespace tolmar::suite {
class StringTable;
}

namespace tolmar::viewer {

class MainFrame;

// The main frame's cine commands: the menu "电影" with 32862 play, 32864
// stop, 32865 next, 32866 previous, 32867 first, 32868 last, 32869 reverse
// and 32941 the frame split. Every action carries its command number as
// object name, so the cine page of the tool panel (280) runs them; its speed
// slider 1219 sets the player's period while the thumb moves and when it stops.
class CineCommands : public QObject {
 public:
  CineCommands(MainFrame& frame, const suite::StringTable& strings);
  ~CineCommands() override;

  CinePlayer& Player() { return *m_player; }
  // 32941: asks for the range (dialog 392) and hands the split frames to the loader.
  void SplitCurrentImage();
  // Enables the commands for the player's state and the current image.
  void UpdateCommands();

 private:
  QAction* Add(QMenu* menu, int id, std::function<void()> run);

  MainFrame& m_frame;
  const suite::StringTable& m_strings;
  std::unique_ptr<CinePlayer> m_player;
  QAction* m_play = nullptr;
  QAction* m_stop = nullptr;
  QAction* m_split = nullptr;
  std::vector<QAction*> m_steps;
};

}  // namespace tolmar::viewer
