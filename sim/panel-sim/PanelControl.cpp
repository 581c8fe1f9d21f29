/*
 * Turns one text line from the control channel into a reply line and applies it to the simulated
 * panel. Execute splits the line into words and hands them to the command table, which picks one
 * of the handlers below by the first word. Each handler checks its words, then either changes
 * CPanelFirmware state, sends input reports through CSimHidDevice, or returns a value. Numeric
 * words go through ParseNumber with a per-command upper bound, so anything out of range gives
 * "error bad arguments" before any state changes.
 */
#include "sim/panel-sim/PanelControl.h"

#include <sstream>
#include <vector>

namespace kv {

namespace {

// Accepts decimal or 0x/0X hex with at most 10 digits after any prefix, e.g. "0x1F" gives 31. A
// bare "0x" is not taken as hex, so its 'x' fails as a decimal digit. The result is only written
// on success.
bool ParseNumber(const std::string& text, uint32_t max, uint32_t* out) {
  size_t i = 0;
  unsigned base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    i = 2;
  }
  // Rejects empty digit strings and more than 10 digits, leading zeros included.
  if (i >= text.size() || text.size() - i > 10) return false;
  uint64_t v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else return false;
    v = v * base + d;
    // Checking after every digit keeps v within max*16+15, so the uint64_t cannot overflow for any
    // uint32_t max.
    if (v > max) return false;
  }
  *out = static_cast<uint32_t>(v);
  return true;
}

// Parses args[from..] as exactly count numbers up to max each.
bool Numbers(const std::vector<std::string>& args, size_t from, size_t count, uint32_t max,
             std::vector<uint32_t>* out) {
  // The word count must match exactly, so extra or missing numbers fail before any parsing.
  if (args.size() != from + count) return false;
  out->clear();
  for (size_t i = from; i < args.size(); ++i) {
    uint32_t v;
    if (!ParseNumber(args[i], max, &v)) return false;
    out->push_back(v);
  }
  return true;
}

// The caller must pass at least four values; each one was already bounded to 0xFFFF.
std::array<uint16_t, 4> Words(const std::vector<uint32_t>& v) {
  return {static_cast<uint16_t>(v[0]), static_cast<uint16_t>(v[1]), static_cast<uint16_t>(v[2]),
          static_cast<uint16_t>(v[3])};
}

const char* const BAD = "error bad arguments";

}  // namespace

CPanelControl::CPanelControl(CPanelFirmware& firmware, CSimHidDevice& device)
    : m_firmware(firmware), m_device(device) {}

// Fixed 10-byte firmware reports go out without a delay, unlike the delayed answers to host
// commands.
void CPanelControl::Send(const std::array<uint8_t, 10>& report) { m_device.SendInputReport(report); }

const ControlCommand<CPanelControl> CPanelControl::COMMANDS[] = {
    {"help", "[COMMAND]", 0, 1, BAD, &CPanelControl::Help,
     "the commands, or one command's words and what it does"},
    {"ping", "", 0, CONTROL_ANY_WORDS, BAD, &CPanelControl::Ping, "ok"},
    {"pen", "down X Y|move X Y|up", 1, 3, BAD, &CPanelControl::Pen,
     "the pen touches, moves or lifts (X, Y 0..32767)"},
    {"button", "N 0|1", 2, 2, BAD, &CPanelControl::Button, "function button N (1, 2) released/pressed"},
    {"dip", "B", 1, 1, BAD, &CPanelControl::Dip, "the DIP switch byte"},
    {"checksum", "W [FLAG]", 1, 2, BAD, &CPanelControl::CheckSum,
     "the checksum word and its flag byte (0 = good)"},
    {"version", "V", 1, 1, BAD, &CPanelControl::Version, "the 24-bit firmware version"},
    {"calibration", "[W0 W1 W2 W3|corrupt [N]]", 0, 4, BAD, &CPanelControl::Calibration,
     "the stored calibration words (value without words); corrupt: the next N read-backs"},
    {"devpos", "W0 W1 W2 W3", 4, 4, BAD, &CPanelControl::Position, "the device position words"},
    {"scrpos", "W0 W1 W2 W3", 4, 4, BAD, &CPanelControl::Position, "the screen position words"},
    {"records", "default|clear|count|add B2 .. B9", 1, 9, BAD, &CPanelControl::Records,
     "the self-test records"},
    {"pace", "MS", 1, 1, BAD, &CPanelControl::Pace, "spacing of the self-test records"},
    {"delay", "MS", 1, 1, BAD, &CPanelControl::Pace, "answer every command MS late"},
    {"last", "OP", 1, 1, BAD, &CPanelControl::Received,
     "value: the parameter of the last report with opcode OP"},
    {"count", "OP", 1, 1, BAD, &CPanelControl::Received, "value: how many reports with opcode OP came"},
    {"mute", "on|off", 1, 1, BAD, &CPanelControl::Mute, "stop / resume answering commands"},
    {"report", "ID [B1 ..]", 1, 65, BAD, &CPanelControl::Report, "send an input report"},
    {"unplug", "", 0, CONTROL_ANY_WORDS, BAD, &CPanelControl::Unplug, "remove the device from the bus"},
    {"plug", "", 0, CONTROL_ANY_WORDS, BAD, &CPanelControl::Plug, "restore the device on the bus"},
};

// Splits on any whitespace, so repeated spaces or tabs between words make no difference.
std::string CPanelControl::Execute(const std::string& line) {
  std::istringstream in(line);
  ControlWords a;
  for (std::string word; in >> word;) a.push_back(word);
  if (a.empty()) return "error empty command";
  // The table is built from COMMANDS on each call; it dispatches on a[0] with the whole word list.
  return CControlCommandTable<CPanelControl>(COMMANDS).Execute(*this, a);
}

std::string CPanelControl::Help(const ControlWords& a) {
  return CControlCommandTable<CPanelControl>(COMMANDS).Help(a);
}

std::string CPanelControl::Ping(const ControlWords&) { return "ok"; }

std::string CPanelControl::Pen(const ControlWords& a) {
  std::vector<uint32_t> n;
  // Both coordinates are bounded to 32767, so the casts to uint16_t keep the value.
  if (a.size() == 4 && (a[1] == "down" || a[1] == "move") && Numbers(a, 2, 2, 32767, &n)) {
    uint16_t x = static_cast<uint16_t>(n[0]), y = static_cast<uint16_t>(n[1]);
    if (a[1] == "move") {
      // A move sends nothing; the new position only shows in the next touch answer to the host.
      m_firmware.PenMove(x, y);
    } else {
      // Sends the touch-state report first, then the presence report with X and Y, in the order
      // PenDown returns them.
      for (const auto& r : m_firmware.PenDown(x, y)) Send(r);
    }
    return "ok";
  }
  if (a.size() == 2 && a[1] == "up") {
    for (const auto& r : m_firmware.PenUp()) Send(r);
    return "ok";
  }
  return BAD;
}

std::string CPanelControl::Button(const ControlWords& a) {
  std::vector<uint32_t> n;
  // N must be 1 or 2 (the max of 2 plus the zero check) and the state 0 or 1.
  if (!Numbers(a, 1, 2, 2, &n) || n[0] == 0 || n[1] > 1) return BAD;
  Send(m_firmware.Button(n[0], n[1] == 1));
  return "ok";
}

std::string CPanelControl::Dip(const ControlWords& a) {
  std::vector<uint32_t> n;
  if (!Numbers(a, 1, 1, 0xFF, &n)) return BAD;
  m_firmware.SetDipSwitch(static_cast<uint8_t>(n[0]));
  return "ok";
}

std::string CPanelControl::CheckSum(const ControlWords& words) {
  ControlWords a = words;
  // A missing flag defaults to 0, so "checksum W" always has a good flag.
  if (a.size() == 2) a.push_back("0");
  std::vector<uint32_t> n;
  // Both words are parsed with a 0xFFFF bound, so the flag needs its own 0xFF check.
  if (!Numbers(a, 1, 2, 0xFFFF, &n) || n[1] > 0xFF) return BAD;
  m_firmware.SetCheckSum(static_cast<uint16_t>(n[0]), static_cast<uint8_t>(n[1]));
  return "ok";
}

std::string CPanelControl::Version(const ControlWords& a) {
  std::vector<uint32_t> n;
  if (!Numbers(a, 1, 1, 0xFFFFFF, &n)) return BAD;
  m_firmware.SetFirmwareVersion(n[0]);
  return "ok";
}

std::string CPanelControl::Calibration(const ControlWords& words) {
  ControlWords a = words;
  std::vector<uint32_t> n;
  // Without further words the reply is the four stored words, e.g. "1 2 3 4".
  if (a.size() == 1) {
    auto w = m_firmware.Calibration();
    return std::to_string(w[0]) + " " + std::to_string(w[1]) + " " + std::to_string(w[2]) + " " +
           std::to_string(w[3]);
  }
  if (a[1] == "corrupt") {
    // "corrupt" alone means one read-back; "corrupt 0" cancels any pending ones.
    if (a.size() == 2) a.push_back("1");
    if (!Numbers(a, 2, 1, 0xFFFF, &n)) return BAD;
    m_firmware.CorruptCalibrationReads(n[0]);
    return "ok";
  }
  if (!Numbers(a, 1, 4, 0xFFFF, &n)) return BAD;
  m_firmware.SetCalibration(Words(n));
  return "ok";
}

std::string CPanelControl::Position(const ControlWords& a) {
  std::vector<uint32_t> n;
  if (!Numbers(a, 1, 4, 0xFFFF, &n)) return BAD;
  // One handler serves both commands; a[0] is the command word that picked it.
  if (a[0] == "devpos") m_firmware.SetDevicePosition(Words(n));
  else m_firmware.SetScreenPosition(Words(n));
  return "ok";
}

std::string CPanelControl::Records(const ControlWords& a) {
  std::vector<uint32_t> n;
  if (a.size() == 2 && a[1] == "default") {
    m_firmware.LoadDefaultRecords();
    return "ok";
  }
  if (a.size() == 2 && a[1] == "clear") {
    m_firmware.ClearRecords();
    return "ok";
  }
  if (a.size() == 2 && a[1] == "count") return std::to_string(m_firmware.RecordCount());
  // "add" needs exactly eight bytes after it; other word counts fall through to the error.
  if (a.size() >= 2 && a[1] == "add" && Numbers(a, 2, 8, 0xFF, &n)) {
    std::array<uint8_t, 8> rec;
    for (size_t i = 0; i < 8; ++i) rec[i] = static_cast<uint8_t>(n[i]);
    // The limit is checked after parsing, so a full list reports it even for valid bytes.
    if (m_firmware.RecordCount() >= 4096) return "error too many records";
    m_firmware.AddRecord(rec);
    return "ok";
  }
  return BAD;
}

std::string CPanelControl::Pace(const ControlWords& a) {
  std::vector<uint32_t> n;
  if (!Numbers(a, 1, 1, 60000, &n)) return BAD;
  // Shared by "pace" and "delay"; both accept 0..60000 ms.
  if (a[0] == "pace") m_firmware.SetRecordPace(n[0]);
  else m_firmware.SetDelay(n[0]);
  return "ok";
}

std::string CPanelControl::Received(const ControlWords& a) {
  std::vector<uint32_t> n;
  if (!Numbers(a, 1, 1, 0xFF, &n)) return BAD;
  uint8_t op = static_cast<uint8_t>(n[0]);
  // "count" returns 0 for an opcode never seen, while "last" then returns "error none".
  if (a[0] == "count") return std::to_string(m_firmware.ReceivedCount(op));
  uint8_t p;
  if (!m_firmware.LastParameter(op, &p)) return "error none";
  return std::to_string(p);
}

std::string CPanelControl::Mute(const ControlWords& a) {
  // The table guarantees exactly one word after "mute", so a[1] exists.
  if (a[1] != "on" && a[1] != "off") return BAD;
  m_firmware.SetMuted(a[1] == "on");
  return "ok";
}

std::string CPanelControl::Report(const ControlWords& a) {
  std::vector<uint32_t> n;
  // Every word after "report" must be a byte, the report id first; the count always equals the
  // words present.
  if (!Numbers(a, 1, a.size() - 1, 0xFF, &n)) return BAD;
  std::vector<uint8_t> r(n.begin(), n.end());
  m_device.SendInputReport(r);
  return "ok";
}

std::string CPanelControl::Unplug(const ControlWords&) {
  m_device.Unplug();
  return "ok";
}

std::string CPanelControl::Plug(const ControlWords&) {
  // Plug reports failure as an error line instead of "ok".
  return m_device.Plug() ? "ok" : "error cannot announce the device";
}

}  // namespace kv
