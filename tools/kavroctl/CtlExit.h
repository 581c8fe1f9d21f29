#pragma once
// The exit codes of kavroctl, for scripts: documented in its manual page and the README.
namespace kv {

enum CtlExit : int {
  CTL_OK = 0,
  CTL_USAGE = 1,        // the command line was wrong
  CTL_UNREACHABLE = 2,  // the service, the tray program or the panel could not be reached
  CTL_REFUSED = 3,      // not allowed (rights), or busy
  CTL_INVALID = 4       // the input (a settings file, a value) was not valid
};

}  // namespace kv
