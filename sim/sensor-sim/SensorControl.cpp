/*
 * Turns one control line into one reply string. Execute splits the line into words and passes them
 * to the command table built from COMMANDS, which binds each name to a member function; w[0] is
 * always the command name itself. Handlers parse their numbers through ParseNumber and act through
 * the two references held: the firmware for stored values, flags and readings, and the HID device
 * for input reports and plugging. Failures come back as "error ..." strings rather than
 * exceptions, so each call returns exactly one reply.
 */
#include "sim/sensor-sim/SensorControl.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "common/LittleEndian.h"

namespace kv {

namespace {

// Accepts text only when strtol consumes all of it, reports no overflow and the value lies in
// [min, max]. Base 0 takes decimal, 0x-hex and leading-zero octal, so "0x10" gives 16 while "08"
// fails, because strtol stops at the 8.
bool ParseNumber(const std::string& text, long min, long max, long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtol sets errno only on failure, so it is cleared first to tell an ERANGE overflow from a
  // stale value.
  errno = 0;
  long v = std::strtol(text.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || v < min || v > max) return false;
  *out = v;
  return true;
}

const char* const USAGE = "error usage";

}  // namespace

CSensorControl::CSensorControl(CSensorFirmware& firmware, CSimHidDevice& device)
    : m_firmware(firmware), m_device(device) {}

// Several names share one handler (Touch, Flag, Value), which then tells them apart by w[0].
const ControlCommand<CSensorControl> CSensorControl::COMMANDS[] = {
    {"help", "[COMMAND]", 0, 1, USAGE, &CSensorControl::Help,
     "the commands, or one command's words and what it does"},
    {"ping", "", 0, 0, nullptr, &CSensorControl::Ping, "ok"},
    {"touch", "X Y W H", 4, 4, USAGE, &CSensorControl::Touch,
     "a touch at sensor coordinates X, Y with size words W, H (mode 5 only)"},
    {"release", "", 0, 0, USAGE, &CSensorControl::Touch, "a report with both size words zero (mode 5 only)"},
    {"report", "B1 ..", 1, 64, USAGE, &CSensorControl::Report, "send a raw input report (report id 0)"},
    {"ready", "0|1", 1, 1, nullptr, &CSensorControl::Flag, "the ready flag of command 'e'"},
    {"refuseflash", "0|1", 1, 1, nullptr, &CSensorControl::Flag, "1: flash writes fail"},
    {"garbleflash", "0|1", 1, 1, nullptr, &CSensorControl::Flag,
     "1: flash writes succeed but keep basic cell (0, 0) altered (a read-back differs)"},
    {"flashstate", "W", 1, 1, nullptr, &CSensorControl::FlashState, "the state word of command 'd'"},
    {"value", "CODE ADDR B2 ..", 3, 8, USAGE, &CSensorControl::Value,
     "answer command CODE at AddressByte ADDR with these payload bytes"},
    {"value16", "CODE ADDR V", 3, 3, USAGE, &CSensorControl::Value,
     "the same with one little-endian 16-bit word (may be negative)"},
    {"table", "basic|precise|angle", 1, 1, nullptr, &CSensorControl::Table,
     "value: the table last uploaded"},
    {"flashed", "", 0, 0, nullptr, &CSensorControl::Flashed, "value: 1 when flash was written, else 0"},
    {"mode", "", 0, 0, nullptr, &CSensorControl::Mode, "value: the current operating mode"},
    {"keepalive", "", 0, 0, nullptr, &CSensorControl::KeepAlive, "value: keep-alive records received"},
    {"reads", "", 0, 0, nullptr, &CSensorControl::Reads,
     "value: the reads since the last \"reads\" as CODE/ADDR hex words"},
    {"features", "", 0, 0, nullptr, &CSensorControl::Features, "value: feature transfers received"},
    {"unplug", "", 0, 0, nullptr, &CSensorControl::Unplug, "remove the device from the bus"},
    {"plug", "", 0, 0, nullptr, &CSensorControl::Plug, "restore the device on the bus"},
};

std::string CSensorControl::Execute(const std::string& line) {
  std::istringstream in(line);
  ControlWords w;
  // Splitting on any whitespace means repeated blanks or a trailing newline produce no empty
  // words.
  for (std::string t; in >> t;) w.push_back(t);
  if (w.empty()) return "error empty";
  return CControlCommandTable<CSensorControl>(COMMANDS).Execute(*this, w);
}

std::string CSensorControl::Help(const ControlWords& w) {
  return CControlCommandTable<CSensorControl>(COMMANDS).Help(w);
}

std::string CSensorControl::Ping(const ControlWords&) { return "ok"; }

std::string CSensorControl::Touch(const ControlWords& w) {
  // For "release" no numbers are parsed, so all four stay 0 and the report carries zero size
  // words.
  const bool touch = w[0] == "touch";
  long a = 0, b = 0, c = 0, d = 0;
  if (touch && (!ParseNumber(w[1], 0, 65535, &a) || !ParseNumber(w[2], 0, 65535, &b) ||
                !ParseNumber(w[3], 0, 65535, &c) || !ParseNumber(w[4], 0, 65535, &d)))
    return "error bad number";
  // Numbers are checked before the mode, so a bad number outside mode 5 still answers "error bad
  // number".
  if (m_firmware.Mode() != 5) return "error not in touch mode";
  // Report id 0 is in byte 0 and bytes 1 and 3 are fixed; X, Y, W and H follow as little-endian
  // words at offsets 5, 7, 9 and 11. For example, touch 300 0 0 0 puts 2C 01 into bytes 5 and 6.
  std::vector<uint8_t> r(65, 0);
  r[1] = 0x01;
  r[3] = 0x40;
  WriteU16(&r[5], static_cast<uint16_t>(a));
  WriteU16(&r[7], static_cast<uint16_t>(b));
  WriteU16(&r[9], static_cast<uint16_t>(c));
  WriteU16(&r[11], static_cast<uint16_t>(d));
  m_device.SendInputReport(r);
  return "ok";
}

std::string CSensorControl::Report(const ControlWords& w) {
  std::vector<uint8_t> r(65, 0);
  // Word i goes to byte i, behind report id 0, and bytes not given stay zero; with 64 bytes the
  // last one lands at index 64, the report's final byte.
  for (size_t i = 1; i < w.size(); ++i) {
    long v = 0;
    if (!ParseNumber(w[i], 0, 255, &v)) return "error bad number";
    r[i] = static_cast<uint8_t>(v);
  }
  m_device.SendInputReport(r);
  return "ok";
}

std::string CSensorControl::Flag(const ControlWords& w) {
  long v = 0;
  if (!ParseNumber(w[1], 0, 1, &v)) return "error bad number";
  // Any name other than "ready" and "garbleflash" sets the refuse flag, since "refuseflash" is the
  // only other name bound to Flag.
  if (w[0] == "ready") m_firmware.SetReady(v != 0);
  else if (w[0] == "garbleflash") m_firmware.SetGarbleFlash(v != 0);
  else m_firmware.SetRefuseFlash(v != 0);
  return "ok";
}

std::string CSensorControl::FlashState(const ControlWords& w) {
  long v = 0;
  if (!ParseNumber(w[1], 0, 65535, &v)) return "error bad number";
  m_firmware.SetFlashState(static_cast<uint16_t>(v));
  return "ok";
}

std::string CSensorControl::Value(const ControlWords& w) {
  long code = 0, address = 0, v = 0;
  if (!ParseNumber(w[1], 0, 255, &code) || !ParseNumber(w[2], 0, 255, &address))
    return "error bad number";
  std::vector<uint8_t> payload;
  if (w[0] == "value16") {
    // Negative values are stored as 16-bit two's complement: -1 masks to 0xFFFF and goes out as FF
    // FF, -2 as FE FF, and 65535 gives the same bytes as -1.
    if (!ParseNumber(w[3], -32768, 65535, &v)) return "error bad number";
    payload.resize(2);
    WriteU16(payload.data(), static_cast<uint16_t>(v & 0xFFFF));
  } else {
    // Payload bytes start at w[3]; SetRawValue keeps at most six of them and zero-fills the rest.
    for (size_t i = 3; i < w.size(); ++i) {
      if (!ParseNumber(w[i], 0, 255, &v)) return "error bad number";
      payload.push_back(static_cast<uint8_t>(v));
    }
  }
  m_firmware.SetRawValue(static_cast<uint8_t>(code), static_cast<uint8_t>(address), payload);
  return "ok";
}

std::string CSensorControl::Table(const ControlWords& w) { return m_firmware.DescribeUpload(w[1]); }
std::string CSensorControl::Flashed(const ControlWords&) { return m_firmware.FlashWritten() ? "1" : "0"; }
std::string CSensorControl::Mode(const ControlWords&) { return std::to_string(m_firmware.Mode()); }
std::string CSensorControl::KeepAlive(const ControlWords&) {
  return std::to_string(m_firmware.KeepAliveCount());
}
std::string CSensorControl::Reads(const ControlWords&) {
  // TakeReadLog empties the log, so each "reads" sees only the reads made after the previous one.
  std::string log = m_firmware.TakeReadLog();
  return log.empty() ? "none" : log;
}
std::string CSensorControl::Features(const ControlWords&) {
  return std::to_string(m_firmware.FeatureCount());
}

std::string CSensorControl::Unplug(const ControlWords&) {
  m_device.Unplug();
  return "ok";
}

std::string CSensorControl::Plug(const ControlWords&) {
  return m_device.Plug() ? "ok" : "error cannot plug";
}

}  // namespace kv
