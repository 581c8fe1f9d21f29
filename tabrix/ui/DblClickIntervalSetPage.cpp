/*
 * Converts between the slider position and the double-click time, and times the click pairs of the
 * auto and test areas with the injected clock. Initialise reads the policy lock and the stored
 * time. OnClickAuto and OnClickTest each keep a pending first click and pair it with the next one.
 * OnOk writes the time the slider shows.
 */
#include "tabrix/ui/DblClickIntervalSetPage.h"

#include "tabrix/settings/MachinePolicy.h"

namespace kv {

int32_t CDblClickIntervalSetPage::ClampPosition(int32_t position) {
  if (position < SLIDER_MIN) return SLIDER_MIN;
  if (position > SLIDER_MAX) return SLIDER_MAX;
  return position;
}

// Example: 500 ms gives position 800. 1000 ms or more gives 300. 200 ms gives 1100, clamped to
// 1000, which reads back as 300 ms.
int32_t CDblClickIntervalSetPage::PositionFor(uint32_t intervalMs) {
  // A stored time far outside the slider's range must not wrap into it.
  if (intervalMs >= static_cast<uint32_t>(SLIDER_SUM - SLIDER_MIN)) return SLIDER_MIN;
  return ClampPosition(SLIDER_SUM - static_cast<int32_t>(intervalMs));
}

void CDblClickIntervalSetPage::Initialise() {
  m_bLocked = CMachinePolicy::Load(m_settings.Hives()).IsLocked("DblClickInterval");
  m_iSlider = PositionFor(m_settings.GetDblClickInterval());
}

void CDblClickIntervalSetPage::OnClickAuto() {
  // Only auto is blocked by the lock; the test area still works.
  if (!m_bSingleTouch || m_bLocked) return;
  const uint32_t now = m_clock.TickCount();
  if (!m_auto.m_bSet) {
    m_auto = {true, now};
    return;
  }
  // Unsigned subtraction still gives the right gap when the tick count wraps between the two
  // clicks.
  const uint32_t elapsed = now - m_auto.m_uTick;  // wraps like the tick count
  // A gap of 40 ms or 1200 ms makes this click the new first one. A gap of 600 ms sets position
  // 700.
  if (elapsed >= AUTO_MIN_MS && elapsed <= AUTO_MAX_MS) {
    m_iSlider = PositionFor(elapsed);
    m_auto = {};
  } else {
    m_auto = {true, now};
  }
}

bool CDblClickIntervalSetPage::OnClickTest() {
  if (!m_bSingleTouch) return false;
  const uint32_t now = m_clock.TickCount();
  // A second click later than the chosen time starts a new pair; one exactly on it still counts.
  if (!m_test.m_bSet || now - m_test.m_uTick > IntervalMs()) {
    m_test = {true, now};
    return false;
  }
  // The pair is used up, so a third click starts over instead of flipping back.
  m_bTestOpen = !m_bTestOpen;
  m_test = {};
  return true;
}

void CDblClickIntervalSetPage::OnOk() {
  if (!m_bSingleTouch) return;
  m_settings.SetDblClickInterval(IntervalMs());
}

}  // namespace kv
