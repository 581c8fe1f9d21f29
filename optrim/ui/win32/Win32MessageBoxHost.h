#pragma once
// The tool's questions and verdicts as system message boxes, through the MessageBoxes
// backend. A box asked for by a window is owned by it, so it stays above that window, even
// the always-on-top calibration screen.
#include <windows.h>

#include <functional>
#include <string>

#include "optrim/ui/MessageBoxHost.h"
#include "platform/MessageBoxes.h"

namespace kv {

class CWin32MessageBoxHost final : public MessageBoxHost {
 public:
  using Trace = std::function<void(const std::string&)>;
  // setOwner: points the backend's boxes at a window (null: none) before each box.
  CWin32MessageBoxHost(MessageBoxes& boxes, std::function<void(HWND)> setOwner, Trace trace = {})
      : m_boxes(boxes), m_setOwner(std::move(setOwner)), m_trace(std::move(trace)) {}

  MsgAnswer Show(const std::string& caption, const std::string& text, MsgIcon icon,
                 MsgButtons buttons) override;
  MsgAnswer ShowOwned(uintptr_t owner, const std::string& caption, const std::string& text,
                      MsgIcon icon, MsgButtons buttons) override;

  static uint32_t FlagsOf(MsgIcon icon, MsgButtons buttons);

 private:
  MessageBoxes& m_boxes;
  std::function<void(HWND)> m_setOwner;
  Trace m_trace;
};

}  // namespace kv
