#pragma once
// Client of a stand-in's control channel (see CControlChannelServer for what a line is):
// one command line out, its reply line back. kvsimctl and the tests talk to the stand-ins
// through it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sim/ControlChannelIo.h"

namespace kv {

class CControlChannelClient {
 public:
  // How long a reply (and a busy channel) is waited for.
  explicit CControlChannelClient(int timeoutMs = 5000) : m_iTimeoutMs(timeoutMs) {}
  CControlChannelClient(const CControlChannelClient&) = delete;
  CControlChannelClient& operator=(const CControlChannelClient&) = delete;

  // Connects to the channel at path, dropping any earlier connection; false with *error
  // (see CControlChannelIo::Connect) when there is none.
  bool Connect(const std::string& path, uint32_t* error = nullptr);

  // No reply of a stand-in comes near this; a peer that sends more without a line end is
  // not one.
  static constexpr size_t MAX_REPLY = 1 << 20;

  // The reply without its line end, or "<send failed>" / "<no reply>" / "<closed>" /
  // "<reply too long>".
  std::string operator()(const std::string& line);
  // Raw bytes, for tests of the channel itself; false unless all were sent (without wait:
  // at once, into the room the channel has).
  bool Send(const std::string& bytes, bool wait = true);
  // The next reply line, "<no reply>" after the time-out, "<closed>" once the stand-in
  // hung up, "<reply too long>" (and the connection closed) beyond MAX_REPLY.
  std::string ReadLine();
  void ShutdownWrite();
  void Close();

  // The stand-in answered that the command failed ("error ...").
  static bool IsErrorReply(std::string_view reply);
  // No answer came: one of the markers above.
  static bool IsNoReply(std::string_view reply);

 private:
  std::unique_ptr<CControlChannelIo> m_pIo;
  std::string m_sBuffer;
  int m_iTimeoutMs;
};

}  // namespace kv
