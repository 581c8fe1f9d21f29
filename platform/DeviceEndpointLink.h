#pragma once
// The OS half of a device endpoint handle (platform/DeviceEndpointIo.h): one connection to
// the endpoint that carries whole messages. Everything above it (call ids, cancelling,
// time-outs, the reader thread, the open handshake) is OS-neutral and lives once in
// platform/DeviceEndpointIo.cpp; each backend (posix/, win32/) supplies only this.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/Paths.h"

namespace kv {

class DeviceEndpointLink {
 public:
  virtual ~DeviceEndpointLink() = default;
  // Sends one whole message, bounded by the link's send time-out. 0, or a system error code
  // (ERROR_CODE_DEVICE_NOT_CONNECTED once the peer has gone).
  virtual uint32_t Send(std::span<const uint8_t> message) = 0;
  // Receives the next message, waiting at most timeoutMs (< 0: no limit). 0 with *length
  // (0: the peer hung up; an empty message counts as that), ERROR_CODE_MORE_DATA when the
  // message was longer than buffer (buffer holds its start, the rest is discarded),
  // ERROR_CODE_TIMEOUT, or another system error code.
  virtual uint32_t Receive(std::span<uint8_t> buffer, int timeoutMs, size_t* length) = 0;
  // Ends a Receive in flight and every later one, and a Send stuck on a peer that does not
  // read. Thread-safe; called once, when the handle closes.
  virtual void Interrupt() = 0;
};

// Connects to the endpoint of the device windowsName ("\\.\kvtpd700"); sends are bounded by
// sendTimeoutMs (< 0: no limit). 0 or a system error code (ERROR_CODE_FILE_NOT_FOUND when
// nobody serves it, ERROR_CODE_SHARING_VIOLATION when the OS itself finds it taken).
uint32_t ConnectDeviceEndpoint(const CPaths& paths, const std::string& windowsName, int sendTimeoutMs,
                               std::unique_ptr<DeviceEndpointLink>* link);

}  // namespace kv
