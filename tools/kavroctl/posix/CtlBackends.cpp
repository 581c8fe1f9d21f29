/*
 * Builds the POSIX backends kavroctl works through and gathers them into one CtlSystem, which
 * System hands out for as long as this object lives.
 */
#include "tools/kavroctl/CtlBackends.h"

#include "platform/posix/RegistryServiceControl.h"
#include "platform/posix/SqliteRegistry.h"
#include "tabrix/driverlink/PipeClientTransport.h"
#include "tools/kavroctl/CtlScreen.h"

namespace kv {

struct CCtlBackends::Parts {
  explicit Parts(const CPaths& paths)
      : m_registry(paths), m_services(paths, m_registry), m_pipes(paths), m_hid(CreateHidBus(paths)),
        m_system{paths, m_registry, m_services, m_pipes, *m_hid, m_screen, m_clock} {}
  // Members are built in declaration order, and m_services and m_system take members declared
  // above them, so moving a field below its user would pass it an unbuilt object.
  CSqliteRegistry m_registry;
  CRegistryServiceControl m_services;
  CPipeClientTransport m_pipes;
  std::unique_ptr<HidBus> m_hid;
  CCtlScreen m_screen;
  CSystemClock m_clock;
  CtlSystem m_system;
};

CCtlBackends::CCtlBackends(const CPaths& paths) : m_pParts(std::make_unique<Parts>(paths)) {}
CCtlBackends::~CCtlBackends() = default;
CtlSystem& CCtlBackends::System() { return m_pParts->m_system; }

}  // namespace kv
