/*
 * Runs the on-screen pen calibration as a state machine: four corner targets touched in order, an
 * optional centre check, then a yes/no question before the new values take effect. Touches arrive
 * through OnLeftButtonUp, which takes the point from the driver and dispatches on m_state, and
 * every state change goes through MoveTo so that it is logged. While a modal question is up,
 * m_bAsking is set and a screen-size change only sets m_bScreenChanged. Each caller checks that
 * flag when the box closes and then calls CancelForNewScreen. Applying takes a store snapshot
 * first and, when m_keep is enabled, hands it over together with the history callback.
 */
#include "tabrix/calibration/CalibrationSurface.h"

#include <cstdio>
#include <string>

#include "tabrix/app/CalibrationWnd.h"
#include "tabrix/app/PanelSettingsSender.h"
#include "tabrix/calibration/CalibrationHistory.h"
#include "resources/TextFormat.h"
#include "tabrix/driverlink/DriverLink.h"

namespace kv {

// Names for the memory log lines; "?" stands for a value outside the enum.
const char* CCalibrationSurface::StateName(TargetState state) {
  switch (state) {
    case TARGET_TOP_LEFT: return "TARGET_TOP_LEFT";
    case TARGET_BOTTOM_LEFT: return "TARGET_BOTTOM_LEFT";
    case TARGET_BOTTOM_RIGHT: return "TARGET_BOTTOM_RIGHT";
    case TARGET_TOP_RIGHT: return "TARGET_TOP_RIGHT";
    case CHECKING_TOUCHES: return "CHECKING_TOUCHES";
    case ASKING_APPLY: return "ASKING_APPLY";
    case TARGET_CENTRE: return "TARGET_CENTRE";
  }
  return "?";
}

// Built from the primary screen size on each call, so a changed screen gives a different geometry.
CCalibrationGeometry CCalibrationSurface::Geometry() const {
  uint32_t width = 0, height = 0;
  m_shell.Services().m_display.PrimaryScreenSize(&width, &height);
  return CCalibrationGeometry(static_cast<int32_t>(width), static_cast<int32_t>(height));
}

void CCalibrationSurface::MoveTo(TargetState next) {
  if (next != m_state) {
    // The memory log shows how far a user got when a calibration went wrong.
    const std::string line = std::string("Calibration ") + StateName(m_state) + " -> " + StateName(next);
    m_shell.MemoryLog().AppendWithTime(line.c_str());
  }
  m_state = next;
}

std::string CCalibrationSurface::MessageText() const {
  return m_sMessage.empty() ? m_shell.Text(m_uMessageId) : m_sMessage;
}

// Goes back to the first corner with the default touch text and no accuracy shown.
void CCalibrationSurface::Restart() {
  m_uMessageId = TOUCH_TEXT_ID;
  m_sMessage.clear();
  m_bAccuracyShown = false;
  MoveTo(TARGET_TOP_LEFT);
}

// The input mode is sent with the touch bits cleared, and the surface shows only when the driver's
// state confirms calibration mode. False from either step leaves the surface hidden.
bool CCalibrationSurface::Open() {
  // Multi-touch would report a second finger as the pen: single touch while calibrating.
  const uint32_t mode = m_shell.Settings().GetInputMode();
  if (!CPanelSettingsSender(m_shell).SendInputAndTouchMode(mode & ~TOUCH_MODE_BITS)) return false;
  m_shell.Calibration().SetCalibrationMode(true);
  if (m_shell.App().DriverState().CalibrationMode() == 0) return false;
  ShowSurface(true);
  SetCursorHidden(true);
  return true;
}

void CCalibrationSurface::OnLeftButtonUp() {
  // A touch that would answer the question after a size change ends the calibration.
  if (m_bScreenChanged) return CancelForNewScreen();
  // Failing to reach the driver or to take a point brings up the device-lost guide instead.
  DriverLink link(m_shell.LinkContext());
  if (!link.Open() || !link.TakeTouchPoint(false)) {
    m_window.DeviceLostGuide(true);
    return;
  }
  const CDriverState& driver = m_shell.App().DriverState();
  const int32_t rawX = driver.TouchX(), rawY = driver.TouchY();
  // The driver reports -1 while it has seen no pen since calibration mode began.
  if (rawX < 0 || rawY < 0) return;
  const CCalibrationGeometry geometry = Geometry();
  m_lastTouch = geometry.ToScreen(rawX, rawY);
  // CHECKING_TOUCHES itself takes no touches.
  if (m_state < CHECKING_TOUCHES)
    OnTargetTouched(geometry, m_lastTouch);
  else if (m_state == TARGET_CENTRE)
    OnCentreTouched(geometry, m_lastTouch);
  else if (m_state == ASKING_APPLY)
    ApplyAnswered();
}

// The corner states double as indexes into m_touches: the next state is one higher, and after the
// last corner it is CHECKING_TOUCHES. A touch outside the current target's quadrant is ignored.
void CCalibrationSurface::OnTargetTouched(const CCalibrationGeometry& geometry, ScreenPoint p) {
  const int index = m_state;
  // The driver repeats its last point until the pen lands again.
  if (index > 0 && p == m_touches[static_cast<size_t>(index - 1)]) return;
  if (!geometry.InQuadrant(index, p)) return;
  m_touches[static_cast<size_t>(index)] = p;
  const TargetState next = static_cast<TargetState>(index + 1);
  MoveTo(next);
  if (next < CHECKING_TOUCHES) {
    // A good touch after the out-of-order error puts the normal text back.
    if (m_uMessageId == ERROR_TEXT_ID) SetMessage(TOUCH_TEXT_ID);
    Invalidate(geometry.BoxArea(index));
    Invalidate(geometry.BoxArea(next));
    return;
  }
  Invalidate(geometry.BoxArea(TARGET_TOP_RIGHT));
  CheckTouches(geometry);
}

void CCalibrationSurface::CheckTouches(const CCalibrationGeometry& geometry) {
  if (!CCalibrationGeometry::TouchesInOrder(m_touches)) {
    // Only a screen that changed size between touches gets here.
    m_shell.Services().m_beeper.Beep(MBF_ICON_EXCLAMATION);
    MoveTo(TARGET_TOP_LEFT);
    Invalidate(geometry.BoxArea(TARGET_TOP_RIGHT));
    SetMessage(ERROR_TEXT_ID);
    Invalidate(geometry.FirstTargetArea());
    return;
  }
  // A setting in the ini can ask for a centre touch before the question.
  if (m_shell.Ini().Trust().m_bCentreTarget) {
    MoveTo(TARGET_CENTRE);
    SetMessage(CENTRE_TEXT_ID);
    Invalidate(geometry.CentreArea());
    return;
  }
  AskApply(geometry);
}

void CCalibrationSurface::OnCentreTouched(const CCalibrationGeometry& geometry, ScreenPoint p) {
  // The driver repeats the last corner's point until the pen lands again.
  if (p == m_touches[TARGET_TOP_RIGHT]) return;
  // The values come from the four corners only, and the centre touch is judged against them.
  const CalibrationValues values = CCalibrationGeometry::Compute(geometry.Corners(), m_touches);
  const double error = CCalibrationAccuracy::CentreError(geometry, values, p);
  const int32_t limit = m_shell.Ini().Trust().m_iCentreLimitPx;
  Invalidate(geometry.CentreArea());
  // An error equal to the limit still passes.
  if (error <= limit) return AskApply(geometry);
  // Values that fit the corners only would put the pen off everywhere else.
  const std::string line = "Calibration centre touch " + CCalibrationAccuracy::OneDecimal(error) + " px off";
  m_shell.MemoryLog().AppendWithTime(line.c_str());
  m_shell.Services().m_beeper.Beep(MBF_ICON_EXCLAMATION);
  const std::string text = CTextFormat::Insert(m_shell.Strings().Get(CENTRE_FAR_ID),
                                               {CCalibrationAccuracy::OneDecimal(error), std::to_string(limit)});
  // Touches while the question is up are not centre touches.
  MoveTo(CHECKING_TOUCHES);
  SetMessageText(CENTRE_FAR_ID, text);
  CCalibrationStore& store = m_shell.Calibration();
  SetCursorHidden(false);
  store.SetCalibrationMode(false);
  const int answer = AskText(text);
  if (m_bScreenChanged) return CancelForNewScreen();
  // A surface closed while the box was up needs nothing more.
  if (!m_window.Calibrating()) return;
  // Yes means start again from the first corner; any other answer leaves with the old calibration.
  if (answer != MBR_YES) return LeaveRestoringDriver();
  store.SetCalibrationMode(true);
  SetCursorHidden(true);
  SetMessage(TOUCH_TEXT_ID);
  MoveTo(TARGET_TOP_LEFT);
  if (m_pView) m_pView->InvalidateAll();
}

// Runs only when the ini setting is on; without a view the millimetre scale is 0.
void CCalibrationSurface::ShowAccuracy(const CCalibrationGeometry& geometry) {
  if (!m_shell.Ini().Trust().m_bShowAccuracy) return;
  const CalibrationValues values = CCalibrationGeometry::Compute(geometry.Corners(), m_touches);
  m_accuracy = CCalibrationAccuracy::Measure(geometry, m_touches, values,
                                             m_pView ? m_pView->MillimetresPerPixel() : 0.0);
  m_bAccuracyShown = true;
  const CStringTable& strings = m_shell.Strings();
  SetMessageText(ACCURACY_ID, CCalibrationAccuracy::Describe(m_accuracy, strings.Get(ACCURACY_ID),
                                                            strings.Get(ACCURACY_MM_ID)));
  if (m_pView) m_pView->InvalidateAll();
}

// Calibration mode is off and the cursor shows while the box is up. Yes applies and closes, while
// No goes back to the first corner with calibration mode on again and clears any accuracy text.
void CCalibrationSurface::AskApply(const CCalibrationGeometry& geometry) {
  CCalibrationStore& store = m_shell.Calibration();
  ShowAccuracy(geometry);
  MoveTo(ASKING_APPLY);
  SetCursorHidden(false);
  store.SetCalibrationMode(false);
  const int answer = Ask(ASK_APPLY_ID);
  if (m_bScreenChanged) return CancelForNewScreen();
  // A touch while the question showed has answered it already.
  if (m_state != ASKING_APPLY) return;
  if (answer == MBR_YES) {
    ComputeAndApply();
    ShowSurface(false);
    MoveTo(TARGET_TOP_LEFT);
    RestoreTouchMode();
    return;
  }
  store.SetCalibrationMode(true);
  SetCursorHidden(true);
  MoveTo(TARGET_TOP_LEFT);
  if (m_bAccuracyShown) {
    m_bAccuracyShown = false;
    SetMessage(TOUCH_TEXT_ID);
    if (m_pView) m_pView->InvalidateAll();
  }
  Invalidate(geometry.BoxArea(TARGET_TOP_RIGHT));
  Invalidate(geometry.BoxArea(TARGET_TOP_LEFT));
}

// A touch during the apply question counts as Yes.
void CCalibrationSurface::ApplyAnswered() {
  ComputeAndApply();
  m_shell.Calibration().SetCalibrationMode(false);
  ShowSurface(false);
  SetCursorHidden(false);
  MoveTo(TARGET_TOP_LEFT);
  RestoreTouchMode();
}

void CCalibrationSurface::ComputeAndApply() {
  CCalibrationStore& store = m_shell.Calibration();
  // Taken before m_current changes, so it holds the old values and stored texts.
  const CalibrationSnapshot before = store.Snapshot();
  const CCalibrationGeometry geometry = Geometry();
  const CalibrationValues values = CCalibrationGeometry::Compute(geometry.Corners(), m_touches);
  // Measured with 0 millimetres per pixel; only its pixel figures go into the history.
  const AccuracyReport accuracy = CCalibrationAccuracy::Measure(geometry, m_touches, values, 0.0);
  store.Current() = values;
  m_bAccuracyShown = false;
  m_sMessage.clear();
  m_uMessageId = TOUCH_TEXT_ID;
  // On success the new values go into the history, either at once or through m_keep, which also
  // gets the snapshot. The lambda copies the key, values and accuracy so that it can run later. On
  // failure the device-lost guide or a not-connected message shows.
  if (store.ApplyCalibration(true)) {
    const std::string key = before.m_sKey;
    auto remember = [this, key, values, accuracy] { RememberKept(key, values, accuracy); };
    if (m_keep.Enabled())
      m_keep.Start(before, remember);
    else
      remember();
    return;
  }
  if (m_window.DriverOn())
    m_window.DeviceLostGuide(true);
  else
    m_views.ShowGuideMessage(m_shell.Text(NOT_CONNECTED_ID), true);
}

// Escape is taken only while the driver is in calibration mode.
void CCalibrationSurface::OnChar(uint32_t code) {
  if (code != ESCAPE || m_shell.App().DriverState().CalibrationMode() == 0) return;
  CCalibrationStore& store = m_shell.Calibration();
  SetCursorHidden(false);
  store.SetCalibrationMode(false);
  const int answer = Ask(ASK_EXIT_ID);
  if (m_bScreenChanged) return CancelForNewScreen();
  // A touch after a size change, while the question showed, has ended it already.
  if (!m_window.Calibrating()) return;
  if (answer == MBR_YES) return LeaveRestoringDriver();
  store.SetCalibrationMode(true);
  SetCursorHidden(true);
  SetMessage(TOUCH_TEXT_ID);
  MoveTo(TARGET_TOP_LEFT);
  if (m_pView) m_pView->InvalidateAll();
}

// m_current is not changed during the touches, so applying it without a save gives the driver back
// its previous values.
void CCalibrationSurface::LeaveRestoringDriver() {
  ShowSurface(false);
  RestoreTouchMode();
  // The driver gets back the calibration it had before.
  m_shell.Calibration().ApplyCalibration(false);
  MoveTo(TARGET_TOP_LEFT);
}

// Stored under the resolution key taken before the change, in the group for PRESET_NONE.
void CCalibrationSurface::RememberKept(const std::string& key, const CalibrationValues& values,
                                       const AccuracyReport& accuracy) {
  HistoryEntry entry;
  entry.m_sDate = CCalibrationHistory::DateText(m_shell.Services().m_clock.Now());
  entry.m_values = values;
  entry.m_dWorstPx = accuracy.m_dWorstPx;
  entry.m_dAveragePx = accuracy.m_dAveragePx;
  CCalibrationHistory(m_shell.Services().m_registry, key).Add(PRESET_NONE, entry);
}

void CCalibrationSurface::OnDisplayChange() {
  // Values kept waiting for an answer were made for the screen as it was.
  m_keep.OnDisplayChange();
  if (!m_window.Calibrating()) return;
  // A modal box is up: its caller sees the flag when the box closes and cancels then.
  if (m_bAsking) {
    m_bScreenChanged = true;
    return;
  }
  CancelForNewScreen();
}

void CCalibrationSurface::CancelForNewScreen() {
  // The flag is reset first so that the cancel runs once; below, the calibration in force goes
  // back to the driver unsaved.
  m_bScreenChanged = false;
  m_shell.MemoryLog().AppendWithTime("Calibration cancelled: the screen changed size");
  CCalibrationStore& store = m_shell.Calibration();
  SetCursorHidden(false);
  store.SetCalibrationMode(false);
  RestoreTouchMode();
  store.ApplyCalibration(false);
  m_uMessageId = TOUCH_TEXT_ID;
  m_sMessage.clear();
  m_bAccuracyShown = false;
  MoveTo(TARGET_TOP_LEFT);
  // Last: the end of the calibration lets the resolution notice go on.
  ShowSurface(false);
}

// Open cleared the touch bits; the stored mode is sent again only when it has any of them.
void CCalibrationSurface::RestoreTouchMode() {
  const uint32_t mode = m_shell.Settings().GetInputMode();
  if (mode & TOUCH_MODE_BITS) CPanelSettingsSender(m_shell).SendInputAndTouchMode(mode);
}

int CCalibrationSurface::Ask(uint32_t textId) { return AskText(m_shell.Text(textId)); }

// m_bAsking is set around the modal box so that OnDisplayChange defers its cancel.
int CCalibrationSurface::AskText(const std::string& text) {
  m_bAsking = true;
  const int answer =
      m_shell.Box(text, MBF_YES_NO | MBF_ICON_QUESTION | MBF_SET_FOREGROUND | MBF_TOPMOST);
  m_bAsking = false;
  return answer;
}

// Clears any custom text so that MessageText falls back on the id.
void CCalibrationSurface::SetMessage(uint32_t id) {
  m_uMessageId = id;
  m_sMessage.clear();
  if (m_pView) m_pView->SetMessage(m_shell.Text(id));
}

void CCalibrationSurface::SetMessageText(uint32_t id, const std::string& text) {
  m_uMessageId = id;
  m_sMessage = text;
  if (m_pView) m_pView->SetMessage(text);
}

// The window's calibrating flag is set even without a view.
void CCalibrationSurface::ShowSurface(bool shown) {
  m_window.SetCalibrating(shown);
  if (!m_pView) return;
  if (shown) {
    m_pView->SetMessage(MessageText());
    m_pView->ShowMaximized();
  } else {
    m_pView->Hide();
  }
}

void CCalibrationSurface::SetCursorHidden(bool hidden) {
  if (m_pView) m_pView->SetCursorHidden(hidden);
}

void CCalibrationSurface::Invalidate(const ScreenRect& area) {
  if (m_pView) m_pView->Invalidate(area);
}

}  // namespace kv
