#include "tabrix/app/DeviceNotificationQueue.h"

namespace kv {

void CDeviceNotificationQueue::Put(const DeviceNotification& n) {
  Slot& slot = m_slots[static_cast<size_t>(n.m_kind)];
  if (slot.m_bFull) {
    ++m_uMerged;
  } else {
    // A kind keeps its place in line from its first notification: a replug merged into
    // one arrival still runs before a resume that came after the unplug.
    slot.m_uOrder = m_uNext++;
  }
  slot.m_bFull = true;
  slot.m_n = n;
}

bool CDeviceNotificationQueue::Take(DeviceNotification* n) {
  Slot* first = nullptr;
  for (Slot& slot : m_slots)
    if (slot.m_bFull && (!first || slot.m_uOrder < first->m_uOrder)) first = &slot;
  if (!first) return false;
  *n = first->m_n;
  first->m_bFull = false;
  return true;
}

bool CDeviceNotificationQueue::Empty() const {
  for (const Slot& slot : m_slots)
    if (slot.m_bFull) return false;
  return true;
}

}  // namespace kv
