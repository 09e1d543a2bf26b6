/*
 * Drives cine stepping for the view. A precise QTimer calls Tick, which steps the current image's
 * frames or, for a single-frame image in a 1 x 1 layout, scrolls through the cells. StepBy does
 * all stepping for the timer and the step buttons alike, wrapping at both ends. The player is a
 * participant of the view from construction to destruction.
 */
#include "viewer/cine/CinePlayer.h"

#include <algorithm>

namespace tolmar::viewer {

CineSpeed SpeedAtSlider(int position) {
  position = std::clamp(position, cine_slider::kMinimum, cine_slider::kMaximum);
  // Below 24 the label counts frames a second and the period is 1000 ms divided by them: position
  // 4 gives 20 and 50 ms, position 0 gives 24 and 41 ms. From 24 up it counts seconds a frame:
  // position 30 gives 7 and 7000 ms.
  if (position < 24) return {1000 / (24 - position), 154, 24 - position};
  return {(position - 23) * 1000, 140, position - 23};
}

CinePlayer::CinePlayer(PictoriumViewModel& view) : m_view(view) {
  m_timer.setTimerType(Qt::PreciseTimer);
  // The timer is the connection's context, so the lambda is disconnected when the timer goes with
  // the player.
  QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Tick(); });
  m_view.AddParticipant(this);
}

CinePlayer::~CinePlayer() { m_view.RemoveParticipant(this); }

bool CinePlayer::CanPlay() {
  return !m_playing && m_view.Document().CellCount() > 0 && m_view.CurrentImage() != nullptr;
}

bool CinePlayer::Play() {
  if (!CanPlay()) return false;
  // A single-frame image can only move by cells, which StepBy does only in a 1 x 1 layout.
  if (m_view.CurrentImage()->FrameCount() <= 1 && !(m_view.Rows() == 1 && m_view.Columns() == 1))
    m_view.SetLayout(1, 1);
  m_playing = true;
  // A period of 0 plays without a timer: nothing steps until the period changes.
  if (m_period > 0) m_timer.start(m_period);
  if (m_stateChanged) m_stateChanged();
  return true;
}

bool CinePlayer::Stop() {
  // The timer is stopped even when not playing.
  m_timer.stop();
  if (!m_playing) return false;
  m_playing = false;
  if (m_stateChanged) m_stateChanged();
  return true;
}

bool CinePlayer::StepOnce(CineStep step) {
  switch (step) {
    case CineStep::Forward:
      return StepBy(m_step, false, false);
    case CineStep::Backward:
      return StepBy(-m_step, false, false);
    case CineStep::First:
      return StepBy(0, true, false);
    case CineStep::Last:
      return StepBy(0, false, true);
  }
  return false;
}

bool CinePlayer::StepBy(int k, bool toFirst, bool toLast) {
  DicomImage* image = m_view.CurrentImage();
  if (!image) return false;
  // The target wraps: at or beyond the count it is the first, below 0 the last.
  auto target = [&](int from, int count) {
    // With 10 frames, current 9 and step 1, the target 10 wraps to 0; step -1 from 0 gives -1,
    // which wraps to 9.
    int to = toFirst ? 0 : toLast ? count - 1 : from + k;
    if (to >= count) to = 0;
    if (to < 0) to = count - 1;
    return to;
  };
  const int frames = image->FrameCount();
  if (frames > 1) {
    const int to = target(image->CurrentFrame(), frames);
    // Landing on the current frame, such as First while already on frame 0, reports no change and
    // skips the notification.
    if (to == image->CurrentFrame()) return false;
    image->SetCurrentFrame(to);
    m_view.NotifyChanged();
    return true;
  }
  if (m_view.Rows() == 1 && m_view.Columns() == 1) {
    const int cells = m_view.Document().CellCount();
    if (cells == 0) return false;
    const int to = target(m_view.FirstShown(), cells);
    if (to == m_view.FirstShown()) return false;
    m_view.ScrollTo(to);
    return true;
  }
  return false;
}

void CinePlayer::SetSliderPosition(int position) {
  m_period = SpeedAtSlider(position).periodMs;
  // A running player restarts its timer so the new period takes effect at once.
  if (m_playing) m_timer.start(m_period);
}

void CinePlayer::Tick() { StepBy(m_step, false, false); }

bool CinePlayer::OnPress(MouseButton, const QPoint&) {
  Stop();
  return false;
}

}  // namespace tolmar::viewer
