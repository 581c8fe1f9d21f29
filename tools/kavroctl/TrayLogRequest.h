#pragma once
// `kavroctl log`: asks the running tray program to save its memory log, by posting the
// tray menu's own command to its main window, so the log is written exactly as the menu
// item writes it (appended to "LogFileName", then cleared in memory), and hands back what
// that save added to the file. One source per OS opens the window system (posix/: X11).
#include <cstdint>
#include <string>

#include "platform/WindowSystem.h"
#include "tools/kavroctl/CtlSystem.h"

namespace kv {

class CTrayLogRequest {
 public:
  static constexpr uint32_t WAIT_MS = 5000;
  enum class Result { SAVED, NO_TRAY, LOG_OFF, NO_WINDOW, NOT_SAVED };

  // *text: the saved part of the log, or the sentence that says what failed.
  static Result Run(CtlSystem& system, std::string* text);

  // Posts the save command to the main window of process pid, found by the class and name
  // it registers; false when it has none or the post failed.
  static bool PostSave(WindowSystem& windows, uint32_t pid);

 private:
  // PostSave through this OS's window system; false without one.
  static bool PostSave(uint32_t pid);
};

}  // namespace kv
