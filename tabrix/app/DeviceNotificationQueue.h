#pragma once
// What the system told the program while a device operation ran: kept, one of a kind, the
// last one winning, and handed out oldest kind first once the operation has ended. A burst
// of arrivals and removals thus costs one run, and the program ends in the state the bus
// and the session were last reported in.
#include <array>
#include <cstddef>
#include <cstdint>

namespace kv {

struct ModelEntry;

struct DeviceNotification {
  enum class Kind : uint8_t {
    DEVICE,   // arrival or removal of a panel (m_bOn: arrival; m_pModel: the matched row)
    POWER,    // m_bOn: resume, else suspend
    CONSOLE,  // m_bOn: console connect, else disconnect
    LOGON,    // m_bOn: logon, else logoff
    SERVICE,  // the service came back (m_bOn: the driver is to be probed first)
  };
  static constexpr size_t KIND_COUNT = 5;

  Kind m_kind = Kind::DEVICE;
  bool m_bOn = false;
  const ModelEntry* m_pModel = nullptr;
};

class CDeviceNotificationQueue {
 public:
  // Replaces a kept notification of the same kind (it then counts as merged).
  void Put(const DeviceNotification& n);
  // The kept notification that came first; false when none is kept.
  bool Take(DeviceNotification* n);
  bool Empty() const;
  // Notifications that a later one of their kind replaced.
  uint32_t Merged() const { return m_uMerged; }

 private:
  struct Slot {
    bool m_bFull = false;
    uint64_t m_uOrder = 0;
    DeviceNotification m_n;
  };
  std::array<Slot, DeviceNotification::KIND_COUNT> m_slots{};
  uint64_t m_uNext = 0;
  uint32_t m_uMerged = 0;
};

}  // namespace kv
