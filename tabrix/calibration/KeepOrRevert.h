#pragma once
// After a new pen calibration or a preset reaches the driver, a small top-most box counts
// down: "Keep this calibration? Reverting in 15 s". A calibration that lands the pen far
// from where it points may leave the user unable to press anything; without an answer the
// values in force before go back to the driver and to the store as they were, and the
// memory log says why. A change of the screen size or a panel that goes away ends the
// countdown the same way: the new values were made for what is gone.
//
//   IDLE --Start--> COUNTING --Keep--------------------> IDLE (kept: the history gets it)
//                           --Revert / time up / screen / unplugged / another change--> IDLE
//                                                                         (restored)
//
// Runs on the user-interface thread; the view's timer calls OnTick, the deadline is on
// the injected clock.
#include <cstdint>
#include <functional>
#include <string>

#include "tabrix/calibration/CalibrationSnapshot.h"
#include "tabrix/calibration/KeepOrRevertView.h"

namespace kv {

class CAppShell;

class CKeepOrRevert {
 public:
  static constexpr uint32_t ASK_KEEP_ID = 61400;  // Keep this calibration?\r\nReverting in %1 s
  static constexpr uint32_t KEEP_ID = 61401;
  static constexpr uint32_t REVERT_ID = 61402;
  static constexpr uint32_t TITLE_ID = 61413;

  enum class State { IDLE, COUNTING };
  enum class Ending { KEPT, REVERTED_BY_USER, TIME_UP, SCREEN_CHANGED, PANEL_LOST, SUPERSEDED };
  static const char* StateName(State state);
  static const char* EndingName(Ending ending);

  explicit CKeepOrRevert(CAppShell& shell) : m_shell(shell) {}
  CKeepOrRevert(const CKeepOrRevert&) = delete;
  CKeepOrRevert& operator=(const CKeepOrRevert&) = delete;

  void SetView(KeepOrRevertView* view) { m_pView = view; }
  // Switched on in Tabrix.ini.
  bool Enabled() const;
  // The new values are in force; `before` is what was. `kept` runs once they are kept. A
  // countdown still running is settled first: its new values count as kept.
  void Start(const CalibrationSnapshot& before, std::function<void()> kept);
  void OnTick();
  void Keep();
  void Revert() { End(Ending::REVERTED_BY_USER); }
  void OnDisplayChange() { End(Ending::SCREEN_CHANGED); }
  void OnPanelLost() { End(Ending::PANEL_LOST); }
  // Another calibration change begins: it starts from the values known to work, and a
  // revert due later must not undo it.
  void Supersede() { End(Ending::SUPERSEDED); }

  State GetState() const { return m_state; }
  bool Counting() const { return m_state == State::COUNTING; }
  int32_t SecondsLeft() const;
  std::string Text() const;

 private:
  void End(Ending ending);
  uint32_t DurationMs() const;

  CAppShell& m_shell;
  KeepOrRevertView* m_pView = nullptr;
  State m_state = State::IDLE;
  CalibrationSnapshot m_before;
  std::function<void()> m_kept;
  uint32_t m_uStartTick = 0;
  int32_t m_iShownSeconds = -1;
};

}  // namespace kv
