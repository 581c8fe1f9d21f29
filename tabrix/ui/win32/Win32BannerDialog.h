#pragma once
// A full-screen banner: the text bold and centred on its colour, 70 % opaque, above every
// other window, gone when its time is up. Shows the start guide, the guide message and the
// self test's "do not touch" notice; clicking it does nothing and it takes no focus.
#include <windows.h>

#include <string>

#include "tabrix/ui/BannerLook.h"

namespace kv {

class CWin32BannerDialog {
 public:
  // compact: a box just big enough for its text, centred, instead of the whole screen.
  explicit CWin32BannerDialog(const BannerLook& look, bool compact = false);
  ~CWin32BannerDialog();
  CWin32BannerDialog(const CWin32BannerDialog&) = delete;
  CWin32BannerDialog& operator=(const CWin32BannerDialog&) = delete;

  // Modeless; the window closes itself when its time is up.
  void Show();
  // Shows it and returns when its time is up (or Close ran).
  void RunModal();
  void Close();
  // Changes text and time while shown (the start guide's second entry); colours stay.
  void Restyle(const BannerLook& look);
  const std::string& Text() const { return m_look.m_sText; }
  HWND Window() const { return m_hWnd; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static ATOM Register();
  void Paint();
  HFONT MakeFont() const;
  RECT Place() const;

  BannerLook m_look;
  bool m_bCompact;
  HWND m_hWnd = nullptr;
  HFONT m_hFont = nullptr;
};

}  // namespace kv
