#pragma once
// The OS half of CDeviceEndpointServer (sim/DeviceEndpointServer.h): the endpoint a client
// opens and the connections it carries, whole messages each. The protocol (the open answer,
// frame checks, replies, one handle at a time) is OS-neutral and lives once in
// sim/DeviceEndpointServer.cpp; each backend (sim/posix/, sim/win32/) supplies only this.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/Paths.h"

namespace kv {

// One client's connection. Send and Hangup are called under the server's lock of that
// connection, Receive only from the server's thread.
class EndpointPeer {
 public:
  virtual ~EndpointPeer() = default;
  // Sends one whole message, bounded by the server's send time-out. 0 or a system error
  // code; ERROR_CODE_INVALID_HANDLE once hung up.
  virtual uint32_t Send(std::span<const uint8_t> message) = 0;
  // Waits for the next message: 0 with *length (0: an empty message), ERROR_CODE_MORE_DATA
  // when it was longer than buffer (buffer holds its start, the rest is discarded), or any
  // other code when the connection has ended (hang-up, Hangup, the listener's Wake).
  virtual uint32_t Receive(std::span<uint8_t> buffer, size_t* length) = 0;
  // Hangs up now, as unplugging the device would: the client sees it at once.
  virtual void Hangup() = 0;
};

class EndpointListener {
 public:
  virtual ~EndpointListener() = default;
  // Waits for the next client; null when woken or when the client went before it was taken.
  virtual std::unique_ptr<EndpointPeer> Accept() = 0;
  // Ends the Accept or Receive in flight and every later one. Thread-safe.
  virtual void Wake() = 0;
};

// Where the endpoint of the device windowsName ("\\.\kvtpd700") is served.
std::string DeviceEndpointServerPath(const CPaths& paths, const std::string& windowsName);
// Creates the endpoint at path. 0, ERROR_CODE_SHARING_VIOLATION when a live server holds it,
// or another system error code.
uint32_t ListenDeviceEndpoint(const std::string& path, std::unique_ptr<EndpointListener>* listener);

}  // namespace kv
