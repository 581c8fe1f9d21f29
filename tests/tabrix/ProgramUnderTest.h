#pragma once
// The tray program's logic wired to the real system under a test's prefix (registry,
// pipes, the simulated HID bus, the service state) with recording stand-ins for the
// desktop. Several can share one prefix, as several processes would.
#include <memory>
#include <string>

#include "platform/ServiceStatusWatch.h"
#include "platform/posix/FileSystemParameters.h"
#include "platform/posix/RegistryServiceControl.h"
#include "platform/posix/SimHidBus.h"
#include "platform/posix/SqliteRegistry.h"
#include "tabrix/app/StartupSequence.h"
#include "tabrix/driverlink/PipeClientTransport.h"
#include "tests/support/TempPrefix.h"
#include "tests/tabrix/AppFakes.h"
#include "tests/tabrix/CalibrationFakes.h"

namespace kv::test {

// The system's clock until a test takes time over with its own (after start-up, whose
// waits want real time).
class CSwitchableClock final : public Clock {
 public:
  void Use(Clock* clock) { m_pClock = clock ? clock : &m_system; }
  uint32_t TickCount() override { return m_pClock->TickCount(); }
  void Sleep(uint32_t ms) override { m_pClock->Sleep(ms); }
  LocalTime Now() override { return m_pClock->Now(); }
  uint64_t Microseconds() override { return m_pClock->Microseconds(); }

 private:
  CSystemClock m_system;
  Clock* m_pClock = &m_system;
};

// One tray program's worth of system under the test's prefix; several can share it.
struct ProgramUnderTest {
  explicit ProgramUnderTest(const CTempPrefix& prefix, const std::string& programDir,
                   uint32_t pid = 4242)
      : paths(prefix.Paths()), registry(paths), parameters(paths), pipes(paths), hid(paths),
        services(paths, registry), serviceWatch(paths),
        system{paths,   programDir, clock,   registry, parameters, pipes,   hid,
               display, boxes,      processes, services, windows,  beeper, hotKeys, version,
               pid,     16,         0x0409,   &serviceWatch} {
    FirmwareLinkTimeouts waits;
    waits.m_iCommandMs = 2500;  // a silent panel costs this per probe, not 8 s
    shell = std::make_unique<CAppShell>(system, waits);
    window = std::make_unique<CCalibrationWnd>(*shell, views);
    startup = std::make_unique<CStartupSequence>(*shell, views, *window);
  }
  ~ProgramUnderTest() {
    window->OnClose();
    startup->ExitInstance();
  }
  CPaths paths;
  CSwitchableClock clock;
  CSqliteRegistry registry;
  CFileSystemParameters parameters;
  CPipeClientTransport pipes;
  CSimHidBus hid;
  CFakeDisplay display;
  CFakeMessageBoxes boxes;
  CFakeProcessLauncher processes;
  CRegistryServiceControl services;
  CServiceStatusWatch serviceWatch;
  CFakeWindowSystem windows;
  CFakeBeeper beeper;
  CFakeHotKeys hotKeys;
  CVersionResource version{{{"ProductVersion", "2.2.2.7"}}};
  AppServices system;
  CFakeAppViews views;
  std::unique_ptr<CAppShell> shell;
  std::unique_ptr<CCalibrationWnd> window;
  std::unique_ptr<CStartupSequence> startup;
};

}  // namespace kv::test
