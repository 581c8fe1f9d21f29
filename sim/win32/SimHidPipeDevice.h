#pragma once
// Device side of the simulated HID bus on Windows, for the hardware stand-ins: announces
// one device (descriptor file NAME.dev under CPaths::HidDir(), endpoint pipe
// SimHidPipePath(NAME)), takes any number of host handles, one pipe instance each, hands
// their reports to a SimHidHandler and sends input reports to all of them. The same
// contract as the posix device (sim/SimHidDevice.h); the public calls are thread-safe.
//
// Threads: a listener that keeps one pipe instance waiting for the next host, one reader
// per host handle (the handler runs on these, one call at a time), and a sender that
// delivers input reports when they are due.
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/Paths.h"
#include "platform/posix/SimHidDescriptor.h"
#include "sim/SimHidHandler.h"

namespace kv {

class CSimHidDevice {
 public:
  // descriptor: identity, capabilities, strings, openable; its name must be valid. An
  // empty path gets SimHidInstancePath(vid, pid, collection, name); the owner is this
  // process.
  CSimHidDevice(const CPaths& paths, SimHidDescriptor descriptor, unsigned collection,
                SimHidHandler* handler);
  ~CSimHidDevice();
  CSimHidDevice(const CSimHidDevice&) = delete;
  CSimHidDevice& operator=(const CSimHidDevice&) = delete;

  // How long a report waits for a host that does not read before that host loses it.
  static constexpr int SEND_TIMEOUT_MS = 2000;

  // Replaces the file of an earlier, dead owner of the same name; refuses a name whose
  // owner still runs.
  bool Plug();
  // Removes the announcement and drops every open handle (their calls then fail with 1167).
  void Unplug();
  bool Plugged() const;

  // One input report (report id first) to every open handle, padded with zeros or cut to
  // the declared input length, after delayMs. Reports due while unplugged are dropped;
  // reports of one delay keep their order.
  void SendInputReport(std::span<const uint8_t> report, uint32_t delayMs = 0);
  // While set, feature requests get no answer at all (a hung device).
  void SetFeatureSilence(bool silent);
  size_t ConnectionCount() const;

  const std::string& Path() const { return m_descriptor.m_sPath; }
  const std::string& EndpointPath() const { return m_sEndpoint; }  // the pipe
  const std::string& DescriptorPath() const { return m_sDescriptorFile; }
  const SimHidDescriptor& Descriptor() const { return m_descriptor; }
  // The pipe path of the stand-in's control channel (SimHidControlPipePath).
  std::string ControlChannelPath() const;
  const CPaths& Paths() const { return m_paths; }

 private:
  struct Host;  // one open handle: its pipe instance and reader
  struct Pending {
    std::chrono::steady_clock::time_point m_due;
    std::vector<uint8_t> m_frame;
  };
  void Listen(HANDLE firstInstance);
  void Read(Host* host);
  void SendLoop();
  void HandleFrame(Host* host, std::span<const uint8_t> frame);
  void ReapClosedHosts();

  CPaths m_paths;
  SimHidDescriptor m_descriptor;
  SimHidHandler* m_pHandler;
  std::string m_sEndpoint;
  std::string m_sDescriptorFile;

  std::mutex m_plugMutex;  // one Plug or Unplug at a time
  HANDLE m_hUnplug;        // manual reset: ends the listener and every reader
  std::thread m_listener;

  mutable std::mutex m_mutex;
  std::condition_variable m_cv;
  std::vector<std::shared_ptr<Host>> m_hosts;  // the sender holds them while it writes
  std::vector<Pending> m_pending;  // ordered by due time
  bool m_bStop = false;
  bool m_bPlugged = false;
  bool m_bSilent = false;
  std::mutex m_handlerMutex;  // the handler sees one call at a time
  std::thread m_sender;
};

}  // namespace kv
