#pragma once
// The region window other programs read the last region-detection point from
// (GetWindowTextA, "%lf,%lf"). The firmware worker sets the point and asks for a redraw
// from its own thread; the text is set on the window's thread when message 5127 arrives.
#include <mutex>

#include "platform/win32/MessageWindow.h"
#include "tabrix/firmware/RegionWindow.h"

namespace kv {

class CWin32RegionWindow final : public RegionWindow {
 public:
  CWin32RegionWindow();
  ~CWin32RegionWindow() override;
  CWin32RegionWindow(const CWin32RegionWindow&) = delete;
  CWin32RegionWindow& operator=(const CWin32RegionWindow&) = delete;

  uint64_t Handle() const override;
  void SetPosition(double x, double y) override;
  // Both only post: the worker that calls them must never wait for a thread that may be
  // waiting for it.
  void SendRedraw() override { PostRedraw(); }
  void PostRedraw() override;

 private:
  void ShowPosition();

  CMessageWindow m_window;
  int m_iHandler = 0;
  std::mutex m_mutex;
  double m_dX = 0.0, m_dY = 0.0;
};

}  // namespace kv
