#pragma once
// A banner on Windows: a borderless, topmost layered window at 70 % opacity over the
// whole primary screen (or, compact, just around its text), its text centred in a large
// heavy font, ended by its own timer only. Run() waits in a message loop of its own, so
// that the program keeps answering meanwhile.
#include <windows.h>

#include <string>

#include "platform/win32/MessageWindow.h"
#include "tabrix/ui/BannerLook.h"

namespace kv {

class CWin32Banner {
 public:
  static constexpr UINT_PTR CLOSE_TIMER = 1;

  // passThrough: the pointer goes through to the windows below and the banner never takes
  // the focus (the start guide, which tells while the tray menu answers).
  CWin32Banner(const BannerLook& look, bool compact, bool passThrough);
  ~CWin32Banner();
  CWin32Banner(const CWin32Banner&) = delete;
  CWin32Banner& operator=(const CWin32Banner&) = delete;

  // Shows the banner and returns when its time is up (or the program is told to quit).
  void Run();
  // Another text and time for a banner on screen; it keeps its colours.
  void Restyle(const BannerLook& look);
  const std::string& Text() const { return m_look.m_sText; }
  HWND Handle() const { return m_window.Handle(); }

 private:
  void Paint();
  void Place();

  CMessageWindow m_window;
  BannerLook m_look;
  bool m_bCompact;
  bool m_bPassThrough;
  bool m_bDone = false;
  HFONT m_hFont = nullptr;
};

}  // namespace kv
