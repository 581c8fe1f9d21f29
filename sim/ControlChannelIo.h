#pragma once
// The OS half of a control channel client: one connection to a stand-in's control channel
// that carries bytes both ways (a Unix stream socket; on Windows the stand-in's pipe). The
// line protocol on top of it is CControlChannelClient's, the same on every system.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class CControlChannelIo {
 public:
  virtual ~CControlChannelIo() = default;

  // Connects to the channel at path (a socket path; on Windows a pipe path "\\.\pipe\...").
  // The connection, or null with *error: 2 when nothing serves there, 231 when it is busy
  // beyond timeoutMs, 87 for a path no channel can have, or another system error code.
  static std::unique_ptr<CControlChannelIo> Connect(const std::string& path, int timeoutMs,
                                                    uint32_t* error);

  // False unless every byte went out; without wait, nothing waits for room in the channel.
  virtual bool Send(const std::string& bytes, bool wait) = 0;
  enum class Received { DATA, TIMEOUT, CLOSED };
  // Waits up to timeoutMs for bytes; DATA with *count > 0 of them in buffer.
  virtual Received Receive(char* buffer, size_t capacity, int timeoutMs, size_t* count) = 0;
  // Says that nothing more will be sent; replies may still come.
  virtual void ShutdownWrite() = 0;
};

}  // namespace kv
