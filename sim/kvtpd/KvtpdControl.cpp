/*
 * Turns one control line into one reply. Execute rejects long lines and control characters, Split
 * cuts the rest into words, and the COMMANDS table picks the handler by the first word. Handlers
 * parse their numbers with ParseNumber, act on the shared CKvtpdModel and answer "ok", a value or
 * an "error" text. "plug" and "unplug" go to the OnPlug callback when one is set, else to the
 * model.
 */
#include "sim/kvtpd/KvtpdControl.h"

#include <cstdio>
#include <vector>

namespace kv::sim {

namespace {

// Spaces and tabs separate words and runs of them collapse, so "  touch\t10  20 " gives touch, 10,
// 20, while a line of only blanks gives no words. The views point into line.
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) parts.push_back(line.substr(start, i - start));
  }
  return parts;
}

// Two lowercase digits per byte, high nibble first: the bytes 0x1a, 0x05 give "1a05".
template <size_t N>
std::string Hex(const std::array<uint8_t, N>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  s.reserve(N * 2);
  for (uint8_t b : bytes) {
    s.push_back(digits[b >> 4]);
    s.push_back(digits[b & 15]);
  }
  return s;
}

constexpr int64_t U32_MAX = 0xFFFFFFFFll;
constexpr int64_t U16_MAX = 0xFFFF;

}  // namespace

std::optional<int64_t> CKvtpdControl::ParseNumber(std::string_view t, int64_t min, int64_t max) {
  bool negative = false;
  if (!t.empty() && t[0] == '-') {
    negative = true;
    t.remove_prefix(1);
  }
  int base = 10;
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  }
  // A bare "-" or an empty token fails here, and "0x" alone stays decimal and then fails on the x.
  // Tokens of more than 16 digits are refused before any arithmetic.
  if (t.empty() || t.size() > 16) return std::nullopt;
  int64_t value = 0;
  for (char c : t) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    value = value * base + d;
    // Checking after each digit keeps value far from int64 overflow. The sign is applied only
    // afterwards, so "-2147483648" still reaches INT32_MIN.
    if (value > (int64_t{1} << 40)) return std::nullopt;  // far beyond any field
  }
  if (negative) value = -value;
  // The range is checked on the signed value: "-1" passes touch's INT32 range but fails status,
  // fail and info, whose minimum is 0.
  if (value < min || value > max) return std::nullopt;
  return value;
}

// Each row gives the command word, its argument summary, the fewest and most argument words, its
// usage error, its handler and its help text. Handlers read w[1] onward by position, so the counts
// must cover every word they use. w[0] is the command word itself.
const ControlCommand<CKvtpdControl> CKvtpdControl::COMMANDS[] = {
    {"help", "[COMMAND]", 0, 1, "error usage: help [COMMAND]", &CKvtpdControl::Help,
     "the commands, or one command's words and what it does"},
    {"touch", "X Y", 2, 2, "error usage: touch X Y", &CKvtpdControl::Touch,
     "the pen's raw point (0..65535 across the screen; -1 -1: taken)"},
    {"status", "FLAGS", 1, 1, "error usage: status FLAGS", &CKvtpdControl::Status,
     "the status flags; a change completes the pending waits"},
    {"settings", "", 0, 0, "error usage: settings", &CKvtpdControl::Settings,
     "value: the settings record as hex"},
    {"touchpoint", "", 0, 0, "error usage: touchpoint", &CKvtpdControl::TouchPoint,
     "value: the touch point record as hex"},
    {"touchmode", "", 0, 0, "error usage: touchmode", &CKvtpdControl::TouchMode,
     "value: the touch mode"},
    {"waiting", "", 0, 0, "error usage: waiting", &CKvtpdControl::Waiting,
     "value: how many status waits are pending"},
    {"fail", "CODE COUNT", 2, 2, "error usage: fail CODE COUNT", &CKvtpdControl::Fail,
     "the next COUNT calls fail with system error CODE (0 cancels)"},
    {"unplug", "", 0, 0, "error usage: unplug", &CKvtpdControl::Plug,
     "the device goes away: the open handle is dropped, opens fail with 2"},
    {"plug", "", 0, 0, "error usage: plug", &CKvtpdControl::Plug, "the device is back"},
    {"info", "TEXT W1 W2 W3", 4, 4, "error usage: info TEXT W1 W2 W3", &CKvtpdControl::Info,
     "the information record: version text (at most 15 characters) and three words"},
};

std::string CKvtpdControl::Execute(std::string_view line) {
  if (line.size() > KVTPD_MAX_LINE) return "error line too long";
  for (char c : line)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return "error bad character";
  auto parts = Split(line);
  if (parts.empty()) return "error empty command";
  ControlWords words(parts.begin(), parts.end());
  return CControlCommandTable<CKvtpdControl>(COMMANDS).Execute(*this, words);
}

std::string CKvtpdControl::Help(const ControlWords& w) {
  return CControlCommandTable<CKvtpdControl>(COMMANDS).Help(w);
}

std::string CKvtpdControl::Touch(const ControlWords& w) {
  auto x = ParseNumber(w[1], INT32_MIN, INT32_MAX);
  auto y = ParseNumber(w[2], INT32_MIN, INT32_MAX);
  if (!x || !y) return "error bad number";
  m_model.Touch(static_cast<int32_t>(*x), static_cast<int32_t>(*y));
  return "ok";
}

std::string CKvtpdControl::Status(const ControlWords& w) {
  auto flags = ParseNumber(w[1], 0, U32_MAX);
  if (!flags) return "error bad number";
  m_model.SetStatus(static_cast<uint32_t>(*flags));
  return "ok";
}

std::string CKvtpdControl::Settings(const ControlWords&) { return Hex(m_model.Settings()); }
std::string CKvtpdControl::TouchPoint(const ControlWords&) { return Hex(m_model.TouchPoint()); }
std::string CKvtpdControl::TouchMode(const ControlWords&) { return std::to_string(m_model.TouchMode()); }
std::string CKvtpdControl::Waiting(const ControlWords&) { return std::to_string(m_model.PendingWaits()); }

std::string CKvtpdControl::Fail(const ControlWords& w) {
  auto code = ParseNumber(w[1], 0, U32_MAX);
  // A count with code 0 is accepted here; the model then clears the count, which cancels any
  // injection still pending.
  auto count = ParseNumber(w[2], 0, U32_MAX);
  if (!code || !count) return "error bad number";
  m_model.FailNext(static_cast<uint32_t>(*code), static_cast<uint32_t>(*count));
  return "ok";
}

std::string CKvtpdControl::Plug(const ControlWords& w) {
  // Both table rows share this handler, so the command word decides the direction.
  bool plug = w[0] == "plug";
  if (m_plug) m_plug(plug);
  else if (plug) m_model.Plug();
  else m_model.Unplug();
  return "ok";
}

std::string CKvtpdControl::Info(const ControlWords& w) {
  // The length is checked before the numbers, so an overlong text reports that error even when a
  // word is also bad.
  if (w[1].size() > 15) return "error text longer than 15 characters";
  auto w1 = ParseNumber(w[2], 0, U16_MAX);
  auto w2 = ParseNumber(w[3], 0, U16_MAX);
  auto w3 = ParseNumber(w[4], 0, U16_MAX);
  if (!w1 || !w2 || !w3) return "error bad number";
  m_model.SetInfo(w[1], static_cast<uint16_t>(*w1), static_cast<uint16_t>(*w2),
                  static_cast<uint16_t>(*w3));
  return "ok";
}

}  // namespace kv::sim
