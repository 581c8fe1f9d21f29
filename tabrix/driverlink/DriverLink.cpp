/*
 * Carries driver requests to the service over named pipes. Each command method fills a fixed-size
 * record and hands it to Send. Send wraps the record with PipeRequest, picks the pipe and checks
 * that the echoed answer keeps the request's layout. Send goes through Transact, which uses a
 * fresh connection per exchange, waits while the pipe is busy and tries once more when the service
 * dropped the connection. Open sets m_bUsePipe, and each command method returns true without
 * traffic while it is false; ConnectLoop sets it directly through SetUsePipe to send a device path
 * without Open. A command that succeeds copies its values into the shared table or the driver
 * state.
 */
#include "tabrix/driverlink/DriverLink.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/CommandCodes.h"
#include "common/DriverInfoRecord.h"
#include "common/DriverSettings.h"
#include "common/DriverStatusRecord.h"
#include "common/LittleEndian.h"
#include "common/PipeNames.h"
#include "common/PipeRequest.h"
#include "common/SystemError.h"
#include "common/TouchPointRecord.h"

namespace kv {

namespace {

// The driver takes whole numbers; truncate toward zero, and keep values that do not fit
// (or are not numbers) from becoming undefined conversions.
int32_t TruncateToI32(double value) {
  // NaN maps to 0. Otherwise the cast truncates, so 1.9 gives 1 and -1.9 gives -1, while 3e9
  // clamps to INT32_MAX.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// A width of 70000 becomes 65535 rather than wrapping to 4464.
uint16_t ClampU16(uint32_t value) { return value > UINT16_MAX ? UINT16_MAX : static_cast<uint16_t>(value); }

}  // namespace

uint32_t DriverLink::Transact(PipeTransport& transport, Clock& clock, const std::string& pipeName,
                              uint8_t* buffer, size_t length, size_t* answered) {
  // The service drops a connection whose request it has not received within its short
  // time-out; a request that lost that race on a busy machine was never carried out, so it
  // goes once more on a new connection rather than calling the driver lost.
  std::vector<uint8_t> request(buffer, buffer + length);
  // The request is saved first because the answer is read into the same buffer.
  uint32_t code = TransactOnce(transport, clock, pipeName, buffer, length, answered);
  // Only a broken pipe or no data leads to a second try, and there is never a third; success, busy
  // and other errors return as they are.
  if (code != ERROR_CODE_BROKEN_PIPE && code != ERROR_CODE_NO_DATA) return code;
  // Puts the saved request back so the second try sends the same bytes, whatever the first try
  // left in buffer.
  std::copy(request.begin(), request.end(), buffer);
  return TransactOnce(transport, clock, pipeName, buffer, length, answered);
}

uint32_t DriverLink::TransactOnce(PipeTransport& transport, Clock& clock, const std::string& pipeName,
                              uint8_t* buffer, size_t length, size_t* answered) {
  *answered = 0;
  std::unique_ptr<PipeConnection> pipe = transport.NewConnection(pipeName);
  // A transport that yields no connection object is reported as out of memory.
  if (!pipe) return ERROR_CODE_NOT_ENOUGH_MEMORY;
  if (uint32_t code = OpenWaitingWhileBusy(*pipe, clock)) return code;

  size_t written = 0;
  uint32_t code = pipe->Write(buffer, length, &written);
  // A short write counts as a failure, so a partial request is never followed by a read.
  if (code == ERROR_CODE_SUCCESS && written != length) code = ERROR_CODE_GEN_FAILURE;
  if (code == ERROR_CODE_SUCCESS) {
    size_t read = 0;
    code = pipe->Read(buffer, length, &read);
    // The answer shares the request's buffer, so its length is capped at the request's length.
    if (code == ERROR_CODE_SUCCESS) *answered = read < length ? read : length;
  }
  // Closed on success and failure alike; each exchange uses its own connection.
  pipe->Close();
  return code;
}

uint32_t DriverLink::OpenWaitingWhileBusy(PipeConnection& pipe, Clock& clock) {
  // Others' requests (or connections that never speak, which the service drops after its
  // short time-out) may hold the one instance for a while: keep waiting for the pipe, as
  // WaitNamedPipe would, and call the driver lost only after PIPE_BUSY_LIMIT_MS.
  const uint32_t start = clock.TickCount();
  for (;;) {
    uint32_t code = pipe.Open();
    if (code != ERROR_CODE_PIPE_BUSY) return code;
    // Unsigned subtraction stays right across a tick counter wrap: start 0xFFFFFF00 and now
    // 0x00000100 give 512 ms.
    const uint32_t waited = clock.TickCount() - start;
    if (waited >= PIPE_BUSY_LIMIT_MS) return ERROR_CODE_PIPE_BUSY;
    const uint32_t left = PIPE_BUSY_LIMIT_MS - waited;
    // Each wait is the smaller of the time left and PIPE_WAIT_MS. After 4300 ms it waits 700 ms,
    // and after 2000 ms it waits 1000 ms.
    code = pipe.WaitForServer(static_cast<int>(left < PIPE_WAIT_MS ? left : PIPE_WAIT_MS));
    // A time-out is not final: the loop opens again and only the overall limit ends it.
    if (code != ERROR_CODE_SUCCESS && code != ERROR_CODE_TIMEOUT) return code;
    // A free pipe may be taken again before our open: pause rather than spin on it.
    clock.Sleep(PIPE_BUSY_PAUSE_MS);
  }
}

bool DriverLink::Send(uint32_t command, const uint8_t* in, uint32_t inSize, uint8_t* out,
                      uint32_t outSize, uint32_t* outReturned, uint32_t* error) const {
  // Zeroed first so it reads 0 after every failure, including a malformed answer.
  if (outReturned) *outReturned = 0;
  std::vector<uint8_t> message;
  // A request that cannot be built is never sent.
  if (!PipeRequest::Build(command, std::span<const uint8_t>(in, inSize), outSize, &message)) {
    if (error) *error = ERROR_CODE_INVALID_PARAMETER;
    return false;
  }
  // A wait-status exchange goes over its own pipe, apart from every other command.
  const char* pipeName = command == COMMAND_WAIT_STATUS ? STATUS_PIPE_NAME : CONTROL_PIPE_NAME;
  size_t answered = 0;
  uint32_t code =
      Transact(m_context.m_transport, m_context.m_clock, pipeName, message.data(), message.size(), &answered);
  if (code == ERROR_CODE_SUCCESS) {
    // The answer must be the whole request echoed with the same layout, and may not claim
    // more output than its out area holds.
    PipeRequest answer(std::span<uint8_t>(message.data(), answered));
    uint32_t total = 0, answerInSize = 0, answerOutSize = 0, returned = 0;
    std::span<uint8_t> area;
    // The checks short-circuit, so each getter runs only on an answer that passed the checks
    // before it.
    if (answered != message.size() || !answer.TotalLength(&total) || total != answered ||
        !answer.InSize(&answerInSize) || answerInSize != inSize ||
        !answer.OutSize(&answerOutSize) || answerOutSize != outSize ||
        !answer.OutReturned(&returned) || returned > outSize || !answer.OutArea(&area)) {
      code = ERROR_CODE_INVALID_DATA;
    } else {
      // Copies only the returned bytes; out must hold outSize bytes. A null out still reports the
      // count.
      if (returned != 0 && out) std::memcpy(out, area.data(), returned);
      if (outReturned) *outReturned = returned;
    }
  }
  // A malformed answer reaches the caller as invalid data even though the pipe exchange succeeded.
  if (error) *error = code;
  return code == ERROR_CODE_SUCCESS;
}

bool DriverLink::Open() {
  // Both flags are cleared, so a reused link whose Open fails becomes inert again.
  m_bOk = false;
  m_bUsePipe = false;
  const ModelEntry* model = m_context.m_pCurrentModel;
  // A firmware-managed model is ok but keeps m_bUsePipe false, so later commands send nothing.
  if (model && model->IsFirmwareManaged()) {
    m_bOk = true;
    return true;
  }
  uint8_t in[RECORD_SIZE] = {};
  uint8_t out[RECORD_SIZE] = {};
  uint32_t returned = 0;
  DriverSharedData& shared = m_context.m_sharedData;
  // An answer with no output counts as failure, and the shared table loses its version texts.
  if (!Send(COMMAND_GET_DRIVER_INFO, in, sizeof in, out, sizeof out, &returned, nullptr) ||
      returned == 0) {
    shared.SetDriverVersion({});
    shared.SetFirmwareVersion(0);
    return false;
  }
  DriverInfoRecord info;
  DriverInfoRecord::Decode(out, &info);
  CDriverState& state = m_context.m_state;
  bool anyText = false;
  // When the first 8 text bytes are all zero, the state keeps its earlier driver version, and that
  // version is what goes to the shared table below.
  for (size_t i = 0; i < 8; ++i) anyText = anyText || info.m_aVersionText[i] != 0;
  if (anyText) state.SetDriverVersion(info.VersionText());
  state.SetInfoWords(info.m_uInfoWord1, info.m_uInfoWord2, info.m_uFirmwareVersion);
  shared.SetDriverVersion(state.DriverVersion());
  shared.SetFirmwareVersion(info.m_uFirmwareVersion);
  m_bOk = true;
  m_bUsePipe = true;
  return true;
}

bool DriverLink::SendSettings(uint32_t command, const DriverSettings& settings,
                              DriverSettings* answer, bool* whole) {
  const std::array<uint8_t, DriverSettings::SIZE> in = settings.Encode();
  std::array<uint8_t, DriverSettings::SIZE> out{};
  uint32_t returned = 0;
  // The record travels both ways at its full size, so the driver can return a changed copy.
  if (!Send(command, in.data(), SETTINGS_SIZE, out.data(), SETTINGS_SIZE, &returned, nullptr))
    return false;
  // Without the whole record from the driver the caller's copy stays as it was.
  bool decoded = answer && returned == SETTINGS_SIZE && DriverSettings::Decode(out, answer);
  // Stays false when no answer record was asked for.
  if (whole) *whole = decoded;
  return true;
}

bool DriverLink::SetDevicePath(const std::string& path) {
  if (!m_bUsePipe) return true;
  uint8_t in[DEVICE_PATH_SIZE] = {};
  // At most 259 bytes are copied, so the last byte stays zero: a 300-character path sends its
  // first 259. An empty path sends all zeros.
  const size_t n = path.size() < DEVICE_PATH_SIZE ? path.size() : DEVICE_PATH_SIZE - 1;
  if (n != 0) std::memcpy(in, path.data(), n);
  uint8_t out[DEVICE_PATH_SIZE] = {};
  return Send(COMMAND_SET_DEVICE_PATH, in, sizeof in, out, sizeof out, nullptr, nullptr);
}

bool DriverLink::SetInputEnable(uint32_t value) {
  if (!m_bUsePipe) return true;
  DriverSettings settings;
  settings.m_uInputEnable = static_cast<uint8_t>(value);
  return SendSettings(COMMAND_SET_INPUT_ENABLE, settings);
}

bool DriverLink::SetRotation(uint32_t degrees) {
  if (!m_bUsePipe) return true;
  DriverSettings settings;
  // Only the low 16 bits reach the driver, but the shared table gets the full value, written only
  // after the send succeeded.
  settings.m_uRotation = static_cast<uint16_t>(degrees);
  if (!SendSettings(COMMAND_SET_ROTATION, settings)) return false;
  m_context.m_sharedData.SetRotation(degrees);
  return true;
}

bool DriverLink::SetPenButtonMode(uint32_t mode) {
  if (!m_bUsePipe) return true;
  uint32_t word = mode;
  // On Windows 7 or later, mode 2 goes out as 0x8002 and the shared table stores 2.
  if (m_context.m_iOsType >= OS_TYPE_WIN7) word |= PEN_BUTTON_MODE_WIN7;
  DriverSettings settings;
  settings.m_uPenButtonMode = static_cast<uint16_t>(word);
  if (!SendSettings(COMMAND_SET_PEN_BUTTON_MODE, settings)) return false;
  m_context.m_sharedData.SetPenButtonMode(mode & ~PEN_BUTTON_MODE_WIN7);
  return true;
}

bool DriverLink::TakeTouchPoint(bool discard) {
  if (!m_bUsePipe) return true;
  uint8_t in[RECORD_SIZE] = {};
  uint8_t out[RECORD_SIZE] = {};
  uint32_t returned = 0;
  if (!Send(COMMAND_TAKE_TOUCH_POINT, in, sizeof in, out, sizeof out, &returned, nullptr))
    return false;
  // Without a point from the driver the last one stays as it was.
  TouchPointRecord point;
  // With discard set, the request is still sent, so the driver's point is taken but not stored. At
  // least 8 returned bytes are needed to decode it.
  if (!discard && returned >= 8 && TouchPointRecord::Decode(out, &point))
    m_context.m_state.SetTouchPoint(point.m_iX, point.m_iY);
  return true;
}

bool DriverLink::WaitStatus() {
  if (!m_bUsePipe) return true;
  uint8_t in[RECORD_SIZE] = {};
  uint8_t out[RECORD_SIZE] = {};
  uint32_t returned = 0;
  if (!Send(COMMAND_WAIT_STATUS, in, sizeof in, out, sizeof out, &returned, nullptr))
    return false;
  DriverStatusRecord status;
  // Flags are stored only when at least 20 bytes came back and decode; otherwise the earlier flags
  // remain.
  if (returned >= 20 && DriverStatusRecord::Decode(out, &status))
    m_context.m_state.SetStatusFlags(status.m_uFlags);
  return true;
}

bool DriverLink::CancelStatusWait() {
  if (!m_bUsePipe) return true;
  uint8_t in[RECORD_SIZE] = {};
  uint8_t out[RECORD_SIZE] = {};
  return Send(COMMAND_CANCEL_STATUS_WAIT, in, sizeof in, out, sizeof out, nullptr, nullptr);
}

bool DriverLink::SetCalibration(double ratioX, double ratioY, double offsetX, double offsetY) {
  if (!m_bUsePipe) return true;
  uint32_t width = 0, height = 0;
  m_context.m_screen.PrimaryScreenSize(&width, &height);
  DriverSettings settings;
  settings.m_uCalibrationSwitch = 1;
  settings.m_uScreenWidth = ClampU16(width);
  settings.m_uScreenHeight = ClampU16(height);
  // Ratios are scaled by 1000 and truncated, so 1.2345 becomes 1234. Offsets are only truncated,
  // so -3.7 becomes -3. The shared table keeps the unscaled doubles.
  settings.m_iRatioX = TruncateToI32(ratioX * 1000.0);
  settings.m_iOffsetX = TruncateToI32(offsetX);
  settings.m_iRatioY = TruncateToI32(ratioY * 1000.0);
  settings.m_iOffsetY = TruncateToI32(offsetY);
  if (!SendSettings(COMMAND_SET_CALIBRATION, settings)) return false;
  m_context.m_sharedData.SetCalibration(ratioX, ratioY, offsetX, offsetY);
  return true;
}

bool DriverLink::SetCalibrationMode(bool calibrating) {
  if (!m_bUsePipe) return true;
  // Calibrating turns the driver's own calibration off; the service takes bytes 1 to 23
  // of this otherwise zero record, so size, ratios and offsets are zero until the next
  // Set calibration.
  DriverSettings settings;
  settings.m_uCalibrationSwitch = calibrating ? 0 : 1;
  if (!SendSettings(COMMAND_SET_CALIBRATION, settings)) return false;
  // The state follows only when the driver accepted the switch.
  m_context.m_state.SetCalibrationMode(calibrating ? 1 : 0);
  return true;
}

bool DriverLink::SetPanelState(uint32_t code, uint32_t* flag) {
  if (!m_bUsePipe) return true;
  DriverSettings settings;
  settings.m_uPanelStateCode = static_cast<uint16_t>(code);
  // Any nonzero flag is sent as 1; a null flag sends 0.
  settings.m_uPanelStateFlag = flag && *flag != 0 ? 1 : 0;
  DriverSettings answer;
  bool whole = false;
  if (!SendSettings(COMMAND_SET_PANEL_STATE, settings, &answer, &whole)) return false;
  // The caller's flag changes only when the whole record came back.
  if (flag && whole) *flag = answer.m_uPanelStateFlag;
  return true;
}

bool DriverLink::SetTouchMode(uint32_t on) {
  if (!m_bUsePipe) return true;
  uint8_t in[2];
  // Two bytes of input, little-endian, with no output area asked for.
  WriteU16(in, static_cast<uint16_t>(on));
  return Send(COMMAND_SET_TOUCH_MODE, in, sizeof in, nullptr, 0, nullptr, nullptr);
}

bool DriverLink::ConnectLoop(const DriverLinkContext& context, uint32_t intervalMs,
                             uint32_t limitMs, DriverLink* opened) {
  Clock& clock = context.m_clock;
  const uint32_t start = clock.TickCount();
  for (;;) {
    // The model is read again on each turn because it may change meanwhile; losing it ends the
    // loop.
    const ModelEntry* model = context.m_pCurrentModel;
    if (!model) return false;
    DriverLink pathLink(context);
    // A firmware-managed model leaves this link inert, so no path is sent for it. The result of
    // sending the path is not checked.
    pathLink.SetUsePipe(!model->IsFirmwareManaged());
    pathLink.SetDevicePath(FixedText(model->m_szDriverDeviceName));
    // Gives the service time to take the device path before the driver is asked.
    clock.Sleep(10);
    opened->Open();
    if (opened->Ok()) return true;
    // The limit is checked only after an attempt, so at least one Open is always tried.
    if (clock.TickCount() - start > limitMs) return false;
    clock.Sleep(intervalMs);
  }
}

bool DriverLink::QuickConnect(const DriverLinkContext& context) {
  const ModelEntry* model = context.m_pCurrentModel;
  // An empty device name refuses at once, without trying.
  if (!model || model->m_szDriverDeviceName[0] == '\0') return false;
  DriverLink link(context);
  return ConnectLoop(context, 100, 1000, &link);
}

bool DriverLink::StartupConnect(const DriverLinkContext& context) {
  if (!context.m_pCurrentModel) return false;
  DriverLink link(context);
  if (!ConnectLoop(context, 500, 5000, &link)) return false;
  // Input is enabled on the link that opened, so it sends only when that Open chose the pipe.
  return link.SetInputEnable(1);
}

void DriverLink::Disconnect(const DriverLinkContext& context) {
  DriverLink link(context);
  // Nothing is sent when Open fails. For a firmware-managed model Open succeeds but both calls
  // below send nothing.
  if (!link.Open()) return;
  link.SetInputEnable(0);
  link.SetDevicePath({});
}

}  // namespace kv
