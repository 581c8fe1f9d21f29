// window-peer.exe: "another program" for the desktop tests, using the system's calls
// directly, never our backends.
//   window-peer hold-hotkey VK         holds Ctrl+Shift+VK, then shows a window titled
//                                      "kv-peer-holds-VK" and lives until killed
//   window-peer own-window LEN         a top-level window of class "KvWindowPeerText" whose
//                                      text is LEN pattern bytes; lives until killed
//   window-peer settext CLASS TITLE LEN  sets the text of that window to LEN pattern bytes
// The pattern holds bytes that are no valid text in any code page a reader might assume.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

std::string Pattern(size_t length) {
  static const unsigned char bytes[] = {'k', 0xFF, 0x80, 0xC3, 0x28, 'v', 0x01, 0xFE};
  std::string text(length, '\0');
  for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>(bytes[i % sizeof bytes]);
  return text;
}

HWND MakeWindow(const char* className, const char* title) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = className;
  RegisterClassA(&wc);
  return CreateWindowA(className, title, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
}

int LiveUntilKilled() {
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string verb = argc > 1 ? argv[1] : "";
  if (verb == "hold-hotkey" && argc == 3) {
    const UINT key = static_cast<UINT>(std::strtoul(argv[2], nullptr, 0));
    HWND window = MakeWindow("KvWindowPeer", "kv-peer");
    if (!window || !RegisterHotKey(window, 1, MOD_CONTROL | MOD_SHIFT, key)) return 1;
    SetWindowTextA(window, ("kv-peer-holds-" + std::to_string(key)).c_str());
    return LiveUntilKilled();
  }
  if (verb == "own-window" && argc == 3) {
    const std::string text = Pattern(std::strtoul(argv[2], nullptr, 0));
    HWND window = MakeWindow("KvWindowPeerText", "kv-peer-text");
    if (!window || !SetWindowTextA(window, text.c_str())) return 1;
    return LiveUntilKilled();
  }
  if (verb == "settext" && argc == 5) {
    HWND window = FindWindowA(argv[2], argv[3]);
    if (!window) return 2;
    return SetWindowTextA(window, Pattern(std::strtoul(argv[4], nullptr, 0)).c_str()) ? 0 : 1;
  }
  return 3;
}
