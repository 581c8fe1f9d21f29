/*
 * Turns the message window's power and session broadcasts into calls of the three handlers. The
 * constructor first adds both message handlers and then, only with a window handle, loads
 * wtsapi32.dll and registers for session changes. The destructor undoes this in reverse:
 * unregister, free the library, remove the handlers.
 */
#include "platform/win32/Win32SessionWatch.h"

namespace kv {

namespace {

constexpr UINT MESSAGE_SESSION_CHANGE = 0x02B1;  // WM_WTSSESSION_CHANGE
constexpr DWORD NOTIFY_FOR_THIS_SESSION = 0;
// The wParam codes of WM_WTSSESSION_CHANGE that are handled; others fall to OnSession's default.
enum : WPARAM {
  CONSOLE_CONNECT = 1,
  CONSOLE_DISCONNECT = 2,
  SESSION_LOGON = 5,
  SESSION_LOGOFF = 6,
};

using RegisterFn = BOOL(WINAPI*)(HWND, DWORD);
using UnregisterFn = BOOL(WINAPI*)(HWND);

// Null when the module lacks the export, so callers test before calling.
template <typename Fn>
Fn Entry(HMODULE module, const char* name) {
  // The documented way to a function found at run time.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

CWin32SessionWatch::CWin32SessionWatch(CMessageWindow& window, Handlers handlers)
    : m_window(window), m_handlers(std::move(handlers)) {
  m_iPowerHandler = window.AddHandler(WM_POWERBROADCAST, [this](UINT, WPARAM w, LPARAM, LRESULT* result) {
    *result = TRUE;
    return OnPower(w);
  });
  m_iSessionHandler = window.AddHandler(MESSAGE_SESSION_CHANGE, [this](UINT, WPARAM w, LPARAM, LRESULT* result) {
    *result = 0;
    return OnSession(w);
  });
  // Without a window handle there is nothing to register, and only the handlers are in place.
  if (!window.Handle()) return;
  m_hWtsApi = LoadLibraryA("wtsapi32.dll");
  if (!m_hWtsApi) return;
  // m_bRegistered is set only when the call succeeds, and the destructor unregisters only then.
  if (auto reg = Entry<RegisterFn>(m_hWtsApi, "WTSRegisterSessionNotification"))
    m_bRegistered = reg(window.Handle(), NOTIFY_FOR_THIS_SESSION) != FALSE;
}

CWin32SessionWatch::~CWin32SessionWatch() {
  if (m_bRegistered) {
    if (auto unreg = Entry<UnregisterFn>(m_hWtsApi, "WTSUnRegisterSessionNotification")) unreg(m_window.Handle());
  }
  // Freed only after unregistering, since the unregister function lives in this library.
  if (m_hWtsApi) FreeLibrary(m_hWtsApi);
  m_window.RemoveHandler(m_iPowerHandler);
  m_window.RemoveHandler(m_iSessionHandler);
}

bool CWin32SessionWatch::OnPower(WPARAM event) {
  switch (event) {
    case PBT_APMSUSPEND:
      m_bSuspended = true;
      if (m_handlers.m_sleep) m_handlers.m_sleep(true);
      return true;
    case PBT_APMRESUMESUSPEND:
    case PBT_APMRESUMEAUTOMATIC:
    case PBT_APMRESUMECRITICAL:
      // Example: after a suspend, PBT_APMRESUMEAUTOMATIC then PBT_APMRESUMESUSPEND arrive; the
      // first calls m_sleep(false), the second returns here. A resume with no suspend before it
      // calls nothing.
      if (!m_bSuspended) return true;
      m_bSuspended = false;
      if (m_handlers.m_sleep) m_handlers.m_sleep(false);
      return true;
    default:
      return false;
  }
}

bool CWin32SessionWatch::OnSession(WPARAM event) {
  switch (event) {
    case CONSOLE_CONNECT:
    case CONSOLE_DISCONNECT:
      // Connect gives true, disconnect false.
      if (m_handlers.m_active) m_handlers.m_active(event == CONSOLE_CONNECT);
      return true;
    case SESSION_LOGON:
    case SESSION_LOGOFF:
      // Logon gives true, logoff false.
      if (m_handlers.m_session) m_handlers.m_session(event == SESSION_LOGON);
      return true;
    default:
      return false;  // remote sessions, locks: not ours
  }
}

}  // namespace kv
