#pragma once
// DeviceWatch of the simulated HID bus on Windows: a thread that looks at the announcements
// whenever the HID folder changes (and every POLL_MS, since a stand-in that is killed leaves
// its file behind and only its process ends). A device arrives when its announcement with a
// live owner appears and leaves when that ends. There is no descriptor to poll: the owner
// learns of waiting events through the notify function or ReadyEvent().
#include <windows.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/DeviceWatch.h"

namespace kv {

class CSimHidFolderWatch final : public DeviceWatch {
 public:
  static constexpr DWORD POLL_MS = 500;

  explicit CSimHidFolderWatch(const std::string& hidDir);
  ~CSimHidFolderWatch() override;
  CSimHidFolderWatch(const CSimHidFolderWatch&) = delete;
  CSimHidFolderWatch& operator=(const CSimHidFolderWatch&) = delete;

  int Descriptor() const override { return -1; }
  std::vector<DeviceEvent> ReadEvents() override;
  // Manual reset, set while events wait; ReadEvents resets it.
  HANDLE ReadyEvent() const { return m_hReady; }
  // Runs on the watch's thread after new events were queued (a Win32 view posts itself a
  // message from it). Empty: none.
  void SetNotify(std::function<void()> notify);

 private:
  void Run();
  void Rescan();

  std::string m_sDir;
  HANDLE m_hStop;
  HANDLE m_hReady;
  std::map<std::string, std::string> m_present;  // name -> interface name (watch thread)
  std::mutex m_mutex;
  std::vector<DeviceEvent> m_events;
  std::function<void()> m_notify;
  std::thread m_thread;
};

}  // namespace kv
