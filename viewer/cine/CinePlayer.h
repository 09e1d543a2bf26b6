#pragma once

#include <QTimer>
#include <functional>

#include "viewer/PictoriumViewModel.h"

namespace tolmar::viewer {

// The speed slider of the cine panel: positions 0 to 30, starting at 4.
namespace cine_slider {
constexpr int kMinimum = 0;
constexpr int kMaximum = 30;
constexpr int kStart = 4;
}  // namespace cine_slider

// What a slider position means: the period between steps, and the label,
// text 154 "每秒%d帧" (frames a second) or 140 "%d秒一帧" (seconds a frame)
// with its number.
struct CineSpeed {
  int periodMs = 0;
  int labelText = 0;
  int labelNumber = 0;
};
CineSpeed SpeedAtSlider(int position);

// One step of the cine controls.
enum class CineStep { Forward, Backward, First, Last };

// Cine playback of the view: a timer steps the current image through its
// frames or, when it has one frame and the screen shows one cell, the screen
// through the cells. Stepping uses the frames present at that moment, so a
// clip still being read plays what has arrived. Any button press in the image
// area stops playback.
class CinePlayer : public ViewParticipant {
 public:
  explicit CinePlayer(PictoriumViewModel& view);
  ~CinePlayer() override;
  CinePlayer(const CinePlayer&) = delete;
  CinePlayer& operator=(const CinePlayer&) = delete;

  bool Playing() const { return m_playing; }
  int Step() const { return m_step; }
  int PeriodMs() const { return m_period; }
  const QTimer& Timer() const { return m_timer; }

  // Play (32862) is possible when not playing, with cells and a current image.
  bool CanPlay();
  // A single-frame current image outside a one-cell layout switches it to 1 x 1.
  bool Play();
  bool Stop();
  // One step in the current direction (Forward), against it (Backward), or to
  // the first or last frame or cell; false when nothing changed.
  bool StepOnce(CineStep step);
  void Reverse() { m_step = -m_step; }
  // The slider's scroll message: the new period, and a running timer restarted with it.
  void SetSliderPosition(int position);
  // One timer tick: a step in the current direction.
  void Tick();

  // ViewParticipant: a press anywhere in the image area stops playback.
  bool OnPress(MouseButton button, const QPoint& point) override;
  bool HoldsIdleRepaint() const override { return m_playing; }

  // Called when playing starts or stops (the panel's buttons follow).
  void SetStateCallback(std::function<void()> callback) { m_stateChanged = std::move(callback); }

 private:
  bool StepBy(int k, bool toFirst, bool toLast);

  PictoriumViewModel& m_view;
  QTimer m_timer;
  bool m_playing = false;
  int m_step = 1;
  int m_period = 100;
  std::function<void()> m_stateChanged;
};

}  // namespace tolmar::viewer
