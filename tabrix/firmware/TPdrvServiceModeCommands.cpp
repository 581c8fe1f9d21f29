// The firmware command functions of CTPdrvServiceMode, on the caller's thread: each parks
// the worker and hands it the request, which the worker writes and, where the command has
// one, answers; then the answer is read out.
#include <cstdio>

#include "tabrix/firmware/TPdrvServiceMode.h"

namespace kv {

bool CTPdrvServiceMode::Request(FirmwareCommand command, uint8_t opcode, uint32_t value,
                                bool firstWrite) {
  if (!firstWrite) m_worker.Wake();
  if (!m_worker.Park()) return false;
  const bool ok = m_worker.Run({command, opcode, static_cast<uint8_t>(value & 0xFF)});
  m_trace.Caller(std::string(FirmwareCommandInfo(command).m_pszFunction) +
                 (ok ? "()=TRUE" : "()=FALSE"));
  return ok;
}

bool CTPdrvServiceMode::Command(FirmwareCommand command, const std::string& args,
                                uint32_t value, const std::function<void()>& take) {
  if (!Acts(command)) return true;
  std::lock_guard<std::mutex> lock(m_callerMutex);
  const FirmwareCommandRow& row = FirmwareCommandInfo(command);
  m_trace.Caller(row.m_pszFunction + args);
  if (!Request(command, row.m_uOpcode, value)) return false;
  if (take) take();
  return true;
}

bool CTPdrvServiceMode::GetDipSWStatus(uint8_t* value) {
  return Command(FirmwareCommand::GET_DIP_SW_STATUS, "()", 0, [&] {
    if (value) *value = ConvertDip(m_decoder.Dip());
  });
}

bool CTPdrvServiceMode::GetCheckSum(uint32_t* checksum, uint32_t* flag, uint32_t* version) {
  return Command(FirmwareCommand::GET_CHECK_SUM, "()", 0, [&] {
    if (checksum) *checksum = m_decoder.CheckSum();
    if (flag) *flag = m_decoder.CheckSumFlag();
    if (version) *version = m_decoder.Version();
  });
}

bool CTPdrvServiceMode::SetCompatibleMode(uint32_t value) {
  return Command(FirmwareCommand::SET_COMPATIBLE_MODE, "(" + std::to_string(value) + ")", value);
}

bool CTPdrvServiceMode::GetCalibrationData(int32_t* w0, int32_t* w1, int32_t* w2, int32_t* w3) {
  return Command(FirmwareCommand::GET_CALIBRATION_DATA, "()", 0, [&] {
    const std::array<uint16_t, 4>& w = m_decoder.Calibration();
    if (w0) *w0 = w[0];
    if (w1) *w1 = w[1];
    if (w2) *w2 = w[2];
    if (w3) *w3 = w[3];
  });
}

bool CTPdrvServiceMode::GetDevicePosition(int32_t words[4]) {
  const bool ok = GetDevicePosition();
  const std::array<uint16_t, 4> w = m_decoder.DevicePosition();
  for (int i = 0; i < 4; ++i) words[i] = w[i];
  return ok;
}

bool CTPdrvServiceMode::GetScreenPosition(int32_t words[4]) {
  const bool ok = GetScreenPosition();
  const std::array<uint16_t, 4> w = m_decoder.ScreenPosition();
  for (int i = 0; i < 4; ++i) words[i] = w[i];
  return ok;
}

// Eight writes, one byte each (low byte first), each byte with its own opcode.
bool CTPdrvServiceMode::SetCalibrationData(int32_t w0, int32_t w1, int32_t w2, int32_t w3) {
  constexpr FirmwareCommand CALIBRATION = FirmwareCommand::SET_CALIBRATION_DATA;
  if (!Acts(CALIBRATION)) return true;
  std::lock_guard<std::mutex> lock(m_callerMutex);
  char text[96];
  std::snprintf(text, sizeof text, "SetCalibrationData(%d,%d,%d,%d)", w0, w1, w2, w3);
  m_trace.Caller(text);
  const int32_t w[4] = {w0, w1, w2, w3};
  for (uint8_t i = 0; i < 8; ++i) {
    const auto word = static_cast<uint32_t>(w[i / 2]);
    const uint32_t byte = (i % 2 == 0) ? (word & 0xFF) : ((word >> 8) & 0xFF);
    const auto opcode = static_cast<uint8_t>(FirmwareCommandInfo(CALIBRATION).m_uOpcode + i);
    if (!Request(CALIBRATION, opcode, byte, i == 0)) return false;
  }
  return true;
}

// The records that fit the board layout of the model matched when the port opened (which
// may have been for this very request); all of them or none. A panel that reports more than
// the table holds gets the first MAX_CHECK_RECORDS, and *unread says how many more it sent.
bool CTPdrvServiceMode::GetCheckData(std::vector<Record>* list, size_t* unread) {
  constexpr FirmwareCommand CHECK = FirmwareCommand::GET_CHECK_DATA;
  if (unread) *unread = 0;
  if (!Acts(CHECK)) return true;
  std::lock_guard<std::mutex> lock(m_callerMutex);
  if (list) list->clear();
  m_trace.Caller("GetCheckData()");
  const bool ok = Request(CHECK, FirmwareCommandInfo(CHECK).m_uOpcode, 0);
  const std::vector<uint8_t> sensors = m_port.Sensors();
  size_t expected = 0;
  for (uint8_t s : sensors) expected += s;
  size_t added = 0;
  if (ok && m_decoder.Valid(CFirmwareReportDecoder::Answer::CHECK) && list) {
    for (size_t k = 0; k < m_decoder.CheckCount(); ++k) {
      const Record& rec = m_decoder.CheckRecord(k);
      const uint32_t id = rec[2] * 100u + rec[3];
      bool drop = false;
      for (size_t i = 0; i < sensors.size() && !drop; ++i)
        drop = id > (i + 1) * 100 + sensors[i] && id < (i + 2) * 100;
      if (!drop) {
        list->push_back(rec);
        ++added;
      }
    }
  }
  const size_t cut = ok ? m_decoder.CheckUnread() : 0;
  m_trace.Caller("iAddData=" + std::to_string(added) + " iCountCheckData=" + std::to_string(expected) +
                 (cut ? " iUnread=" + std::to_string(cut) : std::string()));
  if (!ok || (added != expected && cut == 0)) {
    if (list) list->clear();
    return false;
  }
  if (unread) *unread = cut;
  return true;
}

}  // namespace kv
