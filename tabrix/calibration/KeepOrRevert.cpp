/*
 * Runs the keep-or-revert countdown. Start records the snapshot of the values before and the
 * callback for keeping. OnTick, driven by the view's timer, refreshes the shown seconds and ends
 * the countdown when time runs out. Every ending passes through End, which returns to IDLE, closes
 * the view and then either runs the kept callback or hands the snapshot to the store's Restore.
 * The on/off switch and the duration are read from the ini's trust settings each time.
 */
#include "tabrix/calibration/KeepOrRevert.h"

#include <utility>

#include "tabrix/app/AppShell.h"

namespace kv {

const char* CKeepOrRevert::StateName(State state) {
  switch (state) {
    case State::IDLE: return "IDLE";
    case State::COUNTING: return "COUNTING";
  }
  return "?";
}

const char* CKeepOrRevert::EndingName(Ending ending) {
  switch (ending) {
    case Ending::KEPT: return "kept";
    case Ending::REVERTED_BY_USER: return "reverted by the user";
    case Ending::TIME_UP: return "reverted, no answer in time";
    case Ending::SCREEN_CHANGED: return "reverted, the screen changed size";
    case Ending::PANEL_LOST: return "reverted, the panel went away";
    case Ending::SUPERSEDED: return "reverted, another calibration began";
  }
  return "?";
}

bool CKeepOrRevert::Enabled() const { return m_shell.Ini().Trust().m_bKeepOrRevert; }

uint32_t CKeepOrRevert::DurationMs() const {
  return static_cast<uint32_t>(m_shell.Ini().Trust().m_iKeepSeconds) * 1000u;
}

void CKeepOrRevert::Start(const CalibrationSnapshot& before, std::function<void()> kept) {
  // Settling a running countdown first runs its kept callback, so a later revert cannot undo the
  // earlier values over the new ones.
  if (m_state == State::COUNTING) Keep();
  m_before = before;
  m_kept = std::move(kept);
  m_uStartTick = m_shell.Services().m_clock.TickCount();
  m_state = State::COUNTING;
  m_iShownSeconds = SecondsLeft();
  m_shell.MemoryLog().AppendWithTime("Calibration IDLE -> COUNTING: keep or revert");
  if (m_pView) m_pView->Show(Text());
}

int32_t CKeepOrRevert::SecondsLeft() const {
  if (m_state != State::COUNTING) return 0;
  // Unsigned difference: right across the tick count's wrap.
  const uint32_t elapsed = m_shell.Services().m_clock.TickCount() - m_uStartTick;
  const uint32_t duration = DurationMs();
  if (elapsed >= duration) return 0;
  // Rounded up: with 15000 ms and 1 ms elapsed, (14999 + 999) / 1000 = 15; at 14001 ms it gives 1,
  // and 0 only from 15000 ms.
  return static_cast<int32_t>((duration - elapsed + 999u) / 1000u);
}

std::string CKeepOrRevert::Text() const {
  return m_shell.Text(ASK_KEEP_ID, std::to_string(SecondsLeft()));
}

void CKeepOrRevert::OnTick() {
  if (m_state != State::COUNTING) return;
  const int32_t left = SecondsLeft();
  if (left <= 0) return End(Ending::TIME_UP);
  // The text is rewritten only when the whole seconds change, however often ticks arrive.
  if (left != m_iShownSeconds && m_pView) m_pView->SetText(Text());
  m_iShownSeconds = left;
}

void CKeepOrRevert::Keep() { End(Ending::KEPT); }

void CKeepOrRevert::End(Ending ending) {
  // Only a running countdown ends, so a second ending does nothing.
  if (m_state != State::COUNTING) return;
  m_state = State::IDLE;
  const std::string line = std::string("Calibration COUNTING -> IDLE: ") + EndingName(ending);
  m_shell.MemoryLog().AppendWithTime(line.c_str());
  if (m_pView) m_pView->Close();
  // Moved out and cleared before the call, so a callback that starts a new countdown keeps its own
  // m_kept.
  std::function<void()> kept = std::move(m_kept);
  m_kept = nullptr;
  if (ending == Ending::KEPT) {
    if (kept) kept();
    return;
  }
  // The store gets the old texts even when the driver cannot be reached: it takes them
  // from there when it is back.
  if (!m_shell.Calibration().Restore(m_before))
    m_shell.MemoryLog().AppendWithTime("Calibration revert: the driver did not answer; it gets the old values when it is back");
}

}  // namespace kv
