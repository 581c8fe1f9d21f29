/*
 * Turns a kavroctl command line into one call and an exit code. Run picks the handler by the first
 * word. Each handler looks for --help anywhere in its arguments first, then checks the rest and
 * calls the classes that do the work with the shared CtlSystem. Results go to m_out and problems
 * to m_err with a "kavroctl: " prefix; the return value is a CtlExit code. Usage prints an
 * optional problem and the help text to m_err and returns 1.
 */
#include "tools/kavroctl/Kavroctl.h"

#include <charconv>
#include <cstdio>

#include "common/SystemError.h"
#include "platform/ServiceStatusReporter.h"
#include "tabrix/app/SettingsStore.h"
#include "tabrix/settings/MachinePolicy.h"
#include "tabrix/settings/SettingsDocument.h"
#include "tabrix/settings/SettingsImport.h"
#include "tools/kavroctl/CalibrationList.h"
#include "tools/kavroctl/CalibrationRestore.h"
#include "tools/kavroctl/CtlHelp.h"
#include "tools/kavroctl/SelfTestCommand.h"
#include "tools/kavroctl/SettingsPush.h"
#include "tools/kavroctl/StatusReport.h"
#include "tools/kavroctl/TrayLogRequest.h"

namespace kv {

namespace {

// Looks at every argument, so "status --json -h" shows help. Handlers call it before option
// parsing, so --help is never reported as an unknown option.
bool WantsHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

// The whole file, at most `limit` + 1 bytes so that an over-long one is seen as such.
bool ReadAll(const std::string& file, size_t limit, std::string* text) {
  // The name "-" means standard input, which is never closed here.
  FILE* f = file == "-" ? stdin : std::fopen(file.c_str(), "rb");
  if (!f) return false;
  char buffer[4096];
  size_t n;
  while (text->size() <= limit && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text->append(buffer, n);
  // Only a read error makes the result false; an over-long file returns true and leaves its length
  // for the caller to judge.
  const bool ok = !std::ferror(f);
  if (f != stdin) std::fclose(f);
  return ok;
}

bool WriteAll(const std::string& file, const std::string& text) {
  // With "-" the text goes to standard output, and a short write is the only failure detected.
  if (file == "-") return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose runs even after a short write, so the file is always closed, and a failing close also
  // makes the result false.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

// "Name=Value" into the setting's stored value; false with *why.
bool ParseAssignment(const SettingRule& rule, const std::string& text, RegistryValue* value,
                     std::string* why) {
  // A text setting takes everything after '=' unchanged, an empty string included.
  if (CSettingRules::IsText(rule)) {
    value->m_uType = REG_TYPE_SZ;
    value->m_sText = text;
  } else {
    int64_t shown = 0;
    // The number must use up all of the text, so "12abc" or "" fail. It is read as int64, so a
    // negative shown value reaches Stored, which converts it to the stored dword and can refuse
    // it.
    auto r = std::from_chars(text.data(), text.data() + text.size(), shown);
    value->m_uType = REG_TYPE_DWORD;
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() ||
        !CSettingRules::Stored(rule, shown, &value->m_uDword)) {
      *why = "must be a whole number";
      return false;
    }
  }
  // Both branches end in the setting's own rule check, which fills *why when it fails.
  return CSettingRules::Check(rule, *value, why);
}

}  // namespace

int CKavroctl::Usage(const char* help, const std::string& problem) {
  // With an empty problem only the help text is printed.
  if (!problem.empty()) std::fprintf(m_err, "kavroctl: %s\n", problem.c_str());
  std::fputs(help, m_err);
  return CTL_USAGE;
}

int CKavroctl::Run(const std::vector<std::string>& args) {
  if (args.empty()) return Usage(ctlhelp::MAIN, "no command given");
  const std::string& command = args[0];
  // Handlers get the arguments without the command word.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // "help" is accepted only as the command itself; this help goes to standard output with exit 0.
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(ctlhelp::MAIN, m_out);
    return CTL_OK;
  }
  if (command == "status") return Status(rest);
  if (command == "settings") return Settings(rest);
  if (command == "policy") return Policy(rest);
  if (command == "calibration") return Calibration(rest);
  if (command == "log") return Log(rest);
  if (command == "selftest") return SelfTest(rest);
  return Usage(ctlhelp::MAIN, "unknown command \"" + command + "\"");
}

int CKavroctl::Status(const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    std::fputs(ctlhelp::STATUS, m_out);
    return CTL_OK;
  }
  bool json = false;
  // Any argument other than --json is refused; giving --json twice is allowed.
  for (const std::string& a : args) {
    if (a != "--json") return Usage(ctlhelp::STATUS, "unknown option \"" + a + "\"");
    json = true;
  }
  const StatusFacts facts = CStatusReport::Gather(m_system);
  const std::string text = json ? CStatusReport::Json(facts).Write() : CStatusReport::Text(facts);
  std::fputs(text.c_str(), m_out);
  // The report is printed before this check, so a caller gets it together with exit 2.
  const std::string missing = CStatusReport::Unreachable(facts);
  if (missing.empty()) return CTL_OK;
  std::fprintf(m_err, "kavroctl: %s\n", missing.c_str());
  return CTL_UNREACHABLE;
}

int CKavroctl::Settings(const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    std::fputs(ctlhelp::SETTINGS, m_out);
    return CTL_OK;
  }
  // Exactly a subcommand and a FILE are required; none or an extra argument is a usage error.
  if (args.size() != 2) return Usage(ctlhelp::SETTINGS, "settings needs export or import and a FILE");
  if (args[0] == "export") return Export(args[1]);
  if (args[0] == "import") return Import(args[1]);
  return Usage(ctlhelp::SETTINGS, "unknown settings command \"" + args[0] + "\"");
}

int CKavroctl::Export(const std::string& file) {
  std::vector<std::string> skipped;
  const std::string text = CSettingsDocument::Export(m_system.m_registry, &skipped).Write();
  // Settings left out of the export are listed, but the export itself still succeeds.
  for (const std::string& s : skipped) std::fprintf(m_err, "kavroctl: left out (invalid): %s\n", s.c_str());
  if (!WriteAll(file, text)) {
    std::fprintf(m_err, "kavroctl: cannot write %s\n", file.c_str());
    return CTL_REFUSED;
  }
  return CTL_OK;
}

int CKavroctl::Import(const std::string& file) {
  std::string text;
  // A file that cannot be opened or read gives exit 4 before anything is imported.
  if (!ReadAll(file, CSettingsDocument::MAX_BYTES, &text)) {
    std::fprintf(m_err, "kavroctl: nothing imported: cannot read %s\n", file.c_str());
    return CTL_INVALID;
  }
  CSettingsImport import(m_system.m_registry, m_system.m_paths);
  std::string message;
  const ImportResult result = import.Run(text, &message);
  switch (result) {
    case ImportResult::APPLIED: {
      std::string said;
      uint32_t state = 0;
      // The imported settings are pushed to the driver only when the service reports that it is
      // running. A failed status query counts as not running, and the import still succeeds.
      if (m_system.m_services.QueryStatus(CStatusReport::SERVICE_NAME, &state) == 0 &&
          state == SERVICE_STATE_RUNNING)
        CSettingsPush::ToDriver(m_system, &said);
      // Example: message "imported" and said "sent" print "imported; sent"; when said is empty
      // there is no separator.
      std::fprintf(m_out, "%s%s%s\n", message.c_str(), said.empty() ? "" : "; ", said.c_str());
      return CTL_OK;
    }
    case ImportResult::INVALID:
    case ImportResult::LOCKED:
      std::fprintf(m_err, "kavroctl: %s\n", message.c_str());
      return CTL_INVALID;
    case ImportResult::REFUSED:
      std::fprintf(m_err, "kavroctl: %s\n", message.c_str());
      return CTL_REFUSED;
  }
  // Reached only for a result outside the four cases above.
  return CTL_REFUSED;
}

int CKavroctl::Policy(const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    std::fputs(ctlhelp::POLICY, m_out);
    return CTL_OK;
  }
  if (args.empty()) return Usage(ctlhelp::POLICY, "policy needs show, lock or unlock");
  // Everything after the subcommand: the names for lock and unlock, the option for show.
  const std::vector<std::string> names(args.begin() + 1, args.end());
  if (args[0] == "show") {
    // show accepts at most one argument, and it must be --json.
    if (names.size() > 1 || (names.size() == 1 && names[0] != "--json"))
      return Usage(ctlhelp::POLICY, "policy show takes only --json");
    return PolicyShow(!names.empty());
  }
  if (args[0] == "lock") {
    if (names.empty()) return Usage(ctlhelp::POLICY, "policy lock needs at least one SETTING");
    return PolicyLock(names);
  }
  if (args[0] == "unlock") return PolicyUnlock(names);
  return Usage(ctlhelp::POLICY, "unknown policy command \"" + args[0] + "\"");
}

int CKavroctl::PolicyShow(bool json) {
  // Problems found while loading the policy are printed one per line to m_err, and loading goes
  // on.
  const CMachinePolicy policy = CMachinePolicy::Load(m_system.m_registry, [this](const std::string& line) {
    std::fprintf(m_err, "kavroctl: %s\n", line.c_str());
  });
  CJsonValue locked = CJsonValue::Object();
  for (const PolicyEntry& e : policy.Entries()) {
    const char* name = CSettingRules::Name(*e.m_pRule);
    if (CSettingRules::IsText(*e.m_pRule))
      locked.Set(name, CJsonValue::String(e.m_value.m_sText));
    else
      locked.Set(name, CJsonValue::Integer(CSettingRules::Shown(*e.m_pRule, e.m_value.m_uDword)));
  }
  if (json) {
    CJsonValue document = CJsonValue::Object();
    document.Set("locked", std::move(locked));
    std::fputs(document.Write().c_str(), m_out);
    return CTL_OK;
  }
  // The text form lists each locked setting as Name = value, with text values in quotes.
  if (locked.Members().empty()) std::fputs("no setting is locked\n", m_out);
  for (const auto& [name, value] : locked.Members()) {
    std::string shown = value.GetKind() == CJsonValue::Kind::STRING ? "\"" + value.AsString() + "\""
                                                                   : std::to_string(value.AsInteger());
    std::fprintf(m_out, "%s = %s\n", name.c_str(), shown.c_str());
  }
  return CTL_OK;
}

int CKavroctl::PolicyLock(const std::vector<std::string>& names) {
  // Every name is checked before anything is written: a typo locks nothing.
  std::vector<std::pair<const SettingRule*, RegistryValue>> locks;
  // The store is pointed at the current model's subkey, so a lock without a value reads that
  // model's own value in force.
  SettingsStore settings(m_system.m_registry, m_noParameters);
  settings.SetModelSubkey(CStatusReport::CurrentModelSubkey(m_system.m_paths));
  for (const std::string& item : names) {
    // Without '=' eq is npos, and substr takes the whole item as the name.
    const size_t eq = item.find('=');
    const std::string name = item.substr(0, eq);
    const SettingRule* rule = CSettingRules::Find(name);
    if (!rule) {
      std::fprintf(m_err, "kavroctl: \"%s\" is not a setting that can be locked\n", name.c_str());
      return CTL_INVALID;
    }
    RegistryValue value;
    std::string why;
    if (eq != std::string::npos) {
      if (!ParseAssignment(*rule, item.substr(eq + 1), &value, &why)) {
        std::fprintf(m_err, "kavroctl: %s: %s\n", name.c_str(), why.c_str());
        return CTL_INVALID;
      }
    } else if (CSettingRules::IsText(*rule)) {
      value.m_uType = REG_TYPE_SZ;
      value.m_sText = settings.GetText(rule->m_id);
    } else {
      value.m_uType = REG_TYPE_DWORD;
      value.m_uDword = settings.GetDword(rule->m_id);
    }
    // Every value is checked again, so a value in force that breaks its rule is refused instead of
    // locked.
    if (!CSettingRules::Check(*rule, value, &why)) {
      std::fprintf(m_err, "kavroctl: %s: the value in force breaks its rule (%s); give one\n", name.c_str(), why.c_str());
      return CTL_INVALID;
    }
    locks.emplace_back(rule, value);
  }
  // Writing stops at the first failing lock and returns 3; access denied adds the root hint.
  for (const auto& [rule, value] : locks) {
    const uint32_t error = CMachinePolicy::Lock(m_system.m_registry, *rule, value);
    if (error != 0) {
      std::fprintf(m_err, "kavroctl: cannot write the machine policy (system error %u)%s\n", error,
                   error == ERROR_CODE_ACCESS_DENIED ? ": run as root (administrator)" : "");
      return CTL_REFUSED;
    }
  }
  // The policy is reloaded from the registry and enforced, so the locked values take effect at
  // once.
  CMachinePolicy::Load(m_system.m_registry).Enforce(m_system.m_registry);
  std::fprintf(m_out, "locked %zu setting(s)\n", locks.size());
  return CTL_OK;
}

int CKavroctl::PolicyUnlock(const std::vector<std::string>& names) {
  uint32_t error = 0;
  // No names unlocks everything; with names, each one is unlocked in turn.
  if (names.empty()) error = CMachinePolicy::UnlockAll(m_system.m_registry);
  for (const std::string& name : names) {
    const SettingRule* rule = CSettingRules::Find(name);
    if (!rule) {
      std::fprintf(m_err, "kavroctl: \"%s\" is not a setting that can be locked\n", name.c_str());
      return CTL_INVALID;
    }
    // After the first error no more unlocks are attempted, but the remaining names are still
    // checked.
    if (error == 0) error = CMachinePolicy::Unlock(m_system.m_registry, *rule);
  }
  if (error != 0) {
    std::fprintf(m_err, "kavroctl: cannot write the machine policy (system error %u)%s\n", error,
                 error == ERROR_CODE_ACCESS_DENIED ? ": run as root (administrator)" : "");
    return CTL_REFUSED;
  }
  std::fputs(names.empty() ? "unlocked every setting\n" : "unlocked\n", m_out);
  return CTL_OK;
}

int CKavroctl::Calibration(const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    std::fputs(ctlhelp::CALIBRATION, m_out);
    return CTL_OK;
  }
  std::vector<std::string> words;
  bool json = false;
  // --json may appear anywhere and is taken out before the words are matched.
  for (const std::string& a : args) {
    if (a == "--json") json = true;
    else words.push_back(a);
  }
  // The list works under the program key plus the current model's subkey, the same root that Kept
  // builds its key on.
  const std::string modelKey = std::string(SettingsStore::PROGRAM_KEY) +
                               CStatusReport::CurrentModelSubkey(m_system.m_paths);
  CCalibrationList list(m_system.m_registry, modelKey);
  if (words.size() == 1 && words[0] == "list") {
    std::fputs((json ? list.Json().Write() : list.Text()).c_str(), m_out);
    return CTL_OK;
  }
  if (words.size() == 2 && words[0] == "show") {
    // Find takes the WIDTHxHEIGHT text; the entry's own width and height then select the kept
    // calibrations.
    const CalibrationEntry* entry = list.Find(words[1]);
    if (!entry) {
      std::fprintf(m_err, "kavroctl: no calibration stored for %s\n", words[1].c_str());
      return CTL_INVALID;
    }
    const std::vector<KeptCalibration> kept = CCalibrationRestore(m_system).Kept(entry->m_uWidth, entry->m_uHeight);
    if (json) {
      CJsonValue j = CCalibrationList::Json(*entry);
      j.Set("kept", CCalibrationRestore::Json(kept));
      std::fputs(j.Write().c_str(), m_out);
    } else {
      std::string text = CCalibrationList::Text(*entry);
      // The kept list and its heading appear only when something is kept.
      if (!kept.empty()) text += "kept (kavroctl calibration restore " + words[1] + " N):\n" + CCalibrationRestore::Text(kept);
      std::fputs(text.c_str(), m_out);
    }
    return CTL_OK;
  }
  // restore takes no --json; with it the usage text is printed instead.
  if ((words.size() == 2 || words.size() == 3) && words[0] == "restore" && !json) {
    std::string said;
    const int code = CCalibrationRestore(m_system).Run(words[1], words.size() == 3 ? words[2] : "", &said);
    // On success the message goes to m_out as it is; any other code sends it to m_err with the
    // prefix.
    std::fprintf(code == CTL_OK ? m_out : m_err, "%s%s\n", code == CTL_OK ? "" : "kavroctl: ", said.c_str());
    return code;
  }
  return Usage(ctlhelp::CALIBRATION, "calibration needs list, show WIDTHxHEIGHT or restore WIDTHxHEIGHT [N]");
}

int CKavroctl::Log(const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    std::fputs(ctlhelp::LOG, m_out);
    return CTL_OK;
  }
  if (!args.empty()) return Usage(ctlhelp::LOG, "log takes no arguments");
  std::string text;
  // Every result other than SAVED means the log could not be fetched and maps to exit 2, with text
  // as the reason.
  switch (CTrayLogRequest::Run(m_system, &text)) {
    case CTrayLogRequest::Result::SAVED:
      std::fputs(text.c_str(), m_out);
      return CTL_OK;
    case CTrayLogRequest::Result::NO_TRAY:
    case CTrayLogRequest::Result::LOG_OFF:
    case CTrayLogRequest::Result::NO_WINDOW:
    case CTrayLogRequest::Result::NOT_SAVED:
      std::fprintf(m_err, "kavroctl: %s\n", text.c_str());
      return CTL_UNREACHABLE;
  }
  return CTL_UNREACHABLE;
}

int CKavroctl::SelfTest(const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    std::fputs(ctlhelp::SELFTEST, m_out);
    return CTL_OK;
  }
  bool json = false;
  for (const std::string& a : args) {
    if (a != "--json") return Usage(ctlhelp::SELFTEST, "unknown option \"" + a + "\"");
    json = true;
  }
  std::string out, why;
  // The output is printed even on failure, followed by any reason, and the command's own code is
  // returned.
  const int code = CSelfTestCommand(m_system).Run(json, &out, &why);
  std::fputs(out.c_str(), m_out);
  if (!why.empty()) std::fprintf(m_err, "kavroctl: %s\n", why.c_str());
  return code;
}

}  // namespace kv
