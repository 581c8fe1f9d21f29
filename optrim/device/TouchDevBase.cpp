/*
 * Drives one optical sensor over HID. ConnectCommon opens the first interface matching the model's
 * identity, checks that the sensor is ready and fills the public in-memory copies of parameters,
 * lens values and tables. Reads send a request and accept the feature report only when its first
 * byte echoes the requested code. Table uploads send their cells between paired bracket commands.
 * Poll, called repeatedly, sends keep-alives, drops the port after a failed one and turns samples
 * stored under the port's sample lock by the input thread into touch and release notifications.
 */
#include "optrim/device/TouchDevBase.h"

#include <cstring>

#include "common/LittleEndian.h"
#include "common/SensorCommands.h"
#include "common/SystemError.h"

namespace kv {

namespace {

// Command code of each parameter key.
uint8_t KeyCommand(uint8_t key) {
  // Keys 10 to 12 and any key above 23 map to code 0.
  switch (key) {
    case 1: return SENSOR_GAIN;
    case 2: return SENSOR_OFFSET;
    case 3: return SENSOR_INTEGRATION_WIDTH;
    case 4: return SENSOR_VERTICAL_SMOOTHER;
    case 5: return SENSOR_HORIZONTAL_REVERSE;
    case 6: return SENSOR_VERTICAL_REVERSE;
    case 7: return SENSOR_LED_OFF;
    case 8: return SENSOR_INTERVAL;
    case 9: return SENSOR_KEY9;
    case 13: return SENSOR_CALC_WORD_0;
    case 14: return SENSOR_CALC_WORD_1;
    case 15: return SENSOR_CALC_WORD_2;
    case 16: return SENSOR_CALC_WORD_3;
    case 17: return SENSOR_CALC_WORD_4;
    case 18: return SENSOR_FIRST_PIXEL;
    case 19: return SENSOR_LAST_PIXEL;
    case 20: return SENSOR_VERTICAL_POSITION;
    case 21: return SENSOR_LIMIT_1;
    case 22: return SENSOR_LIMIT_2;
    case 23: return SENSOR_OFFSET_CORRECTION;
    default: return 0;
  }
}

// Takes the four bytes read by ReadU32 as the float with those bits, using memcpy rather than a
// pointer cast.
float ReadFloat(const uint8_t* p) {
  uint32_t bits = ReadU32(p);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

// Interface indexes are tried from 0 until EnumerateInterface fails. Interfaces that fail to open,
// or whose attributes or caps fail or do not match, are skipped. The two output lists stay the
// same length, with one entry per match.
size_t EnumerateHidDevices(HidBus& bus, uint16_t vendor, uint16_t product, uint16_t usagePage,
                           uint16_t usage, std::vector<std::string>* paths,
                           std::vector<std::u16string>* serials) {
  paths->clear();
  serials->clear();
  std::string path;
  for (uint32_t i = 0; bus.EnumerateInterface(i, &path) == ERROR_CODE_SUCCESS; ++i) {
    std::unique_ptr<HidDevice> dev;
    if (bus.Open(path, false, &dev) != ERROR_CODE_SUCCESS || !dev) continue;
    HidAttributes a{};
    if (dev->GetAttributes(&a) != ERROR_CODE_SUCCESS) continue;
    // Vendor and product are matched as a pair: if either is nonzero, both must be equal. So
    // vendor 0 with product 5 matches only devices whose vendor id is 0.
    if ((vendor || product) && (a.m_uVendorId != vendor || a.m_uProductId != product)) continue;
    if (usagePage || usage) {
      HidCaps c{};
      if (dev->GetCaps(&c) != ERROR_CODE_SUCCESS || c.m_uUsagePage != usagePage ||
          c.m_uUsage != usage)
        continue;
    }
    std::u16string serial;
    // A device without a readable serial is still listed, with an empty serial.
    if (dev->GetSerialNumberString(&serial) != ERROR_CODE_SUCCESS) serial.clear();
    if (serial.size() > 16) serial.resize(16);  // 32 bytes of UTF-16
    paths->push_back(path);
    serials->push_back(serial);
    dev->Close();
  }
  return paths->size();
}

CTouchDevBase::CTouchDevBase(const ModelDescriptor& model, HidBus& bus, Clock& clock,
                             CBroadCaster* broadcaster)
    : CMsgThrower(broadcaster), m_model(model), m_bus(bus), m_clock(clock) {
  // The model's default tables are in place before any connect, so the block has content even
  // without a sensor.
  m_calBlock = MakeDefaultCalBlock(m_model.m_calDefaults);
}

CTouchDevBase::~CTouchDevBase() { Disconnect(); }

// The mode and calibration-done commands need the port, so they go out before the port is
// destroyed. Calibration done is sent only after a table upload in this session.
void CTouchDevBase::Disconnect() {
  if (m_pPort) {
    SetMode(0);
    if (m_bCalibrated) SendCommand({SENSOR_CALIBRATION_DONE, 0, 0});
  }
  // The thread must stop before the port goes, because StopInputThread cancels the read through
  // the port's input handle and InputLoop holds pointers into the port.
  StopInputThread();
  DestroyPort();
  UnregisterListener();
}

void CTouchDevBase::DestroyPort() {
  if (m_pPort) m_pPort->Close();
  m_pPort.reset();
}

int CTouchDevBase::ConnectCommon() {
  // An open port is reused; otherwise the first matching interface is opened.
  if (!m_pPort) {
    std::vector<std::string> paths;
    std::vector<std::u16string> serials;
    if (EnumerateHidDevices(m_bus, m_model.m_uVendorId, m_model.m_uProductId,
                            m_model.m_uUsagePage, m_model.m_uUsage, &paths, &serials) == 0)
      return CONNECT_NO_DEVICE;
    auto port = std::make_unique<CHidPort>(m_bus, m_clock);
    if (!port->Open(paths[0])) return CONNECT_NO_DEVICE;
    m_pPort = std::move(port);
    // The device path names the sensor unless it reports a serial.
    m_sSensorName = paths[0];
    if (!serials[0].empty()) {
      // Serial numbers are plain ASCII; anything else is kept out of file names later.
      std::string serial;
      for (char16_t c : serials[0]) serial.push_back(c < 0x80 ? static_cast<char>(c) : '_');
      m_sSensorName = serial;
    }
  }
  SensorCommand ready{};
  // A failed ready read is not taken as "not ready"; only an answer whose byte 2 is 0 drops the
  // port.
  if (ReadValue(&ready, SENSOR_READY, 0, SENSOR_TARGET_WHOLE, 0) && ready[2] == 0) {
    DestroyPort();
    return CONNECT_NOT_READY;
  }
  // Settings and tables are reset to the model's defaults before reading, so any value the sensor
  // fails to give keeps its default rather than one from an earlier connection.
  m_genSettings = DefaultCalibrationGenSettings(
      static_cast<uint8_t>(m_model.m_calDefaults.preciseSize), m_model.m_calDefaults.margins.x0);
  m_calBlock = MakeDefaultCalBlock(m_model.m_calDefaults);
  ReadAllParameters();
  // A missing or unreadable settings file keeps the defaults.
  if (!m_sSettingsPath.empty()) LoadCalibrationSettings(m_sSettingsPath, &m_genSettings);
  return CONNECT_OK;
}

bool CTouchDevBase::SendCommand(const SensorCommand& command) {
  return m_pPort && m_pPort->SetFeature(command);
}

bool CTouchDevBase::ReadValue(SensorCommand* out, uint8_t code, uint8_t index, uint8_t target,
                              uint8_t sub) {
  // Zeroed first, so after a failed read *out holds zeros.
  out->fill(0);
  if (!m_pPort) return false;
  SensorCommand request{SENSOR_READ_MARKER, code, AddressByte(index, target, sub)};
  SensorCommand answer{};
  // An answer whose first byte is not the requested code counts as a failure, so an answer to a
  // different request is never taken as this one.
  if (!m_pPort->SetFeature(request) || !m_pPort->GetFeature(&answer) || answer[0] != code)
    return false;
  *out = answer;
  return true;
}

bool CTouchDevBase::ReadTableCell(SensorCommand* out, uint8_t code, uint8_t column, uint8_t row,
                                  uint8_t sub) {
  out->fill(0);
  if (!m_pPort || (code != SENSOR_BASIC_CELL && code != SENSOR_PRECISE_CELL)) return false;
  // The cell request carries sub in bits 3 and 4 of byte 2, then the column and row; for example,
  // sub 1 gives byte 2 = 0x08.
  SensorCommand request{SENSOR_READ_MARKER, code, static_cast<uint8_t>((sub & 3) << 3), column,
                        row};
  SensorCommand answer{};
  if (!m_pPort->SetFeature(request) || !m_pPort->GetFeature(&answer) || answer[0] != code)
    return false;
  *out = answer;
  return true;
}

void CTouchDevBase::ReadKey(uint8_t key, uint8_t camera) {
  const ParameterKey* row = FindParameterKey(m_model.m_pKeys, key);
  // Only keys that the model lists with a width of 1 to 3 are read.
  if (!row || row->m_uWidth < 1 || row->m_uWidth > 3) return;
  // Keys 8 to 17 are read from the whole sensor; the others are read from one camera.
  const bool whole = key >= 8 && key <= 17;
  SensorCommand a{};
  if (!ReadValue(&a, KeyCommand(key), 0, whole ? SENSOR_TARGET_WHOLE : camera, 0)) return;
  const bool isSigned = key == 2 || key == 14 || key == 15;
  // Key 9 is one byte, keys 2, 14 and 15 are signed 16-bit, and the others are unsigned 16-bit.
  // For example, bytes FF FF read as -1 for key 2 but as 65535 for key 1.
  const int32_t value = key == 9 ? a[2] : isSigned ? ReadI16(&a[2]) : ReadU16(&a[2]);
  const bool flag = key >= 5 && key <= 7;
  // Flags 5 to 7 and key 23 skip the range check; a value outside the model's range leaves the
  // stored value unchanged.
  if (key != 23 && !flag && (value < row->m_iMin || value > row->m_iMax)) return;
  // camera % 3 keeps the index inside the three-element arrays.
  CameraImaging& cam = m_cameras[camera % 3];
  SensorParameter& sp = m_calcParam.sensor[camera % 3];
  const auto v16 = static_cast<int16_t>(value);
  switch (key) {
    case 1: cam.gain = v16; break;
    case 2: cam.offset = v16; break;
    case 3: cam.integWidth = v16; break;
    case 4: cam.vsmoother = v16; break;
    case 5: cam.hrev = a[2] != 0; break;
    case 6: cam.vrev = a[2] != 0; break;
    case 7: cam.ledOff = a[2] != 0; break;
    case 8: m_interval = v16; break;
    case 9: m_key9 = a[2]; break;
    case 13: case 14: case 15: case 16: case 17:
      m_calcParam.words[static_cast<size_t>(key - 13)] = v16;
      break;
    case 18: sp.first = v16; break;
    case 19: sp.last = v16; break;
    case 20: sp.vpos = v16; break;
    case 21: sp.limit1 = v16; break;
    case 22: sp.limit2 = v16; break;
    case 23:
      // Stored as an on/off byte followed by the raw byte 3 of the answer.
      m_offsetCorrection[camera % 3] = {static_cast<uint8_t>(a[2] != 0), a[3]};
      break;
    default: break;
  }
}

// Each camera, up to three, gets two record reads, and each field takes one answer byte. A failed
// read leaves that record's fields as they were and makes the result false.
bool CTouchDevBase::ReadCameraRecords() {
  bool ok = true;
  for (uint8_t c = 0; c < m_model.m_uCameraCount && c < 3; ++c) {
    SensorCommand b{}, a{};
    if (ReadValue(&b, SENSOR_CAMERA_RECORD_B, 0, c, 0)) {
      m_cameras[c].gain = b[2];
      m_cameras[c].offset = b[3];
      m_cameras[c].integWidth = b[4];
      m_cameras[c].vsmoother = b[5];
      m_cameras[c].hrev = b[6];
    } else {
      ok = false;
    }
    if (ReadValue(&a, SENSOR_CAMERA_RECORD_A, 0, c, 0)) {
      m_cameras[c].word6 = a[2];
      m_cameras[c].vrev = a[3];
    } else {
      ok = false;
    }
  }
  return ok;
}

// Fills *block in steps and stops at the first failed read, which can leave the block partly
// overwritten; both callers pass a copy.
bool CTouchDevBase::DownloadTables(SensorCalBlock* block) {
  SensorCommand r{};
  if (!ReadValue(&r, SENSOR_ANGLE_ENABLE, 0, SENSOR_TARGET_WHOLE, 0)) return false;
  block->angle.bAngleEnb = r[2];
  if (!ReadValue(&r, SENSOR_ANGLE_DELTAS, 0, SENSOR_TARGET_WHOLE, 0)) return false;
  block->angle.deltaL = ReadI16(&r[2]);
  block->angle.deltaR = ReadI16(&r[4]);
  block->angle.deltaD = ReadI16(&r[6]);
  if (!ReadValue(&r, SENSOR_PRECISE_SIZE, 0, SENSOR_TARGET_WHOLE, 0)) return false;
  // A size beyond the table's room would index past it: refuse the download.
  if (r[2] > kMaxPreciseCells || r[3] > kMaxPreciseCells) return false;
  block->precise.nx1 = r[2];
  block->precise.ny1 = r[3];
  // The sizes are last indexes, not counts: nx1 = 3 reads columns 0 to 3, four cells per row.
  for (int row = 0; row <= block->precise.ny1; ++row)
    for (int col = 0; col <= block->precise.nx1; ++col) {
      if (!ReadTableCell(&r, SENSOR_PRECISE_CELL, static_cast<uint8_t>(col), static_cast<uint8_t>(row), 0))
        return false;
      block->precise.At(row, col) = {ReadI16(&r[2]), ReadI16(&r[4])};
    }
  if (!ReadValue(&r, SENSOR_BASIC_SIZE, 0, SENSOR_TARGET_WHOLE, 0)) return false;
  if (r[2] > kMaxBasicCells || r[3] > kMaxBasicCells) return false;
  block->basic.nx2 = r[2];
  block->basic.ny2 = r[3];
  if (!ReadValue(&r, SENSOR_BASIC_MIN, 0, SENSOR_TARGET_WHOLE, 0)) return false;
  block->basic.devMin = {ReadI16(&r[2]), ReadI16(&r[4])};
  if (!ReadValue(&r, SENSOR_BASIC_MAX, 0, SENSOR_TARGET_WHOLE, 0)) return false;
  block->basic.devMax = {ReadI16(&r[2]), ReadI16(&r[4])};
  for (int row = 0; row <= block->basic.ny2; ++row)
    for (int col = 0; col <= block->basic.nx2; ++col) {
      if (!ReadTableCell(&r, SENSOR_BASIC_CELL, static_cast<uint8_t>(col), static_cast<uint8_t>(row), 0))
        return false;
      block->basic.At(row, col) = {ReadI16(&r[2]), ReadI16(&r[4])};
    }
  return true;
}

void CTouchDevBase::ReadAllParameters() {
  // Keep-alives are held off during the long run of reads. The earlier state is restored
  // afterwards, so a caller that had already suspended them keeps that suspension.
  const bool suspended = m_bKeepAliveSuspended;
  m_bKeepAliveSuspended = true;
  static constexpr uint8_t CAMERA_KEYS[] = {7, 1, 2, 3, 4, 5, 6, 18, 19, 20, 21, 22};
  for (uint8_t c = 0; c < m_model.m_uCameraCount && c < 3; ++c)
    for (uint8_t key : CAMERA_KEYS) ReadKey(key, c);
  // The records come after the per-key reads, so their byte values replace the gain, offset,
  // integration width, vertical smoother and reverse flags read by key.
  ReadCameraRecords();
  // These are whole-sensor keys: ReadKey sends the whole-sensor target for them, so camera 0 only
  // picks the slot.
  for (uint8_t key : {13, 14, 15, 16, 17, 8, 9}) ReadKey(key, 0);
  // Lens values: phi0, cp, p_h, theta0, then a[0] to a[5], one code each.
  for (uint8_t c = 0; c < 2; ++c) {
    SensorParameter& sp = m_calcParam.sensor[c];
    // Lens values are read for two sensors only; codes from SENSOR_LENS_A0 onward fill a[] by
    // their distance from it, and a failed read keeps the old value.
    for (uint8_t code = SENSOR_LENS_PHI0; code <= SENSOR_LENS_LAST; ++code) {
      SensorCommand r{};
      if (!ReadValue(&r, code, 0, c, 0)) continue;
      const float f = ReadFloat(&r[2]);
      switch (code) {
        case SENSOR_LENS_PHI0: sp.phi0 = f; break;
        case SENSOR_LENS_CP: sp.cp = f; break;
        case SENSOR_LENS_PH: sp.p_h = f; break;
        case SENSOR_LENS_THETA0: sp.theta0 = f; break;
        default: sp.a[static_cast<size_t>(code - SENSOR_LENS_A0)] = f; break;
      }
    }
  }
  SensorCalBlock block = m_calBlock;
  // The tables are replaced only as a whole, after a download that fully succeeded.
  if (DownloadTables(&block)) m_calBlock = block;
  for (uint8_t c = 0; c < m_model.m_uCameraCount && c < 3; ++c) {
    SensorCommand r{};
    ReadValue(&r, SENSOR_CAMERA_NUMBER, 0, c, 0);  // read by every connect, not used further
  }
  // Key 23 is read, for two cameras, only when the model lists it.
  if (FindParameterKey(m_model.m_pKeys, 23))
    for (uint8_t c = 0; c < 2; ++c) ReadKey(23, c);
  m_bKeepAliveSuspended = suspended;
}

void CTouchDevBase::SetMode(uint8_t mode) {
  if (mode > 5) return;  // not a mode of the sensor: nothing is sent
  // m_uMode changes only when the command went out, so Poll's mode check follows what the sensor
  // was actually sent.
  if (SendCommand({SENSOR_SET_MODE, 0, mode})) m_uMode = mode;
}

bool CTouchDevBase::SetBasicTable(const CalBasicParam& table, bool send) {
  // The in-memory copy changes even when there is no port or the send fails.
  m_calBlock.basic = table;
  if (!send) return true;
  if (!m_pPort) return false;
  const CalBasicParam& t = m_calBlock.basic;
  // Sizes are clamped to the table's room before sending, so SendCells never indexes past it; the
  // stored copy keeps the values as given.
  const uint8_t nx = std::min<uint8_t>(t.nx2, kMaxBasicCells);
  const uint8_t ny = std::min<uint8_t>(t.ny2, kMaxBasicCells);
  // The bracket is sent twice with 1 here and twice with 0 in SendCells. Every step is attempted
  // even after one fails, and ok gathers the results.
  bool ok = SendCommand({SENSOR_UPLOAD_BRACKET, 0, 1});
  ok = SendCommand({SENSOR_UPLOAD_BRACKET, 0, 1}) && ok;
  ok = SendCommand({SENSOR_BASIC_SIZE, 0, nx, ny}) && ok;
  SensorCommand c{SENSOR_BASIC_MIN, 0};
  WriteI16(&c[2], t.devMin.x);
  WriteI16(&c[4], t.devMin.y);
  ok = SendCommand(c) && ok;
  c = {SENSOR_BASIC_MAX, 0};
  WriteI16(&c[2], t.devMax.x);
  WriteI16(&c[4], t.devMax.y);
  ok = SendCommand(c) && ok;
  return SendCells(SENSOR_BASIC_CELL, t, nx, ny) && ok;
}

bool CTouchDevBase::SetPreciseTable(const CalPreciseParam& table, bool send) {
  m_calBlock.precise = table;
  if (!send) return true;
  if (!m_pPort) return false;
  const CalPreciseParam& t = m_calBlock.precise;
  const uint8_t nx = std::min<uint8_t>(t.nx1, kMaxPreciseCells);
  const uint8_t ny = std::min<uint8_t>(t.ny1, kMaxPreciseCells);
  bool ok = SendCommand({SENSOR_UPLOAD_BRACKET, 0, 1});
  ok = SendCommand({SENSOR_UPLOAD_BRACKET, 0, 1}) && ok;
  ok = SendCommand({SENSOR_PRECISE_SIZE, 0, nx, ny}) && ok;
  return SendCells(SENSOR_PRECISE_CELL, t, nx, ny) && ok;
}

// The cells of an uploaded table, row by row, then the end of the upload.
template <typename Table>
bool CTouchDevBase::SendCells(uint8_t opcode, const Table& t, uint8_t nx, uint8_t ny) {
  bool ok = true;
  // Both loops run up to the last index inclusive, matching what DownloadTables reads.
  for (uint8_t row = 0; row <= ny; ++row)
    for (uint8_t col = 0; col <= nx; ++col) {
      SensorCommand c{opcode, 0, col, row};
      WriteI16(&c[4], t.At(row, col).x);
      WriteI16(&c[6], t.At(row, col).y);
      ok = SendCommand(c) && ok;
    }
  ok = SendCommand({SENSOR_UPLOAD_BRACKET, 0, 0}) && ok;
  ok = SendCommand({SENSOR_UPLOAD_BRACKET, 0, 0}) && ok;
  // This is set even when some cells failed, so Disconnect sends calibration done after any upload
  // attempt.
  m_bCalibrated = true;
  return ok;
}

bool CTouchDevBase::SetAngleParameters(const CalAngleParam& angle, bool send) {
  m_calBlock.angle = angle;
  if (!send) return true;
  // There is no port check here; without a port, SendCommand fails and the result is false, while
  // the memory copy is already updated.
  bool ok = SendCommand({'\\', 0, angle.bAngleEnb});
  SensorCommand c{']', 0};
  WriteI16(&c[2], angle.deltaL);
  WriteI16(&c[4], angle.deltaR);
  WriteI16(&c[6], angle.deltaD);
  return SendCommand(c) && ok;
}

void CTouchDevBase::FlashOperation(uint8_t sub) {
  StartFlashOperation(sub);
  // Blocks the calling thread for the full wait whether or not the command went out.
  m_clock.Sleep(FLASH_COMMAND_WAIT_MS);
}

bool CTouchDevBase::StartFlashOperation(uint8_t sub) { return SendCommand({SENSOR_FLASH, 0, sub}); }

bool CTouchDevBase::ReadTables(SensorCalBlock* block) {
  const bool suspended = m_bKeepAliveSuspended;
  m_bKeepAliveSuspended = true;
  // Downloads into a copy of the memory block, so m_calBlock never changes and *block is written
  // only on success.
  SensorCalBlock read = m_calBlock;
  const bool ok = DownloadTables(&read);
  m_bKeepAliveSuspended = suspended;
  if (ok) *block = read;
  return ok;
}

uint16_t CTouchDevBase::ReadFlashState() {
  SensorCommand r{};
  // Returns 4 when the state cannot be read; otherwise returns the 16-bit value at bytes 4 and 5.
  if (!ReadValue(&r, SENSOR_FLASH_STATE, 0, SENSOR_TARGET_WHOLE, 0)) return 4;
  return ReadU16(&r[4]);
}

void CTouchDevBase::Poll() {
  const uint32_t now = m_clock.TickCount();
  // The first call always sends, then one send every KEEPALIVE_PERIOD_MS. Unsigned subtraction
  // keeps the interval correct across a wrap of the tick count.
  if (!m_bKeepAliveSuspended && (!m_bKeepAliveSent || now - m_uLastKeepAlive >= KEEPALIVE_PERIOD_MS)) {
    m_bKeepAliveSent = true;
    m_uLastKeepAlive = now;
    // The keep-alive is an all-zero command.
    if (SendCommand(SensorCommand{})) {
      m_uFailures = 0;
    } else {
      // A failed keep-alive drops the port at once, so every later keep-alive also fails. Device
      // lost is posted on the 11th failure in a row, and then the count starts over.
      StopInputThread();
      DestroyPort();
      if (++m_uFailures > MAX_KEEPALIVE_FAILURES) {
        Post(NOTIFY_DEVICE_LOST, reinterpret_cast<uintptr_t>(this));
        m_uFailures = 0;
      }
    }
  }
  // Touches and releases are reported only in mode 5.
  if (m_uMode != 5) return;
  if (m_pPort) {
    bool touch = false, release = false;
    {
      std::lock_guard<std::mutex> lock(m_pPort->SampleLock());
      if (m_bNewSample) {
        // A sample with zero width and height means the touch was released.
        if (m_sample.w || m_sample.h) {
          m_touch = m_sample;
          m_bNewSample = false;
          m_bTouching = true;
          touch = true;
        } else {
          m_bTouching = false;
          release = true;  // the flag stays: released again on every tick
        }
      }
    }
    // y goes in the high 16 bits and x in the low 16 bits; for example, x 100 and y 200 post
    // 13107300.
    if (touch) Post(NOTIFY_TOUCH, (static_cast<uintptr_t>(m_touch.y) << 16) | m_touch.x);
    if (release) Post(NOTIFY_RELEASE);
  } else if (m_bTouching) {
    m_bTouching = false;
    Post(NOTIFY_RELEASE);
  }
}

void CTouchDevBase::StartInputThread() {
  // Only one input thread runs at a time. m_bStop is cleared before starting, so an earlier stop
  // does not end the new thread at once.
  if (!m_pPort || m_inputThread.joinable()) return;
  m_bStop = false;
  m_inputThread = std::thread([this] { InputLoop(); });
}

void CTouchDevBase::StopInputThread() {
  if (!m_inputThread.joinable()) return;
  m_bStop = true;
  // Cancelling the blocked read lets join return without waiting for the read's timeout.
  if (m_pPort && m_pPort->InputHandle()) m_pPort->InputHandle()->CancelRead();
  m_inputThread.join();
}

void CTouchDevBase::InputLoop() {
  HidDevice* in = m_pPort->InputHandle();
  std::mutex& lock = m_pPort->SampleLock();
  // A release is marked as new only when a touch was held, so Poll posts a single release for it.
  auto release = [&] {
    std::lock_guard<std::mutex> g(lock);
    if (m_sample.w || m_sample.h) {
      m_sample.w = m_sample.h = 0;
      m_bNewSample = true;
    }
  };
  std::vector<uint8_t> buffer(65);
  while (!m_bStop) {
    size_t n = 0;
    uint32_t rc = in->ReadInputReport(buffer, 100, &n);
    if (rc == ERROR_CODE_TIMEOUT) continue;
    if (rc != ERROR_CODE_SUCCESS) {
      release();
      // A cancel left over from an earlier stop only ends this read, not the thread.
      if (rc == ERROR_CODE_INVALID_HANDLE || rc == ERROR_CODE_DEVICE_NOT_CONNECTED) break;
      continue;
    }
    // Reports shorter than 13 bytes, or without 0x01 at byte 1 and 0x40 at byte 3, are ignored; x,
    // y, w and h are 16-bit values at bytes 5 to 12.
    if (n < 13 || buffer[1] != 0x01 || buffer[3] != 0x40) continue;
    std::lock_guard<std::mutex> g(lock);
    m_sample = {ReadU16(&buffer[5]), ReadU16(&buffer[7]), ReadU16(&buffer[9]),
                ReadU16(&buffer[11])};
    m_bNewSample = true;
  }
  // When the thread ends, any touch still held is released.
  release();
}

}  // namespace kv
