/*
 * Usage texts as string constants. They go to standard output when --help or -h is given (for MAIN
 * also "help"), and to standard error when CKavroctl::Usage reports a problem, which then exits 1.
 */
#pragma once
// The --help texts of kavroctl and each of its commands.
namespace kv::ctlhelp {

// The exit codes listed here match CtlExit: 0 ok, 1 usage, 2 unreachable, 3 refused, 4 invalid
// input.
inline constexpr const char* MAIN =
    "usage: kavroctl COMMAND [ARGS...]\n"
    "Commands:\n"
    "  status [--json]                  service, driver, panel, firmware and checksum, modes, calibration\n"
    "  settings export FILE             both hives' settings as JSON (FILE - for stdout)\n"
    "  settings import FILE             apply a settings file, all or nothing (- for stdin)\n"
    "  calibration list [--json]        the stored calibrations of the current model\n"
    "  calibration show WxH [--json]    one stored calibration\n"
    "  calibration restore WxH [N]      bring back a kept calibration of that resolution\n"
    "  log                              the running tray program's memory log, saved as its menu does\n"
    "  selftest [--json]                the panel's self test of its LED and sensor boards\n"
    "  policy show [--json]             the settings the machine policy locks\n"
    "  policy lock SETTING[=VALUE]...   lock settings (root/administrator)\n"
    "  policy unlock [SETTING...]       unlock settings, all without names\n"
    "Every command takes --help.\n"
    "Exit codes: 0 ok, 1 usage, 2 not reachable, 3 refused, 4 invalid input.\n";

// Status prints the whole report first and only then returns 2, so the output is there even with
// that exit code.
inline constexpr const char* STATUS =
    "usage: kavroctl status [--json]\n"
    "Shows the service, the driver behind it, the panel and model the tray program found,\n"
    "the firmware version and the panel's firmware checksum (asked of the panel over the\n"
    "port the tray program lends for the moment), input and touch mode, rotation, preset\n"
    "and the calibration in force. Exit 2, with the report still printed, when the\n"
    "service, the tray program or the panel cannot be reached.\n";

// Import maps the INVALID and LOCKED results, and a file it cannot read, to 4. A REFUSED result,
// and an export file that cannot be written, give 3.
inline constexpr const char* SETTINGS =
    "usage: kavroctl settings export FILE\n"
    "       kavroctl settings import FILE\n"
    "export writes the settings of the machine and the user hive as JSON (schema 1).\n"
    "import checks every value as the property pages do and applies the whole file or\n"
    "nothing: exit 4 for a file that is malformed, from a newer schema, out of range or\n"
    "changes a locked setting; exit 3 when a hive cannot be written.\n";

// restore also returns 4 for a malformed WIDTHxHEIGHT or N, and 3 for a model that keeps its
// calibration in the panel. show fails with 4 when no calibration is stored for the resolution.
inline constexpr const char* CALIBRATION =
    "usage: kavroctl calibration list [--json]\n"
    "       kavroctl calibration show WIDTHxHEIGHT [--json]\n"
    "       kavroctl calibration restore WIDTHxHEIGHT [N]\n"
    "Lists or shows the pen calibrations stored per screen resolution for the current model;\n"
    "show also numbers the earlier ones kept for that resolution. restore brings back kept\n"
    "calibration N (1, the newest, without N): stored for that resolution, and when it is\n"
    "the screen's resolution now, sent to the driver through the service as the tray\n"
    "program applies one. Exit 4 for a resolution or N with nothing kept, 3 when the\n"
    "machine policy fixes the screen-size preset it would change, 2 when the driver does\n"
    "not take it (nothing is changed then).\n";

// Every tray log result other than SAVED ends in exit 2, with its text printed on standard error.
inline constexpr const char* LOG =
    "usage: kavroctl log\n"
    "Asks the running tray program to save its memory log, as its menu item does (appended\n"
    "to the file LogFileName names, then cleared), and prints what that save added.\n"
    "Exit 2 when no tray program runs, its log is off or its window cannot be reached.\n";

// The exit code comes unchanged from CSelfTestCommand::Run, and its output is printed even when
// the test fails.
inline constexpr const char* SELFTEST =
    "usage: kavroctl selftest [--json]\n"
    "Runs the panel's self test as the service mode does: the firmware version and\n"
    "checksum, each LED and sensor board's status and the failed points. The running tray\n"
    "program lends the panel for the test and gets it back; driver input is off meanwhile.\n"
    "Exit 2 when no panel answers or it gives no failure data, 3 when the panel is busy.\n";

// Without a value, lock reads the value in force from the current model's settings. A write
// refused with access denied adds the root hint to the error.
inline constexpr const char* POLICY =
    "usage: kavroctl policy show [--json]\n"
    "       kavroctl policy lock SETTING[=VALUE]...\n"
    "       kavroctl policy unlock [SETTING...]\n"
    "A locked setting keeps its value for every user: the property pages show it greyed,\n"
    "the tray program puts it back when a user's settings differ, and settings import\n"
    "refuses to change it. lock without a value fixes the value in force now. Locking and\n"
    "unlocking write the machine hive: run them as root (administrator).\n";

}  // namespace kv::ctlhelp
