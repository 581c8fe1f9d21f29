/*
 * Runs the Calibration command through to its end. Run refuses re-entry, marks the window busy,
 * disables the service-mode button, opens the driver link and takes the touch point, shows the
 * selection, and then either applies a preset or starts the advanced calibration; the busy flag
 * and the button are restored afterwards whether or not anything was chosen. For a sensor model,
 * StartSensorCalibration blocks until the external tool exits and then loads and applies the
 * calibration it stored.
 */
#include "tabrix/calibration/CalibrationCommand.h"

#include "tabrix/calibration/CalibrationSurface.h"
#include "tabrix/app/CalibrationWnd.h"
#include "tabrix/calibration/CalibAutoSetDlg.h"
#include "tabrix/calibration/SensorCalibrationArgs.h"
#include "tabrix/driverlink/DriverLink.h"

namespace kv {

void CCalibrationCommand::Run() {
  // A second start while the dialog, the crosses or the sensor tool are up only beeps.
  if (m_window.Busy() || m_window.Calibrating()) {
    m_shell.Services().m_beeper.Beep(MBF_ICON_EXCLAMATION);
    return;
  }
  m_window.Surface().KeepOrRevert().Supersede();
  m_window.SetBusy(true);
  m_views.EnableServiceModeButton(false);
  DriverLink link(m_shell.LinkContext());
  // The selection is shown only when the link opens and takes the touch point; otherwise the
  // device-lost guide follows once the flags are reset.
  const bool linked = link.Open() && link.TakeTouchPoint(true);
  SelectionResult result;
  bool chosen = false;
  if (linked) {
    m_window.SetSelectionOpen(true);
    chosen = m_views.RunCalibrationSelection(&result);
    m_window.SetSelectionOpen(false);
  }
  // The window may be destroyed while the selection is open, so nothing is started then.
  if (chosen && !m_window.Destroyed()) {
    if (result.m_iKind == SelectionResult::KIND_ADVANCED)
      StartAdvanced(result.m_iAdvancedOption);
    else
      ApplySimple(result.m_iPreset);
  }
  m_window.SetBusy(false);
  m_views.EnableServiceModeButton(true);
  if (!linked) m_window.DeviceLostGuide(true);
}

void CCalibrationCommand::ApplySimple(ScreenSizePreset preset) {
  CCalibrationStore& store = m_shell.Calibration();
  const ScreenSizePreset previous = store.ScreenSizeMode();
  store.SetScreenSizeMode(preset);
  const int applied = store.ApplyScreenSizePreset(preset);
  // 0 means the driver took the preset, so the user is told and OSDmode records it; a negative
  // result restores the old mode and shows the device-lost guide; a positive one keeps the new
  // mode with no message.
  if (applied == 0) {
    const std::string name = CCalibAutoSetDlg::Text(m_shell.Strings(), preset);
    m_views.ShowGuideMessage(m_shell.Text(PRESET_SELECTED_ID, name), false);
    store.WriteOsdMode(preset);
  } else if (applied < 0) {
    store.SetScreenSizeMode(previous);
    m_window.DeviceLostGuide(true);
  }
}

void CCalibrationCommand::StartAdvanced(int option) {
  CCalibrationSurface& surface = m_window.Surface();
  surface.Restart();
  const uint32_t type = m_shell.CurrentModelType();
  // For FIRMWARE_4 the surface is restarted but not opened.
  if (type == MODEL_TYPE_FIRMWARE_4) return;
  if (type == MODEL_TYPE_FIRMWARE_3) {
    StartSensorCalibration(option);
    return;
  }
  surface.Open();
}

int CCalibrationCommand::StartSensorCalibration(int option) {
  ProcessLauncher& processes = m_shell.Services().m_processes;
  // A tool still running from an earlier start is not started twice and 0 is returned; a finished
  // one has its handle closed first.
  if (m_hSensorProcess != NO_PROCESS) {
    if (processes.Wait(m_hSensorProcess, 0) != WAIT_RESULT_SIGNALLED) return 0;
    processes.Close(m_hSensorProcess);
    m_hSensorProcess = NO_PROCESS;
  }
  CCalibrationStore& store = m_shell.Calibration();
  // The sensor tool starts from no preset: the mode is set to NONE, and OSDmode is written only
  // when the driver accepted that.
  store.SetScreenSizeMode(PRESET_NONE);
  if (store.ApplyScreenSizePreset(PRESET_NONE) == 0) store.WriteOsdMode(PRESET_NONE);

  uint32_t width = 0, height = 0;
  m_shell.Services().m_display.PrimaryScreenSize(&width, &height);
  const std::string parameters = CSensorCalibrationArgs::Parameters(
      option, static_cast<int32_t>(m_shell.m_uRotation.load()), static_cast<int32_t>(width),
      static_cast<int32_t>(height));
  const std::string tool = CSensorCalibrationArgs::ToolPath(m_shell.Services().m_sProgramDir);
  // The tool owns the screen until it ends; a tool that cannot start leaves nothing to
  // wait for, and the stored calibration is taken over all the same.
  if (processes.Execute("open", tool, parameters, &m_hSensorProcess) != 0)
    m_hSensorProcess = NO_PROCESS;
  // Waiting without limit keeps this call blocked until the tool exits; the handle is then closed
  // and cleared so a later start finds none.
  if (m_hSensorProcess != NO_PROCESS) {
    processes.Wait(m_hSensorProcess, WAIT_FOREVER);
    processes.Close(m_hSensorProcess);
    m_hSensorProcess = NO_PROCESS;
  }
  // The current resolution is written before the calibration for the current mode is loaded and
  // applied.
  store.WriteDetailResolution(width, height);
  store.LoadCalibration(store.ScreenSizeMode(), false);
  store.ApplyCalibration(true);
  return 1;
}

}  // namespace kv
