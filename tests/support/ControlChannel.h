#pragma once
// Client of a stand-in's control channel: one command line out, its reply line back. The
// tests use the client that kvsimctl uses.
#include <sys/socket.h>

#include <string>

#include "sim/ControlChannelClient.h"

namespace kv::test {

class CControlChannel : public CControlChannelClient {
 public:
  using CControlChannelClient::Send;
  // flags: MSG_DONTWAIT sends only what the socket takes at once.
  bool Send(const std::string& bytes, int flags) {
    return CControlChannelClient::Send(bytes, (flags & MSG_DONTWAIT) == 0);
  }
};

}  // namespace kv::test
