/*
 * Maps the program's argument text to a start switch, and maps the screen switches to tray menu
 * commands. Parse relies on each switch's index in its table being equal to its enum value.
 */
#include "tabrix/app/CommandLineSwitch.h"

#include <iterator>

#include "tabrix/app/TrayMenu.h"

namespace kv {

StartSwitch CCommandLineSwitch::Parse(const std::string& argumentText) {
  static const char* const kSwitches[] = {"-i",   "/Install",    "/Commit",    "/Rollback",
                                          "/Uninstall", "/Quit", "/Properties", "/Calibrate",
                                          "/TestDisplay"};
  // A switch added to the enum without its text in the table, or the other way round, stops the
  // build.
  static_assert(std::size(kSwitches) == static_cast<size_t>(StartSwitch::TEST_DISPLAY) + 1);
  // An exact, case-sensitive match: "/Calibrate" is at index 7 and gives CALIBRATE, while
  // "/calibrate" gives NONE.
  for (size_t i = 0; i < std::size(kSwitches); ++i)
    if (argumentText == kSwitches[i]) return static_cast<StartSwitch>(i);
  return StartSwitch::NONE;
}

// The ids it returns are the ones OnScreenRequest accepts.
uint32_t CCommandLineSwitch::ScreenCommand(StartSwitch s) {
  switch (s) {
    case StartSwitch::PROPERTIES: return CTrayMenu::ID_PROPERTIES;
    case StartSwitch::CALIBRATE: return CTrayMenu::ID_CALIBRATION;
    case StartSwitch::TEST_DISPLAY: return CTrayMenu::ID_TEST_DISPLAY;
    case StartSwitch::NONE:
    case StartSwitch::DEFAULTS_WITH_USER:
    case StartSwitch::INSTALL:
    case StartSwitch::COMMIT:
    case StartSwitch::ROLLBACK:
    case StartSwitch::UNINSTALL:
    case StartSwitch::QUIT: return 0;
  }
  // Reached only by a value outside the named cases.
  return 0;
}

// Arguments "/Test" and "Display" become "/Test Display", which matches no switch; without
// arguments the text is empty and Parse gives NONE.
std::string CCommandLineSwitch::ArgumentText(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

}  // namespace kv
