/*
 * Plays the panel firmware: HandleOutput decodes each host report [1, opcode, parameter], records
 * it, and builds the timed answers that main.cpp sends. The pen, button and setter methods are
 * called from the control channel and change the state those answers read. All shared state sits
 * behind m_mutex. The private answer builders run only inside HandleOutput with the lock held.
 * Mute and delay apply at the end of HandleOutput, and the calibration corruption counter is spent
 * only by answers that are really sent.
 */
#include "sim/panel-sim/PanelFirmware.h"

#include "common/LittleEndian.h"
#include "common/PanelFirmwareCodes.h"

namespace kv {

CPanelFirmware::CPanelFirmware(const PanelModel& model)
    : m_model(model),
      m_uDip(model.m_uDipSwitch),
      m_uCheckSum(model.m_uCheckSum),
      m_uCheckSumFlag(model.m_uCheckSumFlag),
      m_uVersion(model.m_uFirmwareVersion),
      m_devicePosition(model.m_devicePosition),
      m_screenPosition(model.m_screenPosition) {
  // The records come from the model's sensor counts; this takes the lock, which no one else can
  // hold yet.
  LoadDefaultRecords();
}

// Every answer starts zeroed, so data bytes a builder leaves alone are 0.
std::array<uint8_t, 10> CPanelFirmware::Report(uint8_t type) {
  std::array<uint8_t, 10> r{};
  r[0] = PANEL_REPORT_ID;
  r[1] = type;
  return r;
}

std::array<uint8_t, 10> CPanelFirmware::WordsReport(uint8_t type,
                                                    const std::array<uint16_t, 4>& w) const {
  auto r = Report(type);
  // Packs four words into the eight data bytes, two bytes each.
  for (size_t i = 0; i < 4; ++i) WriteU16(r.data() + PANEL_AT_DATA + 2 * i, w[i]);
  return r;
}

// The self test's records, paced as the panel sends them, then the end marker.
void CPanelFirmware::AnswerCheckData(std::vector<PanelAnswer>* answers) const {
  // Record k is due at delay + pace*k, e.g. delay 0 and pace 2 with three records gives 0, 2, 4
  // ms, and the end marker comes at 6. With no records only the end marker is sent, at the plain
  // delay.
  uint32_t k = 0;
  for (const auto& rec : m_records) {
    auto r = Report(PANEL_ANSWER_CHECK_DATA);
    std::copy(rec.begin(), rec.end(), r.begin() + PANEL_AT_DATA);
    answers->push_back({r, m_uDelayMs + m_uPaceMs * k++});
  }
  auto end = Report(PANEL_ANSWER_CHECK_DATA);
  // The end marker puts PANEL_CHECK_DATA_END in both of the first two data bytes.
  end[PANEL_AT_DATA] = end[PANEL_AT_DATA + 1] = PANEL_CHECK_DATA_END;
  answers->push_back({end, m_uDelayMs + m_uPaceMs * k});
}

std::array<uint8_t, 10> CPanelFirmware::TouchAnswer() const {
  // While the pen is down the answer carries the latest position, including moves made since
  // PenDown.
  if (m_bPenDown) {
    auto r = Report(PANEL_ANSWER_TOUCH_POSITION);
    WriteU16(r.data() + PANEL_AT_PEN_X, m_uPenX);
    WriteU16(r.data() + PANEL_AT_PEN_Y, m_uPenY);
    return r;
  }
  auto r = Report(PANEL_ANSWER_TOUCH_PRESENCE);
  r[PANEL_AT_STATE] = PANEL_PRESENCE_RELEASED;  // the touch is over
  return r;
}

std::array<uint8_t, 10> CPanelFirmware::CheckSumAnswer() const {
  auto r = Report(PANEL_ANSWER_CHECK_SUM);
  WriteU16(r.data() + PANEL_AT_CHECK_SUM, m_uCheckSum);
  r[PANEL_AT_CHECK_SUM_FLAG] = m_uCheckSumFlag;
  // The 24-bit version goes out high byte first, e.g. 0x010203 as 01 02 03.
  r[PANEL_AT_VERSION] = static_cast<uint8_t>(m_uVersion >> 16);
  r[PANEL_AT_VERSION + 1] = static_cast<uint8_t>(m_uVersion >> 8);
  r[PANEL_AT_VERSION + 2] = static_cast<uint8_t>(m_uVersion);
  return r;
}

std::array<uint8_t, 10> CPanelFirmware::CalibrationAnswer() {
  auto r = Report(PANEL_ANSWER_CALIBRATION);
  std::copy(m_calibration.begin(), m_calibration.end(), r.begin() + PANEL_AT_DATA);
  // A muted panel sends nothing, so a read-back it swallows is not a corrupted one.
  if (m_uCorruptReads > 0 && !m_bMuted) {
    --m_uCorruptReads;
    // Flipping the low bit of the first data byte damages only this answer; m_calibration is
    // unchanged.
    r[PANEL_AT_DATA] ^= 0x01;
  }
  return r;
}

std::vector<PanelAnswer> CPanelFirmware::HandleOutput(std::span<const uint8_t> report) {
  // The firmware listens to report id 1 only, and needs the opcode and parameter bytes.
  if (report.size() < PANEL_COMMAND_BYTES || report[0] != PANEL_REPORT_ID) return {};
  uint8_t op = report[1], param = report[2];
  std::lock_guard<std::mutex> lock(m_mutex);
  // The parameter and count are recorded for every opcode before answering, even while muted, so
  // "last" and "count" still see commands a muted panel ignores.
  m_lastParameter[op] = param;
  ++m_received[op];
  // Calibration opcodes store one byte each: the first opcode writes byte 0, the last writes byte
  // 7.
  if (op >= PANEL_OP_SET_CALIBRATION_FIRST && op <= PANEL_OP_SET_CALIBRATION_LAST)
    m_calibration[op - PANEL_OP_SET_CALIBRATION_FIRST] = param;

  std::vector<PanelAnswer> answers;
  // Single answers all use the plain delay; only check data adds the pace.
  auto answer = [&](const std::array<uint8_t, 10>& r) { answers.push_back({r, m_uDelayMs}); };
  switch (op) {
    case PANEL_OP_GET_DIP_SW_STATUS: {
      auto r = Report(PANEL_ANSWER_DIP_SW);
      r[PANEL_AT_DIP] = m_uDip;
      answer(r);
      break;
    }
    case PANEL_OP_GET_CHECK_DATA: AnswerCheckData(&answers); break;
    case PANEL_OP_TOUCH_REPORT: answer(TouchAnswer()); break;
    case PANEL_OP_GET_CHECK_SUM: answer(CheckSumAnswer()); break;
    case PANEL_OP_SET_COMPATIBLE_MODE: answer(Report(PANEL_ANSWER_COMPATIBLE_MODE)); break;
    case PANEL_OP_GET_CALIBRATION_DATA: answer(CalibrationAnswer()); break;
    case PANEL_OP_GET_DEVICE_POSITION:
      answer(WordsReport(PANEL_ANSWER_DEVICE_POSITION, m_devicePosition));
      break;
    case PANEL_OP_GET_SCREEN_POSITION:
      answer(WordsReport(PANEL_ANSWER_SCREEN_POSITION, m_screenPosition));
      break;
    default:
      break;  // settings (3, 4, 14, 25..29, 64..71) and unknown opcodes: no answer
  }
  // Clearing after building keeps the recording above. CalibrationAnswer already skipped its
  // counter while muted.
  if (m_bMuted) answers.clear();
  return answers;
}

std::vector<std::array<uint8_t, 10>> CPanelFirmware::PenDown(uint16_t x, uint16_t y) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bPenDown = true;
  m_uPenX = x;
  m_uPenY = y;
  auto state = Report(PANEL_ANSWER_TOUCH_STATE);
  state[PANEL_AT_STATE] = PANEL_STATE_TOUCHING;
  auto presence = Report(PANEL_ANSWER_TOUCH_PRESENCE);
  presence[PANEL_AT_STATE] = PANEL_PRESENCE_TOUCHING;
  WriteU16(presence.data() + PANEL_AT_PEN_X, x);
  WriteU16(presence.data() + PANEL_AT_PEN_Y, y);
  // Touch state first, then presence with the position; PenUp sends the reverse order.
  return {state, presence};
}

void CPanelFirmware::PenMove(uint16_t x, uint16_t y) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_uPenX = x;
  m_uPenY = y;
}

std::vector<std::array<uint8_t, 10>> CPanelFirmware::PenUp() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bPenDown = false;
  auto presence = Report(PANEL_ANSWER_TOUCH_PRESENCE);
  presence[PANEL_AT_STATE] = PANEL_PRESENCE_RELEASED;
  auto state = Report(PANEL_ANSWER_TOUCH_STATE);
  state[PANEL_AT_STATE] = PANEL_STATE_RELEASED;
  return {presence, state};
}

std::array<uint8_t, 10> CPanelFirmware::Button(unsigned button, bool pressed) {
  auto r = Report(PANEL_ANSWER_BUTTON);
  // Any button number other than 1 selects the second button's bytes.
  size_t at = button == 1 ? PANEL_AT_BUTTON_1 : PANEL_AT_BUTTON_2;
  // The first byte of the pair is always set to 1, and the second byte holds the pressed state.
  r[at] = 1;
  r[at + 1] = pressed ? 1 : 0;
  return r;
}

void CPanelFirmware::SetDipSwitch(uint8_t value) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_uDip = value;
}

void CPanelFirmware::SetCheckSum(uint16_t sum, uint8_t flag) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_uCheckSum = sum;
  m_uCheckSumFlag = flag;
}

void CPanelFirmware::SetFirmwareVersion(uint32_t version) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Only the low 24 bits are kept, matching the three bytes CheckSumAnswer sends.
  m_uVersion = version & 0xFFFFFF;
}

void CPanelFirmware::SetCalibration(const std::array<uint16_t, 4>& words) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Words go into the same byte layout the calibration opcodes write, so Calibration() reads
  // either source back the same way.
  for (size_t i = 0; i < 4; ++i) WriteU16(m_calibration.data() + 2 * i, words[i]);
}

std::array<uint16_t, 4> CPanelFirmware::Calibration() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::array<uint16_t, 4> w;
  for (size_t i = 0; i < 4; ++i) w[i] = ReadU16(m_calibration.data() + 2 * i);
  return w;
}

void CPanelFirmware::CorruptCalibrationReads(uint32_t count) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_uCorruptReads = count;
}

void CPanelFirmware::SetDevicePosition(const std::array<uint16_t, 4>& words) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_devicePosition = words;
}

void CPanelFirmware::SetScreenPosition(const std::array<uint16_t, 4>& words) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_screenPosition = words;
}

void CPanelFirmware::ClearRecords() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_records.clear();
}

void CPanelFirmware::AddRecord(const std::array<uint8_t, 8>& data) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_records.push_back(data);
}

void CPanelFirmware::LoadDefaultRecords() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_records.clear();
  // One record per sensor: board number (from 1) and sensor number (from 1) identify it,
  // then a level word that varies from sensor to sensor.
  for (size_t board = 0; board < 32 && m_model.m_sensors[board] != 0; ++board) {
    for (unsigned s = 1; s <= m_model.m_sensors[board]; ++s) {
      std::array<uint8_t, 8> rec{};
      rec[0] = static_cast<uint8_t>(board + 1);
      rec[1] = static_cast<uint8_t>(s);
      // The level is 600..799, e.g. board index 1, sensor 2: 600 + (37 + 22) % 200 = 659. Bytes
      // 4..7 stay 0.
      WriteU16(rec.data() + 2, static_cast<uint16_t>(600 + (board * 37 + s * 11) % 200));
      m_records.push_back(rec);
    }
  }
}

size_t CPanelFirmware::RecordCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_records.size();
}

void CPanelFirmware::SetMuted(bool muted) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bMuted = muted;
}

void CPanelFirmware::SetDelay(uint32_t ms) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_uDelayMs = ms;
}

void CPanelFirmware::SetRecordPace(uint32_t ms) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_uPaceMs = ms;
}

bool CPanelFirmware::LastParameter(uint8_t opcode, uint8_t* parameter) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // The count, not the stored byte, tells "none came" apart from a real parameter 0.
  if (m_received[opcode] == 0) return false;
  *parameter = m_lastParameter[opcode];
  return true;
}

uint32_t CPanelFirmware::ReceivedCount(uint8_t opcode) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_received[opcode];
}

}  // namespace kv
