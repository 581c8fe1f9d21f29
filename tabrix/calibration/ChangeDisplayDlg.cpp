/*
 * Decides what follows a change of the primary screen's size. OnDisplayChange records the size and
 * starts a 10 ms wait timer, unless the driver is off, a calibration runs or the selection is
 * open. OnTimer calls Decide once the display settings window is gone. Decide compares the new
 * size with the accepted and pending ones, then either applies the stored values silently or shows
 * a question: Yes posts the calibration command, No loads and applies a preset. Three sizes are
 * kept (m_accepted, m_pending asked about but not settled, and m_new), and the settle timer
 * promotes pending to accepted after 60 s.
 */
#include "tabrix/calibration/ChangeDisplayDlg.h"

#include <cstdlib>

#include "resources/TextFormat.h"
#include "tabrix/app/AppShell.h"
#include "tabrix/app/CalibrationWnd.h"
#include "tabrix/app/HotKeyDispatcher.h"
#include "tabrix/app/PanelSettingsSender.h"

namespace kv {

namespace {

constexpr uint32_t WORD_MAX = 0xFFFF;  // the message carries each side in 16 bits

// True for the identity calibration: ratios of 1 and offsets of 0.
bool Neutral(const CalibrationValues& v) {
  return v.m_dRatioX == 1.0 && v.m_dRatioY == 1.0 && v.m_dOffsetX == 0.0 && v.m_dOffsetY == 0.0;
}

// SilentCheck reads with zero defaults, so a resolution with none of the four values stored reads
// as all zero here.
bool AllZero(const CalibrationValues& v) {
  return v.m_dRatioX == 0.0 && v.m_dRatioY == 0.0 && v.m_dOffsetX == 0.0 && v.m_dOffsetY == 0.0;
}

}  // namespace

CChangeDisplayDlg::CChangeDisplayDlg(CAppShell& shell, CCalibrationWnd& window,
                                     ChangeDisplayView& view)
    : m_shell(shell), m_window(window), m_view(view) {
  // The size in force at creation counts as accepted, so the first change is compared against it.
  shell.Services().m_display.PrimaryScreenSize(&m_accepted.m_uWidth, &m_accepted.m_uHeight);
  m_sSettingsTitle = shell.Strings().Get(SettingsTitleId(shell.Services().m_iOsType));
}

uint32_t CChangeDisplayDlg::SettingsTitleId(int32_t osType) {
  // Windows 7 and later share one title, Vista has its own, and any older type falls to the old
  // one.
  if (osType >= OS_TYPE_WIN7) return SETTINGS_TITLE_ID;
  return osType == OS_TYPE_VISTA ? SETTINGS_TITLE_VISTA_ID : SETTINGS_TITLE_OLD_ID;
}

std::string CChangeDisplayDlg::Compose(const std::string& message, const std::string& sizeFormat,
                                       DisplaySize size) {
  // Both texts may come from a language module: filled as texts, never as printf formats.
  const std::string resolution = CTextFormat::Printf(
      sizeFormat, {std::to_string(size.m_uWidth), std::to_string(size.m_uHeight)});
  // With 1280 by 720 the size format gives the resolution text, the single argument filled into
  // the message.
  return CTextFormat::Printf(message, {resolution});
}

void CChangeDisplayDlg::StartTimer(uint32_t id) {
  // The wait timer polls every 10 ms for the settings window, while the settle timer only wakes
  // every 5 s to test the 60 s period. The flags mirror the running timers so that OnTimer ignores
  // a tick that arrives after KillTimer.
  m_view.StartTimer(id, id == TIMER_WAIT ? WAIT_MS : SETTLE_TICK_MS);
  (id == TIMER_WAIT ? m_bWaitTimer : m_bSettleTimer) = true;
}

void CChangeDisplayDlg::KillTimer(uint32_t id) {
  m_view.StopTimer(id);
  (id == TIMER_WAIT ? m_bWaitTimer : m_bSettleTimer) = false;
}

void CChangeDisplayDlg::Settle() {
  // Accepting the latest size drops any pending one. The view and the window are only told when a
  // question is actually up.
  m_accepted = m_new;
  m_pending = {};
  if (!m_bShown) return;
  m_view.Hide();
  m_bShown = false;
  m_window.SetDisplayChangeShown(false);
}

void CChangeDisplayDlg::OnDisplayChange(uint32_t width, uint32_t height) {
  // A side that does not fit the message's word means no usable screen.
  m_new = (width > WORD_MAX || height > WORD_MAX) ? DisplaySize{} : DisplaySize{width, height};
  // While Decide runs, a further change only updates m_new; no second decision starts.
  if (m_bDeciding) return;
  // Driver off: the new size is simply accepted and both timers stop.
  if (!m_window.DriverOn()) {
    KillTimer(TIMER_WAIT);
    KillTimer(TIMER_SETTLE);
    Settle();
    return;
  }
  if (m_window.Calibrating()) {
    // Held until OnCalibrationEnded replays the change with the size recorded last.
    m_bHeld = true;
    return;
  }
  if (m_window.SelectionOpen()) {
    Settle();
    // One box is enough however many changes arrive while it is up.
    if (m_bTelling) return;
    m_bTelling = true;
    m_shell.Box(m_shell.Text(CLOSE_SELECTION_ID),
                MBF_ICON_HAND | MBF_SET_FOREGROUND | MBF_TOPMOST);
    m_bTelling = false;
    return;
  }
  // A running wait timer already covers this change, because Decide reads m_new when it fires.
  if (m_bWaitTimer) return;
  // Cleared so the flag only reports a settings window seen during this wait.
  m_bSettingsWindowSeen = false;
  StartTimer(TIMER_WAIT);
}

void CChangeDisplayDlg::OnCalibrationEnded() {
  if (!m_bHeld) return;
  m_bHeld = false;
  // Replayed with the latest size, so several changes during calibration count as one.
  OnDisplayChange(m_new.m_uWidth, m_new.m_uHeight);
}

void CChangeDisplayDlg::OnTimer(uint32_t id) {
  if (id == TIMER_WAIT) {
    if (!m_bWaitTimer) return;
    // Zero means no window with the stored settings title is open, so the decision can be made
    // now.
    if (m_shell.Services().m_windows.FindWindow(nullptr, &m_sSettingsTitle) == 0) {
      KillTimer(TIMER_WAIT);
      Decide();
    }
    // Set after deciding: it tells whether the window was there on an earlier tick.
    m_bSettingsWindowSeen = true;
  } else if (id == TIMER_SETTLE) {
    if (!m_bSettleTimer) return;
    // Unsigned subtraction stays right across the tick count's wrap. The test only runs on 5 s
    // ticks, so settling comes at most one tick after the 60 s.
    const uint32_t elapsed = m_shell.Services().m_clock.TickCount() - m_uSettleStart;
    if (elapsed < SETTLE_PERIOD_MS) return;
    KillTimer(TIMER_SETTLE);
    // No return to the old size came within the period, so the pending size becomes the accepted
    // one.
    m_accepted = m_new;
    m_pending = {};
  }
}

void CChangeDisplayDlg::Decide() {
  // A calibration started during the wait: the decision is held just like a change arriving then.
  if (m_window.Calibrating()) {
    m_bHeld = true;
    return;
  }
  m_bDeciding = true;
  // A zero size (a side too large, or no screen) is ignored and the accepted size stays as it was.
  if (m_new == DisplaySize{}) {
    m_bDeciding = false;
    return;
  }
  // Back at the accepted size. For example, with 1920x1080 accepted and 1280x720 pending, a revert
  // to 1920x1080 within 60 s closes the question and clears pending.
  if (m_new == m_accepted) {
    KillTimer(TIMER_SETTLE);
    Settle();
    m_bDeciding = false;
    return;
  }
  // Same size as the question already up: there is nothing new to ask.
  if (m_new == m_pending) {
    m_bDeciding = false;
    return;
  }
  KillTimer(TIMER_SETTLE);
  m_sMessage.clear();
  // Notices off: the values stored for the new size are applied without asking. SilentCheck
  // returns true only when none are stored, and its message is then shown as a question after all.
  if (m_shell.Settings().GetCalibDisp() == 0) {
    if (!SilentCheck()) {
      Settle();
      CPanelSettingsSender(m_shell).ApplyRotation(m_shell.Settings().GetRotationAngle());
      m_window.SwitchDriver(true);
      m_bDeciding = false;
      return;
    }
  } else {
    ComposeQuestion();
  }
  // A second change before the first settled makes the earlier size accepted. With 1280x720
  // pending, a change to 1024x768 makes 1280x720 accepted and 1024x768 pending.
  if (!(m_pending == DisplaySize{})) m_accepted = m_pending;
  m_pending = m_new;
  PrepareText();
  // Shown only when a question was composed and none is up; a question already shown just has its
  // text replaced by PrepareText.
  if (!m_sMessage.empty() && !m_bShown) {
    m_view.Show();
    m_bShown = true;
    m_window.SetDisplayChangeShown(true);
    if (m_bSettingsWindowSeen) {
      // The user chose the size in the settings window: nothing left to revert.
      m_accepted = m_new;
      m_pending = {};
    } else {
      // Otherwise the 60 s settle period starts now, and a return to m_accepted within it closes
      // the question in Decide.
      StartTimer(TIMER_SETTLE);
      m_uSettleStart = m_shell.Services().m_clock.TickCount();
    }
  }
  m_bDeciding = false;
}

CalibrationValues CChangeDisplayDlg::StoredValues(DisplaySize size,
                                                  const CalibrationValues& defaults) {
  // The store's key for that resolution, so the values read here are the ones stored for that
  // size.
  const std::string key = m_shell.Calibration().ResolutionKey(
      static_cast<int32_t>(size.m_uWidth), static_cast<int32_t>(size.m_uHeight));
  const char* const names[4] = {CCalibrationStore::RATIO_X, CCalibrationStore::RATIO_Y,
                                CCalibrationStore::OFFSET_X, CCalibrationStore::OFFSET_Y};
  const double fallback[4] = {defaults.m_dRatioX, defaults.m_dRatioY, defaults.m_dOffsetX,
                              defaults.m_dOffsetY};
  double v[4];
  for (int i = 0; i < 4; ++i) {
    // Read as the store reads it, so that what is found here is what gets applied.
    const std::string text = m_shell.Settings().ReadString(key, names[i], "");
    // An absent value takes the default passed in; a present one is parsed with atof.
    v[i] = text.empty() ? fallback[i] : std::atof(text.c_str());
  }
  return {v[0], v[1], v[2], v[3]};
}

bool CChangeDisplayDlg::SilentCheck() {
  const CalibrationValues stored = StoredValues(m_new, {0.0, 0.0, 0.0, 0.0});
  CCalibrationStore& store = m_shell.Calibration();
  if (AllZero(stored)) {
    const ScreenSizePreset p = store.BestPreset();
    // Nothing stored: ask instead. No then loads the best preset, or, without one, the wide preset
    // with m_bAnswerUsePreset true.
    m_sMessage = m_shell.Text(p != PRESET_NONE ? ASK_PRESET_ID : ASK_ADVANCED_ID, "%s");
    m_iAnswerPreset = p;
    m_bAnswerUsePreset = p == PRESET_NONE;
    return true;
  }
  // The stored values replace the current ones and are put back if applying fails, so the store's
  // current values stay those in force.
  const CalibrationValues previous = store.Current();
  store.Current() = stored;
  if (!store.ApplyCalibration(true)) store.Current() = previous;
  return false;
}

void CChangeDisplayDlg::ChooseAnswers(bool forQuestion) {
  m_window.Keys().ResetRotating();
  const ScreenSizePreset p = m_shell.Calibration().BestPreset();
  // A matching preset decides the answer: No loads it.
  if (p != PRESET_NONE) {
    if (forQuestion) m_sMessage = m_shell.Text(ASK_PRESET_ID, "%s");
    m_iAnswerPreset = p;
    m_bAnswerUsePreset = false;
    return;
  }
  DisplaySize current;
  m_shell.Services().m_display.PrimaryScreenSize(&current.m_uWidth, &current.m_uHeight);
  // Judged on the service's current screen size. nothingStored becomes m_bAnswerUsePreset, the
  // second argument of LoadCalibration(PRESET_WIDE, ...) when No is pressed.
  const bool nothingStored = m_shell.CurrentModelType() == MODEL_TYPE_FIRMWARE_3 ||
                             Neutral(StoredValues(current, CalibrationValues{}));
  m_iAnswerPreset = PRESET_NONE;
  m_bAnswerUsePreset = nothingStored;
  if (!forQuestion) return;
  // The readjust question also gets the calibrate text appended.
  m_sMessage = nothingStored ? m_shell.Text(ASK_ADVANCED_ID, "%s")
                             : m_shell.Text(ASK_READJUST_ID, "%s") +
                                   m_shell.Strings().Get(ASK_CALIBRATE_ID);
}

void CChangeDisplayDlg::ComposeQuestion() { ChooseAnswers(true); }

void CChangeDisplayDlg::RefreshAnswers() { ChooseAnswers(false); }

void CChangeDisplayDlg::PrepareText() {
  if (m_sMessage.empty()) return;
  m_view.SetText(Compose(m_sMessage, m_shell.Strings().Get(SIZE_FORMAT_ID), m_new));
}

bool CChangeDisplayDlg::Answerable() {
  if (!m_bShown) return false;
  // Any answer closes the question and accepts the new size, even when the answer itself is then
  // ignored.
  Settle();
  KillTimer(TIMER_SETTLE);
  // A question asked before the calibration started changes nothing under the crosses.
  return m_window.DriverOn() && !m_window.SelectionOpen() && !m_window.Calibrating();
}

void CChangeDisplayDlg::OnYes() {
  // Yes posts the calibration command rather than starting calibration inside the button handler.
  if (Answerable()) m_window.PostCommand(CALIBRATION_COMMAND);
}

void CChangeDisplayDlg::OnNo() {
  if (Answerable()) ApplyStoredAnswer();
}

void CChangeDisplayDlg::ApplyStoredAnswer() {
  CCalibrationStore& store = m_shell.Calibration();
  if (m_iAnswerPreset != PRESET_NONE)
    store.LoadCalibration(m_iAnswerPreset, true);
  else
    store.LoadCalibration(PRESET_WIDE, m_bAnswerUsePreset);
  if (!store.ApplyCalibration(true)) {
    // Nothing reached the driver: the preset is not recorded as the one in force.
    if (m_window.DriverOn()) m_window.DeviceLostGuide(true);
    return;
  }
  // The preset is recorded as the one in force only after the driver took its values.
  if (m_iAnswerPreset != PRESET_NONE) store.WriteOsdMode(m_iAnswerPreset);
}

void CChangeDisplayDlg::CheckDriverState() {
  // Called on every tray icon update, so a driver switched off while a question waits closes the
  // question.
  if (m_window.DriverOn()) return;
  KillTimer(TIMER_WAIT);
  KillTimer(TIMER_SETTLE);
  Settle();
}

void CChangeDisplayDlg::OnDestroy() {
  KillTimer(TIMER_WAIT);
  KillTimer(TIMER_SETTLE);
}

}  // namespace kv
