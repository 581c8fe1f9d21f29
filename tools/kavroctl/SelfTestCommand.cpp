/*
 * Runs the panel's self test the way the service mode dialog does, over a borrowed HID link, and
 * reports it as text or JSON. Run opens a CPanelSession and matches the model. It then drives a
 * CServiceModeDlg through a CFirmwareServicePort, with a message-box sink that keeps the dialog's
 * messages as notes. For a driver model, Enter switches the driver deaf and sets single touch,
 * RunSelfTest runs, and Leave puts both back. Enter must come first, because Leave restores the
 * input mode and driver state that Enter recorded.
 */
#include "tools/kavroctl/SelfTestCommand.h"

#include <atomic>
#include <cstdio>

#include "platform/MessageBoxes.h"
#include "platform/NamedMutex.h"
#include "resources/StringTable.h"
#include "tabrix/app/PanelSettingsSender.h"
#include "tabrix/app/SettingsStore.h"
#include "tabrix/driverlink/DriverLink.h"
#include "tabrix/driverlink/DriverState.h"
#include "tabrix/firmware/FirmwareServicePort.h"
#include "tools/kavroctl/CtlExit.h"
#include "tools/kavroctl/NoScreen.h"
#include "tools/kavroctl/NoSystemParameters.h"
#include "tools/kavroctl/StatusReport.h"

namespace kv {

namespace {

// What the dialog would show in a message box goes to the person as a line instead.
class CNoteBoxes final : public MessageBoxes {
 public:
  // Every box the dialog would show is answered OK and its text kept. Run later writes these notes
  // to the error stream, and Json lists them under "notes".
  explicit CNoteBoxes(std::vector<std::string>& notes) : m_notes(notes) {}
  int Show(const std::string& text, const std::string&, uint32_t) override {
    m_notes.push_back(text);
    return MBR_OK;
  }

 private:
  std::vector<std::string>& m_notes;
};

// Drops leading spaces only. "  1.02" gives "1.02", and an empty or all-space text gives an empty
// string.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// Each cell gets a space before it and is padded to width, then trailing spaces are cut. Cells
// {"A","OK"} at width 10 give two spaces, "A", ten spaces, "OK", and a newline. A cell longer than
// width is not cut, so it shifts the columns after it.
std::string Row(const std::vector<std::string>& cells, int width) {
  std::string line = " ";
  for (const std::string& cell : cells) {
    line += " " + cell;
    if (cell.size() < static_cast<size_t>(width)) line.append(static_cast<size_t>(width) - cell.size(), ' ');
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "\n";
}

// An empty status becomes JSON null. "point" is written only when a point is passed, so board
// sides have no such key.
CJsonValue Side(const std::string& area, const std::string* point, const std::string& status) {
  CJsonValue side = CJsonValue::Object();
  side.Set("area", CJsonValue::String(area));
  if (point) side.Set("point", CJsonValue::String(*point));
  side.Set("status", status.empty() ? CJsonValue() : CJsonValue::String(status));
  return side;
}

}  // namespace

// On an early return only *why is set and *out is left as it was. The session's destructor still
// hands the port back.
int CSelfTestCommand::Run(bool json, std::string* out, std::string* why) {
  const CPanelSession::Result opened = m_session.Open();
  if (opened != CPanelSession::Result::OPEN) {
    *why = CPanelSession::Why(opened);
    return CPanelSession::ExitCode(opened);
  }
  // A model row is needed for the dialog and for the driver and firmware switching, so without one
  // nothing is tested.
  const ModelEntry* model = m_session.Model();
  if (!model) {
    *why = "The panel matched no model row.";
    return CTL_UNREACHABLE;
  }
  const CStringTable strings = CStringTable::BuiltIn("tabrix");
  std::vector<std::string> notes;
  CNoteBoxes boxes(notes);
  CFirmwareServicePort port(m_session.Firmware());
  CServiceModeDlg dlg({port, strings, boxes, "kavroctl", model});
  dlg.OnInitDialog();
  // Firmware-managed panels have no boards to test: the service mode shows their firmware only.
  bool tested = false;
  // A firmware-managed model is never tested: tested stays false, yet the exit code below is still
  // CTL_OK.
  if (!model->IsFirmwareManaged()) {
    Enter(*model, &notes);
    tested = dlg.RunSelfTest();
    Leave(*model);
  }
  // The port goes back to the tray program before any formatting. The report is built from the
  // dialog's lists, which need the panel no more.
  m_session.Close();
  const std::string name = FixedText(model->m_szName);
  *out = json ? Json(dlg, name, tested, notes).Write() : Text(dlg, name);
  // Notes are joined with newlines and the last newline is dropped. A failed driver switch thus
  // reaches the error stream without failing the command.
  for (const std::string& note : notes) *why += note + "\n";
  if (!why->empty()) why->pop_back();
  // A driver model succeeds only when RunSelfTest returned true, and otherwise counts as
  // unreachable.
  return model->IsFirmwareManaged() || tested ? CTL_OK : CTL_UNREACHABLE;
}

// Records the stored input mode, and the driver state published by a running tray program.
// m_uDriverOn keeps its default of 1 when no tray table can be opened.
void CSelfTestCommand::Enter(const ModelEntry& model, std::vector<std::string>* notes) {
  CNoSystemParameters parameters;
  SettingsStore settings(m_system.m_registry, parameters);
  settings.SetModelSubkey(FixedText(model.m_szRegistry));
  m_uInputMode = settings.GetInputMode();
  DriverSharedData shared;
  if (CNamedMutex::Exists(m_system.m_paths, CStatusReport::INSTANCE_MUTEX) && shared.Open(m_system.m_paths) == 0)
    m_uDriverOn = shared.DriverOn() != 0 ? 1 : 0;
  // The panel's self test wants single touch and the driver deaf to it.
  const bool multi = ((m_uInputMode >> 4) & 15) != 0;
  // Bits 4–7 of the input mode are the touch mode and bits 0–3 the input mode. For 0x21 the touch
  // nibble is 2, so the firmware gets only the low nibble, 1.
  if (multi) m_session.Firmware()->SetInputMode(CPanelSettingsSender::FirmwareInputMode(m_uInputMode & 15));
  // Input is disabled. The touch mode is set to 0 only when it was multi; otherwise no touch
  // request is sent.
  if (!DriverInput(model, 0, multi ? 0 : NO_TOUCH))
    notes->push_back("The driver could not be switched off through the service for the test.");
}

// Restores what Enter saw: driver input back to m_uDriverOn, touch mode 1 when it was multi, and
// the full stored input mode to the firmware. Failures here are not reported.
void CSelfTestCommand::Leave(const ModelEntry& model) {
  const bool multi = ((m_uInputMode >> 4) & 15) != 0;
  DriverInput(model, m_uDriverOn, multi ? 1 : NO_TOUCH);
  if (multi) m_session.Firmware()->SetInputMode(CPanelSettingsSender::FirmwareInputMode(m_uInputMode));
}

// Builds a fresh DriverLink on each call. The tray's shared table is mapped only when the tray
// runs, so its mirror follows these changes. Returns false if the link does not open or enable is
// refused, and sends the touch mode only after enable succeeded.
bool CSelfTestCommand::DriverInput(const ModelEntry& model, uint32_t enable, uint32_t touchOn) {
  DriverSharedData shared;  // the running tray program's mirror of the driver stays true
  if (CNamedMutex::Exists(m_system.m_paths, CStatusReport::INSTANCE_MUTEX)) shared.Open(m_system.m_paths);
  CDriverState state;
  std::atomic<const ModelEntry*> current{&model};
  const int32_t osType = OS_TYPE_WIN7;
  CNoScreen screen;
  DriverLink link({m_system.m_pipes, state, shared, current, osType, screen, m_system.m_clock});
  if (!link.Open() || !link.SetInputEnable(enable)) return false;
  return touchOn == NO_TOUCH || link.SetTouchMode(touchOn);
}

// Firmware fields show "-" when the dialog's info is not valid.
std::string CSelfTestCommand::Text(const CServiceModeDlg& dlg, const std::string& model) {
  const FirmwareInfoText& info = dlg.Info();
  std::string t = "model:     " + model + "\n";
  t += "firmware:  " + (info.m_bValid ? Trimmed(info.m_sVersion) : std::string("-")) + "\n";
  t += "checksum:  " + (info.m_bValid ? info.m_sChecksum + " (" + info.m_sVerdict + ")" : std::string("-")) + "\n";
  // Without boards, the failed-points section is left out as well.
  if (dlg.Boards().empty()) return t;
  t += "boards:\n" + Row(dlg.BoardColumns(), 10);
  for (const auto& row : dlg.Boards()) t += Row({row.begin(), row.end()}, 10);
  t += "failed points:" + std::string(dlg.Points().empty() ? " none\n" : "\n");
  if (!dlg.Points().empty()) t += Row(dlg.PointColumns(), 7);
  for (const auto& row : dlg.Points()) t += Row({row.begin(), row.end()}, 7);
  return t;
}

// Board rows are read as four cells and point rows as six. For boards these are LED area and
// status, then sensor area and status. Point rows add a point after each area.
CJsonValue CSelfTestCommand::Json(const CServiceModeDlg& dlg, const std::string& model, bool tested,
                                  const std::vector<std::string>& notes) {
  const FirmwareInfoText& info = dlg.Info();
  CJsonValue j = CJsonValue::Object();
  j.Set("model", CJsonValue::String(model));
  CJsonValue firmware = CJsonValue::Object();
  firmware.Set("version", info.m_bValid ? CJsonValue::String(Trimmed(info.m_sVersion)) : CJsonValue());
  firmware.Set("checksum", info.m_bValid ? CJsonValue::String(info.m_sChecksum) : CJsonValue());
  firmware.Set("verdict", info.m_bValid ? CJsonValue::String(info.m_sVerdict) : CJsonValue());
  j.Set("firmware", std::move(firmware));
  j.Set("tested", CJsonValue::Bool(tested));
  CJsonValue boards = CJsonValue::Array();
  for (const auto& row : dlg.Boards()) {
    CJsonValue b = CJsonValue::Object();
    b.Set("led", Side(row[0], nullptr, row[1]));
    b.Set("sensor", Side(row[2], nullptr, row[3]));
    boards.Append(std::move(b));
  }
  j.Set("boards", std::move(boards));
  CJsonValue points = CJsonValue::Array();
  for (const auto& row : dlg.Points()) {
    CJsonValue p = CJsonValue::Object();
    p.Set("led", Side(row[0], &row[1], row[2]));
    p.Set("sensor", Side(row[3], &row[4], row[5]));
    points.Append(std::move(p));
  }
  j.Set("points", std::move(points));
  CJsonValue said = CJsonValue::Array();
  for (const std::string& note : notes) said.Append(CJsonValue::String(note));
  j.Set("notes", std::move(said));
  return j;
}

}  // namespace kv
