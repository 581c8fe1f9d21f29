/*
 * Turns the command-line words into StartArguments and joins the program folder with the settings
 * file name.
 */
#include "optrim/device/StartArguments.h"

#include <algorithm>
#include <string_view>

namespace kv {

StartArguments ParseStartArguments(const std::vector<std::string>& args) {
  StartArguments result;
  for (size_t k = 1; k < args.size(); ++k) {
    const std::string& a = args[k];
    // Every argument is tested against every rule, so "-restore=x.ini" both starts a restore and
    // names the settings file. A later "-b" replaces "-restore" but leaves restorePath set.
    if (a == "-b" || a == "-p") result.startSwitch = a;
    if (a == "-r1") result.rotation = 1;
    if (a == "-r2") result.rotation = 2;
    if (a == "-r3") result.rotation = 3;
    if (a == "-lang=ja" || a == "-lang=en") result.language = a.substr(6);
    if (a.find(".ini") != std::string::npos) result.settingsFileName = a;
    static constexpr std::string_view RESTORE = "-restore=";
    // A bare "-restore=" is ignored, so a restore always comes with a non-empty path.
    if (a.size() > RESTORE.size() && a.compare(0, RESTORE.size(), RESTORE) == 0) {
      result.startSwitch = "-restore";
      result.restorePath = a.substr(RESTORE.size());
    }
  }
  return result;
}

std::string SettingsFilePath(const std::string& programDirectory, const std::string& fileName) {
  std::string name = fileName;
  std::replace(name.begin(), name.end(), '\\', '/');
  // Leading separators of the name are skipped. A name made only of separators appends nothing.
  const size_t skip = std::min(name.find_first_not_of('/'), name.size());
  size_t dirLength = programDirectory.size();
  while (dirLength > 1 && programDirectory[dirLength - 1] == '/') --dirLength;
  std::string path;
  if (dirLength == 0) {
    path = ".";
  } else {
    path.assign(programDirectory, 0, dirLength);
  }
  if (path != "/") path.push_back('/');
  path.append(name, skip, std::string::npos);
  return path;
}

}  // namespace kv
