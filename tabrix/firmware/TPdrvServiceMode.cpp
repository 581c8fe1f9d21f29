/*
 * Builds and tears down the firmware link. The constructor wires the clock, trace, touch handling,
 * decoder, port and worker to each other, and teardown stops the worker before it closes the port.
 */
#include "tabrix/firmware/TPdrvServiceMode.h"

namespace kv {

// Members are built in declaration order, so m_systemClock exists before m_clock binds to it, and
// each later member receives only members already built.
CTPdrvServiceMode::CTPdrvServiceMode(HidBus& bus, const CModelTable& models,
                                     CMemoryLog* memoryLog, CTrafficLog* trafficLog,
                                     DriverSharedData* shared, FirmwareLinkTimeouts timeouts,
                                     TouchReportContext touch, Clock* clock)
    : m_clock(clock != nullptr ? *clock : m_systemClock),
      m_trace(memoryLog, m_clock),
      m_touchActions(touch),
      m_touch(touch),
      m_decoder(m_touch),
      m_port(bus, models, m_trace, trafficLog),
      m_worker({m_port, m_decoder, m_touch, m_touchActions, m_trace, m_clock, touch.m_pState,
                shared},
               timeouts) {}

CTPdrvServiceMode::~CTPdrvServiceMode() { StopWorker(); }

void CTPdrvServiceMode::StopWorker() {
  // The worker stops first, so the port it does all I/O on is closed only after that.
  m_worker.Stop();
  m_port.Close();
}

}  // namespace kv
