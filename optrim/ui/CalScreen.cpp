/*
 * Runs one calibration session as a state machine driven by three inputs: sensor notifications
 * (OnNotify), a periodic timer (OnTimer) and messages posted back to the screen (OnMessage). Each
 * input becomes a CalScreenEvent that Dispatch hands to the handler of the current state. Open
 * must run first: it reads the sensor settings, lays out the marks and calls Restart, which enters
 * COLLECTING. Accepted points collect in m_points until Total() is reached, then Compute uploads
 * new tables or shows an error panel. From DONE the user either writes the flash, recalibrates or
 * cancels, and the last two restore the tables saved in m_backup.
 */
#include "optrim/ui/CalScreen.h"

#include "optrim/ui/FlashWriter.h"

#include "optrim/calibration/SensorCalibration.h"
#include "optrim/device/TouchDevBase.h"
#include "optrim/ui/Format.h"
#include "optrim/ui/OptrimStrings.h"

namespace kv {

// Trace names for the states, used by Enter and Close; "?" covers a value outside the enum.
const char* CalScreenStateName(CalScreenState state) {
  switch (state) {
    case CAL_STATE_IDLE: return "IDLE";
    case CAL_STATE_COLLECTING: return "COLLECTING";
    case CAL_STATE_ACCEPTED: return "ACCEPTED";
    case CAL_STATE_COMPUTING: return "COMPUTING";
    case CAL_STATE_POINT_ERROR: return "POINT_ERROR";
    case CAL_STATE_CALC_ERROR: return "CALC_ERROR";
    case CAL_STATE_DONE: return "DONE";
  }
  return "?";
}

const char* CalScreenEventName(CalScreenEventType type) {
  switch (type) {
    case CAL_EV_TOUCH: return "TOUCH";
    case CAL_EV_RELEASE: return "RELEASE";
    case CAL_EV_TICK: return "TICK";
    case CAL_EV_ACCEPT: return "ACCEPT";
    case CAL_EV_ALL_COLLECTED: return "ALL_COLLECTED";
    case CAL_EV_COMMAND: return "COMMAND";
  }
  return "?";
}

// The panel reads its texts from the same string table as the screen's captions and messages.
CCalScreen::CCalScreen(const CalScreenSetup& setup, SensorLink& device, CalScreenView& view,
                       MessageBoxHost& boxes, Clock& clock, const CStringTable& strings,
                       CBroadCaster* broadcaster, Trace trace)
    : CMsgThrower(broadcaster),
      m_setup(setup),
      m_device(device),
      m_view(view),
      m_boxes(boxes),
      m_clock(clock),
      m_strings(strings),
      m_trace(std::move(trace)),
      m_panel(strings) {}

// Close also unregisters, so the listener is dropped whether or not the run was closed first.
CCalScreen::~CCalScreen() { UnregisterListener(); }

// The precise title is formatted with the mark count, for example 16 for a 4 by 4 grid.
std::string CCalScreen::Caption() const {
  return m_setup.basic ? m_strings.Get(optrim_str::TITLE_BASIC)
                       : FormatText(m_strings.Get(optrim_str::TITLE_PRECISE), Total());
}

void CCalScreen::Open() {
  m_settings = m_device.GenSettings();
  m_uBaseline = m_device.Baseline();
  // A size the computation would refuse still gets a drawable grid; it then reports it.
  auto marks = [](int n, int max) { return (n >= 1 && n <= max ? n : 1) + 1; };
  m_iPerRow = m_setup.basic ? marks(m_settings.basicNx, kMaxBasicCells)
                            : marks(m_settings.preciseNx, kMaxPreciseCells);
  m_iPerColumn = m_setup.basic ? marks(m_settings.basicNy, kMaxBasicCells)
                               : marks(m_settings.preciseNy, kMaxPreciseCells);
  const CalMargins margins{m_settings.marginX0, m_settings.marginY0, m_settings.marginX1,
                           m_settings.marginY1};
  m_marks = MarkPositions(m_setup.screenWidth, m_setup.screenHeight, margins, m_setup.rotation,
                          m_iPerRow, m_iPerColumn);
  m_paints.assign(m_marks.size(), MARK_PENDING);
  RegisterListener();
  Restart();
}

void CCalScreen::Close() {
  // The flag makes every later call return at once, so onClosed and CloseWindow each run only
  // once.
  if (m_bClosed) return;
  m_bClosed = true;
  m_device.StopInput();
  UnregisterListener();
  m_bCursorHidden = false;
  // Only a close from CALC_ERROR, which includes a failed upload, records the failed calibration.
  // Other closes leave the outcome untouched.
  if (m_pOutcome && m_state == CAL_STATE_CALC_ERROR) m_pOutcome->Record(OPTRIM_EXIT_CALIBRATION_FAILED);
  if (m_trace) m_trace(std::string("CCalScreen: closed in ") + CalScreenStateName(m_state));
  if (m_onClosed) m_onClosed();
  m_view.CloseWindow();
}

void CCalScreen::OnNotify(uint32_t code, uintptr_t payload) {
  // While a modal question or the flash write runs, touches are dropped so that they cannot change
  // the state underneath it.
  if (m_bClosed || m_bBusy) return;
  if (code == NOTIFY_TOUCH) {
    // The sensor's coordinates are signed 16-bit values carried in the low two words.
    const int x = static_cast<int16_t>(payload & 0xFFFF);
    // For example, payload 0xFFFE0010 gives x = 16 and y = -2.
    const int y = static_cast<int16_t>((payload >> 16) & 0xFFFF);
    Dispatch({CAL_EV_TOUCH, x, y, 0});
  } else if (code == NOTIFY_RELEASE) {
    Dispatch({CAL_EV_RELEASE});
  }
}

void CCalScreen::OnTimer() {
  if (m_bClosed || m_bBusy) return;
  const bool locked = LockedOut();
  // Enter first, then the panel's keys; presses during the lockout are dropped.
  const bool enter = m_view.TakeKey(SCREEN_KEY_ENTER) && !locked;
  if (enter && m_state == CAL_STATE_COLLECTING) Dispatch({CAL_EV_ACCEPT});
  Dispatch({CAL_EV_TICK});
  // A handler may have closed the run during this tick. After that the view must not be touched.
  if (m_bClosed) return;
  // Taken on every tick like the panel's keys, so an earlier press never fires here.
  if (m_view.TakeKey(SCREEN_KEY_SAVE) && m_state == CAL_STATE_DONE && !m_accuracy.points.empty())
    SaveAccuracyPicture();
  const PanelCommand command = PollKeys();
  // Keys are still taken during the lockout, but their commands are dropped.
  if (locked || command == PANEL_COMMAND_NONE) return;
  // Delete keeps the collecting panel on screen. Every other command hides the panel before its
  // handler runs, and the handler can then show a new one.
  if (command != PANEL_COMMAND_DELETE) m_panel.Hide();
  Dispatch({CAL_EV_COMMAND, 0, 0, command});
  if (!m_bClosed) m_view.Changed();
}

// Unlike the timer and touches, posted messages are handled even while m_bBusy is set.
void CCalScreen::OnMessage(uint32_t message, int wParam) {
  if (m_bClosed) return;
  switch (message) {
    case CAL_MSG_ACCEPT: Dispatch({CAL_EV_ACCEPT}); break;
    case CAL_MSG_ALL_COLLECTED: Dispatch({CAL_EV_ALL_COLLECTED}); break;
    case CAL_MSG_COMMAND:
      if (wParam != PANEL_COMMAND_DELETE) m_panel.Hide();
      Dispatch({CAL_EV_COMMAND, 0, 0, wParam});
      break;
    default: break;
  }
}

PanelCommand CCalScreen::PollKeys() {
  static constexpr std::pair<ScreenKey, PanelKey> KEYS[] = {
      {SCREEN_KEY_Y, PANEL_KEY_Y}, {SCREEN_KEY_R, PANEL_KEY_R},
      {SCREEN_KEY_ESC, PANEL_KEY_ESC}, {SCREEN_KEY_DELETE, PANEL_KEY_DELETE}};
  PanelCommand result = PANEL_COMMAND_NONE;
  // Every key is taken on every tick, so that a press that meant nothing here does not
  // fire later on another panel.
  for (const auto& [screenKey, panelKey] : KEYS) {
    if (!m_view.TakeKey(screenKey)) continue;
    const PanelCommand c = CCalInstPanel::KeyCommand(m_panel.Type(), panelKey);
    // The first key that gives a command wins, in the order Y, R, Esc, Delete.
    if (result == PANEL_COMMAND_NONE) result = c;
  }
  return result;
}

bool CCalScreen::LockedOut() {
  // Unsigned subtraction keeps working when the tick count wraps. For example, a lockout that
  // starts at 1000 ms still blocks at 1600 ms (600 < 700) and ends at 1700 ms, when the flag is
  // cleared.
  if (m_bLockout && m_clock.TickCount() - m_uLockoutStart < LOCKOUT_MS) return true;
  m_bLockout = false;
  return false;
}

void CCalScreen::Dispatch(const CalScreenEvent& e) {
  switch (m_state) {
    case CAL_STATE_IDLE: HandleIdle(e); return;
    case CAL_STATE_COLLECTING: HandleCollecting(e); return;
    case CAL_STATE_ACCEPTED: HandleAccepted(e); return;
    case CAL_STATE_COMPUTING: HandleComputing(e); return;
    case CAL_STATE_POINT_ERROR: HandlePointError(e); return;
    case CAL_STATE_CALC_ERROR: HandleCalcError(e); return;
    case CAL_STATE_DONE: HandleDone(e); return;
  }
}

void CCalScreen::Enter(CalScreenState next) {
  // For example, "CCalScreen: COLLECTING -> ACCEPTED points 3/16".
  if (m_trace)
    m_trace(std::string("CCalScreen: ") + CalScreenStateName(m_state) + " -> " +
            CalScreenStateName(next) + " points " + std::to_string(m_points.size()) + "/" +
            std::to_string(Total()));
  m_state = next;
  m_view.Changed();
}

// IDLE is only the state before Open, so it ignores every event.
void CCalScreen::HandleIdle(const CalScreenEvent&) {}

void CCalScreen::HandleCollecting(const CalScreenEvent& e) {
  switch (e.type) {
    case CAL_EV_TOUCH: OnSample(e.x, e.y); break;
    case CAL_EV_ACCEPT: Accept(); break;
    case CAL_EV_COMMAND:
      if (e.command == PANEL_COMMAND_CANCEL) Close();
      if (e.command == PANEL_COMMAND_DELETE) DeleteLast();
      break;
    case CAL_EV_RELEASE: case CAL_EV_TICK: case CAL_EV_ALL_COLLECTED: break;
  }
}

// Every touch sample pushes the wait back. The next mark comes only after RELEASE_WAIT_MS passes
// with no samples, so release events themselves are not needed.
void CCalScreen::HandleAccepted(const CalScreenEvent& e) {
  switch (e.type) {
    case CAL_EV_TOUCH: m_uLastTouchMs = m_clock.TickCount(); break;
    case CAL_EV_TICK:
      if (m_clock.TickCount() - m_uLastTouchMs >= RELEASE_WAIT_MS) NextMarkAfterRelease();
      break;
    case CAL_EV_COMMAND:
      if (e.command == PANEL_COMMAND_CANCEL) Close();
      break;
    case CAL_EV_RELEASE: case CAL_EV_ACCEPT: case CAL_EV_ALL_COLLECTED: break;
  }
}

void CCalScreen::HandleComputing(const CalScreenEvent& e) {
  // Compute runs only from the posted message, after Enter has already drawn the COMPUTING state.
  if (e.type == CAL_EV_ALL_COLLECTED) Compute();
}

void CCalScreen::HandlePointError(const CalScreenEvent& e) {
  if (e.type != CAL_EV_COMMAND) return;
  if (e.command == PANEL_COMMAND_RESTART) Restart();
  if (e.command == PANEL_COMMAND_CANCEL) Close();
}

// A calculation error offers the same Restart and Cancel as a point error. Only Close tells the
// two apart, by recording the failure.
void CCalScreen::HandleCalcError(const CalScreenEvent& e) { HandlePointError(e); }

void CCalScreen::HandleDone(const CalScreenEvent& e) {
  if (e.type != CAL_EV_COMMAND) return;
  switch (e.command) {
    case PANEL_COMMAND_APPLY: ApplyAndWriteFlash(); break;
    // Compute stopped input and set mode 0, so recalibrating restores the old tables, switches the
    // sensor back to mode 5 and restarts input before collecting again.
    case PANEL_COMMAND_RECALIBRATE:
      ResendBackup();
      m_device.SetMode(5);
      m_device.StartInput();
      Restart();
      break;
    case PANEL_COMMAND_CANCEL_AFTER_SUCCESS:
      ResendBackup();
      Close();
      break;
    default: break;
  }
}

int CCalScreen::CollectingPanel(bool accepted) const {
  // Basic runs use panel 1 while collecting and 3 after an accept. Precise runs use 2 and 4.
  return (m_setup.basic ? 1 : 2) + (accepted ? 2 : 0);
}

void CCalScreen::ShowPanel(int type) { m_panel.Show(type, Total()); }

void CCalScreen::Restart() {
  // Each run starts from the tables the sensor holds now, and every point, paint, accuracy result
  // and note from an earlier attempt is cleared.
  m_working = m_device.CalBlock();
  m_accuracy = {};
  m_sPictureNote.clear();
  m_points.clear();
  m_tracker.ClearAccepted();
  m_tracker.Reset();
  m_paints.assign(m_marks.size(), MARK_PENDING);
  ShowPanel(CollectingPanel(false));
  m_iMarker = 0;
  m_bCursorHidden = true;
  m_bLockout = false;
  Enter(CAL_STATE_COLLECTING);
}

void CCalScreen::OnSample(int x, int y) {
  const uint32_t now = m_clock.TickCount();
  m_tracker.OnSample(x, y, now);
  m_panel.SetCoordinates(x, y);
  // The countdown is cleared on every sample and comes back only while the touch stays complete.
  // For example, a touch held for 1800 ms, once past COMPLETE_MS, shows (2600 - 1800) / 1000 = 0.8
  // seconds.
  m_panel.SetCountdown("");
  if (m_tracker.IsComplete()) {
    const uint32_t held = now - m_tracker.FirstMs();
    if (held >= AUTO_CONFIRM_MS) {
      Accept();
      return;
    }
    if (held >= CTouchSampleTracker::COMPLETE_MS)
      m_panel.SetCountdown(FormatText(m_strings.Get(optrim_str::AUTO_CONFIRM),
                                      static_cast<double>(AUTO_CONFIRM_MS - held) / 1000.0));
  }
  m_view.Changed();
}

void CCalScreen::Accept() {
  // Enter or the auto-confirm does nothing before the tracker has a complete steady touch, or once
  // all marks have a point.
  if (m_points.size() >= static_cast<size_t>(Total()) || !m_tracker.IsComplete()) return;
  const TrackerPoint avg = m_tracker.Average();
  const size_t index = m_points.size();
  m_points.push_back({static_cast<int16_t>(avg.x), static_cast<int16_t>(avg.y)});
  m_tracker.AddAccepted(avg);
  if (index < m_paints.size()) m_paints[index] = MARK_ACCEPTED;
  // The marker is hidden, so PanelAnchor falls back to the point just accepted. After the last
  // point, no panel is shown while the run waits for release.
  m_iMarker = -1;
  if (m_points.size() == static_cast<size_t>(Total()))
    m_panel.Hide();
  else
    ShowPanel(CollectingPanel(true));
  m_uLastTouchMs = m_clock.TickCount();
  Enter(CAL_STATE_ACCEPTED);
}

void CCalScreen::NextMarkAfterRelease() {
  if (m_points.size() == static_cast<size_t>(Total())) {
    Enter(CAL_STATE_COMPUTING);
    // Posting defers the computation to OnMessage instead of running it inside this tick.
    m_view.PostToScreen(CAL_MSG_ALL_COLLECTED, 0);
    return;
  }
  m_iMarker = static_cast<int>(m_points.size());
  ShowPanel(CollectingPanel(false));
  // The lockout stops an Enter press or panel key that is still held from acting on the new mark
  // for LOCKOUT_MS.
  m_bLockout = true;
  m_uLockoutStart = m_clock.TickCount();
  m_tracker.Reset();
  Enter(CAL_STATE_COLLECTING);
}

// Only COLLECTING reaches this. For example, with 3 points, mark 2 is repainted as pending and the
// marker moves back to it. The state does not change.
void CCalScreen::DeleteLast() {
  if (m_points.empty()) return;
  m_points.pop_back();
  m_tracker.RemoveLastAccepted();
  m_tracker.Reset();
  const size_t index = m_points.size();
  if (index < m_paints.size()) m_paints[index] = MARK_PENDING;
  m_iMarker = static_cast<int>(index);
  m_bLockout = true;
  m_uLockoutStart = m_clock.TickCount();
  m_view.Changed();
}

void CCalScreen::Compute() {
  // Cells are one fewer than marks along each side.
  const int nx = m_iPerRow - 1, ny = m_iPerColumn - 1;
  const int stride = m_setup.basic ? kBasicStride : kPreciseStride;
  std::vector<DevPoint> grid(static_cast<size_t>(stride * stride));
  // The collected points go into a stride by stride grid according to rotation, and both
  // calibrations read them from there.
  PlacePoints(m_points, m_setup.rotation, m_iPerRow, m_iPerColumn, stride, grid);
  const CalMargins m{m_settings.marginX0, m_settings.marginY0, m_settings.marginX1,
                     m_settings.marginY1};
  CSensorCalibration calc(m_strings, 0);
  // The computation writes into a copy, so m_working changes only after a successful upload.
  SensorCalBlock block = m_working;
  int errors = 0;
  std::vector<GridNode> list;
  std::string message;
  m_iLastResult =
      m_setup.basic
          ? calc.BasicCalibration(nx, ny, m_uBaseline, m, grid, &block, &errors, &list, &message)
          : calc.PreciseCalibration(nx, ny, m_settings.basicNx, m_settings.basicNy,
                                    m_settings.enableAngle, m_uBaseline, m, m, grid, &block,
                                    &errors, &list, &message);
  if (m_trace) m_trace("CCalScreen: computation result " + std::to_string(m_iLastResult));
  // For order and deviation errors, the nodes in list are painted as error marks and the user can
  // restart.
  if (m_iLastResult == CAL_ERR_POINT_ORDER || m_iLastResult == CAL_ERR_POINT_DEVIATION) {
    ShowErrorMarks(list);
    ShowPanel(8);
    m_panel.SetDetail(message);
    Enter(CAL_STATE_POINT_ERROR);
    return;
  }
  if (m_iLastResult != CAL_OK) {
    // The calculator's own detail is appended only when it adds something beyond message.
    if (!calc.Detail().empty() && calc.Detail() != message) message += "\n" + calc.Detail();
    ShowPanel(9);
    m_panel.SetDetail(message);
    Enter(CAL_STATE_CALC_ERROR);
    return;
  }
  // The sensor's current tables are kept before the upload. Recalibrate and cancel resend them,
  // and MeasureAccuracy compares against them.
  m_backup = m_device.CalBlock();
  m_sensorBefore.reset();
  SensorCalBlock before{};
  // The sensor tables are read only when flash safety is on. If the read fails, m_sensorBefore
  // stays empty.
  if (m_safety.enabled && m_device.ReadTables(&before)) m_sensorBefore = before;
  const UploadParts parts = m_setup.basic ? UPLOAD_BASIC_ONLY : UPLOAD_ALL;
  if (!m_device.Upload(block, parts)) {
    // The sensor did not take the tables: say so instead of offering to write the flash.
    ShowPanel(9);
    m_panel.SetDetail(m_strings.Get(optrim_str::WRITING_FAILED));
    Enter(CAL_STATE_CALC_ERROR);
    return;
  }
  m_working = block;
  if (!m_setup.basic) MeasureAccuracy(grid, stride, m, block);
  m_bCursorHidden = false;
  m_device.MarkCalibrated();
  m_device.StopInput();
  m_device.SetMode(0);
  ShowPanel(7);
  Enter(CAL_STATE_DONE);
}

void CCalScreen::MeasureAccuracy(const std::vector<DevPoint>& grid, int stride,
                                 const CalMargins& margins, const SensorCalBlock& block) {
  // The tables map the sensor's axes; on a turned screen those run along the other side.
  const bool turned = m_setup.rotation % 2 == 1;
  const CAccuracyMap map(m_strings, m_uBaseline, turned ? m_setup.screenHeight : m_setup.screenWidth,
                         turned ? m_setup.screenWidth : m_setup.screenHeight);
  m_accuracy = map.Compare(grid, stride, m_iPerRow - 1, m_iPerColumn - 1, margins, m_backup, block);
  if (m_trace)
    m_trace(FormatText("CCalScreen: accuracy worst %.1f px before, %.1f px after",
                       m_accuracy.worstBeforePx, m_accuracy.worstAfterPx));
}

void CCalScreen::SaveAccuracyPicture() {
  const LocalTime t = m_clock.Now();
  // With no folder set, the picture goes to the current directory. The file name stamps the local
  // time as zero-padded year, month, day, hour, minute and second.
  const std::string folder = m_safety.folder.empty() ? std::string(".") : m_safety.folder;
  const std::string path =
      folder + FormatText("/optrim-accuracy-%04d%02d%02d-%02d%02d%02d.png", t.m_iYear, t.m_iMonth,
                          t.m_iDay, t.m_iHour, t.m_iMinute, t.m_iSecond);
  const bool saved = m_view.SavePicture(path);
  // On failure, the note names the folder rather than the file.
  m_sPictureNote = saved ? FormatText(m_strings.Get(optrim_str::ACCURACY_SAVED), path.c_str())
                         : FormatText(m_strings.Get(optrim_str::ACCURACY_NOT_SAVED), folder.c_str());
  if (m_trace) m_trace("CCalScreen: accuracy picture " + std::string(saved ? "saved " : "not saved ") + path);
  m_view.Changed();
}

void CCalScreen::ShowErrorMarks(const std::vector<GridNode>& nodes) {
  for (const GridNode& node : nodes) {
    const int mark = MarkOfNode(node, m_setup.rotation, m_iPerRow, m_iPerColumn);
    // Nodes that map to no mark, or to an index outside the paints, are skipped.
    if (mark >= 0 && static_cast<size_t>(mark) < m_paints.size()) m_paints[mark] = MARK_ERROR;
  }
}

// Puts back the tables the sensor held before this run's upload. A basic run resends only the
// basic part.
void CCalScreen::ResendBackup() {
  m_device.Upload(m_backup, m_setup.basic ? UPLOAD_BASIC_ONLY : UPLOAD_ALL);
}

void CCalScreen::ApplyAndWriteFlash() {
  m_bBusy = true;
  // The command path has already hidden panel 7. This redraw removes it from the screen before the
  // modal box blocks.
  m_view.Changed();  // the panel goes before the question comes
  const MsgAnswer answer =
      m_boxes.Show(Caption(), m_strings.Get(optrim_str::FLASH_QUESTION), MSG_ICON_WARNING,
                   MSG_BUTTONS_YES_NO);
  // Answering no returns to DONE with panel 7 shown again, so the user can choose again.
  if (answer != MSG_ANSWER_YES) {
    m_bBusy = false;
    ShowPanel(7);
    m_view.Changed();
    return;
  }
  CFlashWriter writer(m_device, m_clock, m_safety, m_pProgress);
  // The writer receives the tables read before the upload, which stay empty unless flash safety
  // read them.
  writer.SetTablesBefore(m_sensorBefore);
  const FlashResult result = writer.Write();
  const bool written = result == FlashResult::WRITTEN;
  if (m_trace) m_trace(std::string("CCalScreen: flash ") + FlashResultName(result));
  if (m_pOutcome) m_pOutcome->Record(written ? OPTRIM_EXIT_WRITTEN : OPTRIM_EXIT_FLASH_FAILED);
  writer.Conclude(result, m_boxes, Caption(), m_strings);
  m_bBusy = false;
  // The run closes after a write whether it succeeded or failed. Conclude has already told the
  // user the result.
  Close();
}

}  // namespace kv
