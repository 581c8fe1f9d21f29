/*
 * Builds a CTabrixIni from a loaded ini file. Read walks the link sections in order and keeps each
 * one that names a target in parentheses as a PenSoftwareLink. It then lays the switches of the
 * first present link section, and after them those of "Common", over the defaults, and ends with
 * "Calibration". InParentheses, ParseMessages and ToInt parse the names, the message list and
 * every integer value. Each Read starts from a default-constructed object.
 */
#include "tabrix/app/TabrixIni.h"

namespace kv {

namespace {

const char* const kClassName = "ClassName";
const char* const kWindowName = "WindowName";
const char* const kMsgAdrStr = "MsgAdrStr";
const char* const kCommon = "Common";
const char* const kCalibration = "Calibration";

}  // namespace

std::string CTabrixIni::SectionName(uint32_t n) {
  return n == 0 ? std::string("OtherPenSoft") : "Application" + std::to_string(n);
}

bool CTabrixIni::InParentheses(const std::string& value, std::string* inner) {
  // "(" alone has size 1 and is refused, while "()" passes with an empty inner text; *inner is
  // written only on success.
  if (value.size() < 2 || value.front() != '(' || value.back() != ')') return false;
  *inner = value.substr(1, value.size() - 2);
  return true;
}

int32_t CTabrixIni::ToInt(const std::string& text) {
  size_t i = 0;
  // Blanks after the separator ("300, 301, 302") are common in hand-edited files.
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  // Negation is done in unsigned arithmetic so it wraps instead of overflowing: "-12x" gives 12,
  // then 0u - 12, which the cast turns into -12. Text with no digits, such as "abc", gives 0.
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

bool CTabrixIni::ParseMessages(const std::string& text, const std::string& separator,
                               uint32_t messages[3]) {
  // The separator is a set of characters, not a string: ", " would split at both commas and
  // blanks.
  const std::string delimiters = separator.empty() ? std::string(",") : separator;
  uint32_t found[3] = {0, 0, 0};
  size_t count = 0;
  size_t pos = 0;
  // Tokens as strtok finds them: runs of delimiters separate, empty tokens do not count.
  while (pos < text.size()) {
    pos = text.find_first_not_of(delimiters, pos);
    if (pos == std::string::npos) break;
    size_t end = text.find_first_of(delimiters, pos);
    if (end == std::string::npos) end = text.size();
    if (count < 3) found[count] = static_cast<uint32_t>(ToInt(text.substr(pos, end - pos)));
    ++count;
    pos = end;
  }
  // Two tokens ("300,,301") or four give false and leave messages untouched; found holds only the
  // first three, so extra tokens are counted but never stored.
  if (count != 3) return false;
  for (int i = 0; i < 3; ++i) messages[i] = found[i];
  return true;
}

void CTabrixIni::ReadCommon(const CIniFile& ini, const std::string& section, bool override) {
  auto readInt = [&](const char* key, int32_t defaultValue) {
    std::string v = ini.GetString(section, key, "");
    return v.empty() ? defaultValue : ToInt(v);
  };
  // The integer switches always end up as "Common" says (or their defaults); the log file
  // names of the link section stay unless "Common" names one.
  m_iDriverMode = readInt("DriverMode", 0);
  m_iCompatibleMode = readInt("CompatibleMode", 1);
  m_iSingleMode = readInt("SingleMode", 0);
  std::string receive = ini.GetString(section, "ReceiveLogFile", "");
  std::string send = ini.GetString(section, "SendLogFile", "");
  // Without override (the first link section) both names are always set, even to empty; with
  // override ("Common") only a non-empty name replaces them.
  if (!override || !receive.empty()) m_sReceiveLogFile = receive;
  if (!override || !send.empty()) m_sSendLogFile = send;
}

void CTabrixIni::ReadTrust(const CIniFile& ini) {
  auto readInt = [&](const char* key, int32_t defaultValue) {
    std::string v = ini.GetString(kCalibration, key, "");
    return v.empty() ? defaultValue : ToInt(v);
  };
  m_trust.m_bShowAccuracy = readInt("ShowAccuracy", 1) != 0;
  m_trust.m_bCentreTarget = readInt("CentreTarget", 0) != 0;
  m_trust.m_bKeepOrRevert = readInt("KeepOrRevert", 1) != 0;
  // A limit or a countdown out of reason would make the check or the question useless.
  const int32_t limit = readInt("CentreLimit", CalibrationTrust::CENTRE_LIMIT_DEFAULT_PX);
  // A value such as 0 or 2000 is dropped and the limit keeps the value m_trust was constructed
  // with; KeepSeconds outside 5 to 300 is treated the same way.
  if (limit >= 1 && limit <= 1000) m_trust.m_iCentreLimitPx = limit;
  const int32_t seconds = readInt("KeepSeconds", CalibrationTrust::KEEP_SECONDS_DEFAULT);
  if (seconds >= 5 && seconds <= 300) m_trust.m_iKeepSeconds = seconds;
}

CTabrixIni CTabrixIni::Read(const CIniFile& ini, const std::string& separator) {
  CTabrixIni result;
  bool commonRead = false;
  for (uint32_t n = 0;; ++n) {
    const std::string section = SectionName(n);
    const std::string className = ini.GetString(section, kClassName, "");
    const std::string windowName = ini.GetString(section, kWindowName, "");
    const bool present = !className.empty() || !windowName.empty();
    // A missing section 0 does not end the scan, so "Application1" is still read. From n = 1 on,
    // the first absent section ends it, so a missing "Application2" also hides "Application3".
    if (!present && n >= 1) break;

    PenSoftwareLink link;
    std::string inner;
    if (InParentheses(className, &inner)) {
      link.m_sClassName = inner;
      link.m_bUseClass = 1;
    }
    if (InParentheses(windowName, &inner)) {
      link.m_sWindowName = inner;
      link.m_bUseWindow = 1;
    }
    // The result is ignored: a list that is not exactly three numbers leaves the new link's
    // message values as it already holds them.
    ParseMessages(ini.GetString(section, kMsgAdrStr, ""), separator, link.m_auMessages);
    // A present section whose names both lack parentheses, such as ClassName=PenWnd, adds no link
    // but can still supply the switches below.
    if (present && (link.m_bUseClass || link.m_bUseWindow)) result.m_links.push_back(link);
    if (present && !commonRead) {
      result.ReadCommon(ini, section, false);
      commonRead = true;
    }
  }
  result.ReadCommon(ini, kCommon, true);
  result.ReadTrust(ini);

  if (result.m_links.empty()) {
    PenSoftwareLink link;
    link.m_sClassName = "KAVRO_PENSOFTWARE";
    link.m_sWindowName = "KAVRO_PENSOFTWARE";
    link.m_bUseClass = 1;
    link.m_bUseWindow = 1;
    result.m_links.push_back(link);
  }
  return result;
}

}  // namespace kv
