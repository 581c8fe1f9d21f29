#pragma once
// What kavroctl reaches of the machine: the registry hives, the service manager, the
// service's pipes, the HID bus (for the panel's own link), the screen and the clock. The entry point builds the backends of its OS
// (CtlBackends); tests build the same ones under a temporary prefix.
#include "platform/Clock.h"
#include "platform/HidBus.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/ScreenSizeSource.h"
#include "platform/ServiceControl.h"
#include "tabrix/driverlink/PipeTransport.h"

namespace kv {

struct CtlSystem {
  CPaths m_paths;
  Registry& m_registry;
  ServiceControl& m_services;
  PipeTransport& m_pipes;
  HidBus& m_hid;
  ScreenSizeSource& m_screen;
  Clock& m_clock;
};

}  // namespace kv
