/*
 * Runs the calibration panel for one connected sensor. Open builds the two captions, places the
 * panel, registers for broadcasts and acts on the start switch. StartCalibration and
 * OnScreenClosed move the panel between two states: screen open (device mode 5, input started,
 * panel disabled) and screen closed (mode 0, panel enabled). WriteFlash and RestoreBackup each
 * build a fresh CFlashWriter from the panel's safety settings and progress view. OnClose takes
 * effect once, and OnNotify turns the device's closing notice into a close-panel message to the
 * main thread.
 */
#include "optrim/ui/CalibrationPanel.h"

#include "optrim/device/TableBackupStore.h"
#include "optrim/ui/FlashWriter.h"
#include "optrim/ui/Format.h"
#include "optrim/ui/OptrimStrings.h"

namespace kv {

// Every reference is held, not copied, so those objects must outlive the panel. The placement
// pointer may be null, in which case no position is remembered.
CCalibrationPanel::CCalibrationPanel(SensorLink& device, uintptr_t deviceId,
                                     CalibrationPanelView& view, OptrimHost& host,
                                     MessageBoxHost& boxes, Clock& clock,
                                     const CStringTable& strings, std::string startSwitch,
                                     PanelPlacement* placement, CBroadCaster* broadcaster)
    : CMsgThrower(broadcaster),
      m_device(device),
      m_deviceId(deviceId),
      m_view(view),
      m_host(host),
      m_boxes(boxes),
      m_clock(clock),
      m_strings(strings),
      m_sStartSwitch(std::move(startSwitch)),
      m_pPlacement(placement) {}

// Stops broadcasts from reaching OnNotify once the panel is gone.
CCalibrationPanel::~CCalibrationPanel() { UnregisterListener(); }

void CCalibrationPanel::Open(int screenTop, int screenHeight) {
  const CalibrationGenSettings s = m_device.GenSettings();
  // The precise caption shows the grid's point count, (nx + 1) * (ny + 1); for example, nx = 4 and
  // ny = 3 give 5 * 4 = 20 points.
  m_sPreciseCaption = FormatText(m_strings.Get(optrim_str::TITLE_PRECISE),
                                 (s.preciseNx + 1) * (s.preciseNy + 1));
  m_sBasicCaption = m_strings.Get(optrim_str::TITLE_BASIC);
  // A remembered position wins. Otherwise x is 300 and y is top + (height - 300) / 4; for example,
  // top 0 and height 1080 give y = 195.
  if (m_pPlacement && m_pPlacement->set) {
    m_iX = m_pPlacement->x;
    m_iY = m_pPlacement->y;
  } else {
    m_iX = FIRST_X;
    m_iY = screenTop + (screenHeight - SCREEN_SHARE) / 4;
  }
  // The panel registers before any switch is handled, so a closing notice during an unattended
  // calibration still reaches OnNotify.
  RegisterListener();
  m_view.Changed();
  // "-p" starts the precise calibration (basic = false) and "-b" starts the basic one.
  if (m_sStartSwitch == "-p") StartCalibration(false);
  if (m_sStartSwitch == "-b") StartCalibration(true);
  // The restore always ends the program, whatever its result. Because CRunOutcome keeps only the
  // first verdict, an earlier record would stand.
  if (m_sStartSwitch == "-restore") {
    const bool restored = RestoreBackup(m_sRestorePath);
    if (m_pOutcome) m_pOutcome->Record(restored ? OPTRIM_EXIT_WRITTEN : OPTRIM_EXIT_FLASH_FAILED);
    m_host.PostToMain(MAIN_MSG_END_PROGRAM, 0, nullptr);
  }
}

bool CCalibrationPanel::RestoreBackup(const std::string& path) {
  const std::string caption = m_strings.Get(optrim_str::APP_CAPTION);
  TableBackup backup;
  const BackupCheck check = CTableBackupStore::Load(path, m_device.ModelCode(), &backup);
  if (check != BackupCheck::OK) {
    // BAD_VERSION, BAD_SIZE and BAD_CHECKSUM keep this default reason.
    uint32_t reason = optrim_str::BACKUP_DAMAGED;
    switch (check) {
      case BackupCheck::TRUNCATED: reason = optrim_str::BACKUP_TRUNCATED; break;
      case BackupCheck::BAD_MAGIC: reason = optrim_str::BACKUP_NOT_A_BACKUP; break;
      case BackupCheck::WRONG_MODEL: reason = optrim_str::BACKUP_WRONG_MODEL; break;
      case BackupCheck::UNREADABLE: reason = optrim_str::BACKUP_UNREADABLE; break;
      case BackupCheck::OK: case BackupCheck::BAD_VERSION: case BackupCheck::BAD_SIZE:
      case BackupCheck::BAD_CHECKSUM: break;
    }
    m_boxes.Show(caption,
                 FormatText(m_strings.Get(optrim_str::RESTORE_REFUSED), path.c_str(),
                            m_strings.Get(reason).c_str()),
                 MSG_ICON_ERROR, MSG_BUTTONS_OK);
    return false;
  }
  // With safety on, Restore first reads the sensor's current tables as the backup. It then uploads
  // the file's tables and runs the flash write.
  CFlashWriter writer(m_device, m_clock, m_safety, m_pProgress);
  const FlashResult result = writer.Restore(backup.block);
  writer.Conclude(result, m_boxes, caption, m_strings);
  // Only the restore's own result counts. A second restore offered by Conclude after a mismatch
  // does not change this value.
  return result == FlashResult::WRITTEN;
}

bool CCalibrationPanel::StartCalibration(bool basic) {
  // Only one screen can be open at a time, and none can open after OnClose.
  if (m_bScreenOpen || m_bClosed) return false;
  // The device stays in mode 5 while the screen is open; OnScreenClosed puts it back to 0.
  m_device.SetMode(5);
  m_device.StartInput();
  m_bScreenOpen = true;
  m_bEnabled = false;
  m_view.OpenScreen(basic);
  m_view.Changed();
  return true;
}

void CCalibrationPanel::OnScreenClosed() {
  // The guard makes repeated calls do nothing, such as OnClose after the screen has already
  // closed.
  if (!m_bScreenOpen) return;
  m_view.DestroyScreen();
  m_bScreenOpen = false;
  m_device.SetMode(0);
  m_bEnabled = true;
  m_view.Changed();
  m_view.BringToFront();
  // An unattended run ends with its calibration screen.
  if (!m_sStartSwitch.empty()) m_host.PostToMain(MAIN_MSG_END_PROGRAM, 0, nullptr);
}

// The user is asked first; any answer but Yes returns before the sensor is touched.
void CCalibrationPanel::WriteFlash() {
  const std::string caption = m_strings.Get(optrim_str::APP_CAPTION);
  if (m_boxes.Show(caption, m_strings.Get(optrim_str::FLASH_QUESTION), MSG_ICON_WARNING,
                   MSG_BUTTONS_YES_NO) != MSG_ANSWER_YES)
    return;
  CFlashWriter writer(m_device, m_clock, m_safety, m_pProgress);
  // Conclude may offer to restore the backup when the read-back differs.
  writer.Conclude(writer.Write(), m_boxes, caption, m_strings);
}

void CCalibrationPanel::OnClose(int x, int y) {
  // The panel closes once. Later calls, and OnNotify, do nothing after this.
  if (m_bClosed) return;
  m_bClosed = true;
  UnregisterListener();
  // The screen is closed first so the device returns to mode 0. In an unattended run, this also
  // posts the end of the program.
  if (m_bScreenOpen) OnScreenClosed();
  if (m_pPlacement) *m_pPlacement = {true, x, y};
}

void CCalibrationPanel::OnNotify(uint32_t code, uintptr_t payload) {
  if (code == NOTIFY_DEVICE_CLOSING && payload == m_deviceId && !m_bClosed)
    m_host.PostToMain(MAIN_MSG_CLOSE_PANEL, 7, nullptr);
}

}  // namespace kv
