// Process start and wait, system parameters, version records, power and session messages,
// device notifications and the system's HID class, under Wine.
#include <gtest/gtest.h>

#include <windows.h>
#include <dbt.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <vector>

#include "common/SystemError.h"
#include "platform/win32/MessageWindow.h"
#include "platform/win32/SetupDiHidBus.h"
#include "platform/win32/Win32DeviceWatch.h"
#include "platform/win32/Win32ProcessLauncher.h"
#include "platform/win32/Win32SessionWatch.h"
#include "platform/win32/Win32SystemParameters.h"
#include "platform/win32/Win32VersionResource.h"
#include "tests/support/TempPrefix.h"

namespace kv {
namespace {

// Upper bound in milliseconds on each wait for a process to end, long enough for a slow start
// under Wine.
constexpr int WAIT_MS = 10000;

// Builds the path of a program built next to this test, so the helpers are found wherever the
// build directory lies.
std::string Beside(const std::string& name) { return CPaths::ProgramDirectory() + "\\" + name; }

TEST(Win32ProcessLauncherTest, StartsWaitsAndRefusesWhatCannotRun) {
  CWin32ProcessLauncher launcher;
  const std::string peer = Beside("window-peer.exe");
  // ProgramExists must answer true only for a file that is there: the program directory itself and
  // an absent file are both refused.
  EXPECT_TRUE(launcher.ProgramExists(peer));
  EXPECT_FALSE(launcher.ProgramExists(CPaths::ProgramDirectory()));
  EXPECT_FALSE(launcher.ProgramExists(Beside("missing.exe")));

  ProcessHandle process = NO_PROCESS;
  // No such window: the peer ends at once.
  ASSERT_EQ(launcher.Execute("open", peer, "settext \"No Class\" none 1", &process), 0u);
  ASSERT_NE(process, NO_PROCESS);
  EXPECT_EQ(launcher.Wait(process, WAIT_MS), WAIT_RESULT_SIGNALLED);
  // window-peer returns 2 when FindWindowA finds nothing with exactly five arguments; had the
  // launcher split "No Class" in two, argc would be 6 and the exit code 3, so the code read below
  // proves the quoting.
  DWORD code = 0;
  GetExitCodeProcess(reinterpret_cast<HANDLE>(process), &code);
  EXPECT_EQ(code, 2u);  // the quoted class reached it as one argument
  launcher.Close(process);

  // own-window never ends by itself, so the 50 ms wait must time out; TerminateProcess then ends
  // it and the next wait must report it signalled.
  ASSERT_EQ(launcher.Execute("open", peer, "own-window 10", &process), 0u);
  EXPECT_EQ(launcher.Wait(process, 50), WAIT_RESULT_TIMEOUT);
  TerminateProcess(reinterpret_cast<HANDLE>(process), 0);
  EXPECT_EQ(launcher.Wait(process, WAIT_MS), WAIT_RESULT_SIGNALLED);
  launcher.Close(process);

  // Each start that must fail, with the error code Execute must return for it.
  struct Refused {
    const char* m_pVerb;
    std::string m_sFile;
    uint32_t m_uError;
  };
  const Refused refused[] = {
      {"edit", peer, ERROR_CODE_INVALID_PARAMETER},
      {"open", "", ERROR_CODE_INVALID_PARAMETER},
      {"open", Beside("missing.exe"), ERROR_CODE_FILE_NOT_FOUND},
  };
  // Each refusal must return its own error and leave process at NO_PROCESS, so a caller never
  // holds a handle from a failed start.
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.m_pVerb + (" " + r.m_sFile));
    EXPECT_EQ(launcher.Execute(r.m_pVerb, r.m_sFile, "", &process), r.m_uError);
    EXPECT_EQ(process, NO_PROCESS);
  }
}

TEST(Win32SystemParametersTest, EachParameterIsSetAndReadBack) {
  CWin32SystemParameters parameters;
  struct Case {
    SystemParameter m_parameter;
    uint32_t m_uValue;
  };
  const Case cases[] = {{SystemParameter::DOUBLE_CLICK_WIDTH, 9}, {SystemParameter::DOUBLE_CLICK_HEIGHT, 7},
                        {SystemParameter::DOUBLE_CLICK_TIME, 640}, {SystemParameter::DRAG_WIDTH, 11},
                        {SystemParameter::DRAG_HEIGHT, 13}};
  // For each parameter: read the current value, set a new one, read it back, check that 0x80000000
  // is rejected, then put the original back so later tests see the settings as they were.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.m_parameter));
    uint32_t before = 0, after = 0;
    ASSERT_EQ(parameters.Get(c.m_parameter, &before), 0u);
    ASSERT_EQ(parameters.Set(c.m_parameter, c.m_uValue, 0), 0u);
    ASSERT_EQ(parameters.Get(c.m_parameter, &after), 0u);
    EXPECT_EQ(after, c.m_uValue);
    EXPECT_EQ(parameters.Set(c.m_parameter, 0x80000000u, 0), ERROR_CODE_INVALID_PARAMETER);
    EXPECT_EQ(parameters.Set(c.m_parameter, before, 0), 0u);
  }
  uint32_t value = 0;
  // 99 is none of the parameters listed above; Get must reject it rather than read anything.
  EXPECT_EQ(parameters.Get(static_cast<SystemParameter>(99), &value), ERROR_CODE_INVALID_PARAMETER);
}

TEST(Win32VersionResourceTest, RecordsOfProgramsWithAndWithoutOne) {
  const CVersionResource peer = ReadVersionResource(Beside("window-peer.exe"));
  std::string value;
  ASSERT_TRUE(peer.Query("ProductName", &value));
  EXPECT_EQ(value, "Kavro window peer");
  ASSERT_TRUE(peer.Query("ProductVersion", &value));
  EXPECT_EQ(value, "1.2.3.4");
  // The peer's record has a product name and version but no company name, so Query must answer
  // false for a key the record lacks.
  EXPECT_FALSE(peer.Query("CompanyName", &value));

  test::CTempPrefix prefix;
  const std::string text = prefix.Dir() + "\\not-a-program.exe";
  // A file that begins with the two letters of an executable header and holds nothing else; its
  // record must answer no query.
  std::ofstream(text) << "MZ but nothing more";
  // panel-sim.exe carries no record and missing.exe does not exist; all three must yield no
  // ProductName.
  for (const std::string& file : {Beside("panel-sim.exe"), Beside("missing.exe"), text}) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(ReadVersionResource(file).Query("ProductName", &value));
  }
}

TEST(Win32SessionWatchTest, PowerAndSessionMessagesReachTheHandlers) {
  CMessageWindow window(CMessageWindow::Kind::HIDDEN_TOP_LEVEL);
  ASSERT_NE(window.Handle(), nullptr);
  std::vector<std::string> seen;
  // Three handlers for power, connection and logon, each given true for suspend, connect and
  // logon; each records a word so the order of calls can be checked at once.
  CWin32SessionWatch watch(window, {[&](bool s) { seen.push_back(s ? "suspend" : "resume"); },
                                    [&](bool a) { seen.push_back(a ? "connect" : "disconnect"); },
                                    [&](bool l) { seen.push_back(l ? "logon" : "logoff"); }});
  EXPECT_TRUE(watch.SessionNotifications());
  const struct {
    UINT m_uMessage;
    WPARAM m_event;
  } sent[] = {
      {WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC},  // no suspend before it: nothing to resume
      {WM_POWERBROADCAST, PBT_APMSUSPEND},
      {WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC},
      {WM_POWERBROADCAST, PBT_APMRESUMESUSPEND},  // the same resume, told twice by the system
      {WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE},
      {0x02B1, 2}, {0x02B1, 1}, {0x02B1, 7 /* lock */}, {0x02B1, 6}, {0x02B1, 5},
  };
  // SendMessageA runs the window procedure before it returns, so seen is complete when the loop
  // ends, with no pumping.
  for (const auto& s : sent) SendMessageA(window.Handle(), s.m_uMessage, s.m_event, 0);
  // Of the power messages only the suspend and the first resume after it count; the five session
  // messages with events 2, 1, 7, 6 and 5 give disconnect, connect, logoff and logon, so the one
  // marked lock adds nothing.
  EXPECT_EQ(seen, (std::vector<std::string>{"suspend", "resume", "disconnect", "connect", "logoff", "logon"}));
}

// A broadcast as the system would build it, with a size that may lie.
std::vector<char> Broadcast(DWORD type, const std::string& name, size_t statedSize) {
  // Offset of the name in the interface record; the name runs from here to the end of the buffer.
  constexpr size_t nameAt = offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_name);
  // The one byte beyond the name stays zero and ends it as a C string.
  std::vector<char> bytes(nameAt + name.size() + 1, '\0');
  auto* b = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_A*>(bytes.data());
  // dbcc_size sits where DEV_BROADCAST_HDR keeps dbch_size, so callers may also rewrite it through
  // the header, as the test below does.
  b->dbcc_size = static_cast<DWORD>(statedSize);
  b->dbcc_devicetype = type;
  std::memcpy(bytes.data() + nameAt, name.data(), name.size());
  return bytes;
}

TEST(Win32DeviceWatchTest, BroadcastsAreCheckedAgainstTheirStatedSize) {
  constexpr size_t nameAt = offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_name);
  // A device interface path as the system names it; its length lets a stated size cut it part way.
  const std::string name = "\\\\?\\HID#VID_2F11&PID_5A01&COL01#7&1&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd}";
  struct Case {
    const char* m_pWhat;
    WPARAM m_event;
    DWORD m_uType;
    size_t m_uStated;  // 0: the true size
    bool m_bTaken;
    size_t m_uLength;
  };
  // Worked example: with a stated size of nameAt + 10 only the first 10 characters may be read, so
  // the event carries name.substr(0, 10); a size of exactly nameAt leaves no name and is refused,
  // as are a size far beyond the buffer, a volume and a query before removal.
  const Case cases[] = {
      {"arrival", DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, 0, true, name.size()},
      {"removal", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_DEVICEINTERFACE, 0, true, name.size()},
      {"size cuts the name", DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, nameAt + 10, true, 10},
      {"no room for a name", DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, nameAt, false, 0},
      {"huge size", DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, 1u << 30, false, 0},
      {"a volume", DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, 0, false, 0},
      {"query remove", DBT_DEVICEQUERYREMOVE, DBT_DEVTYP_DEVICEINTERFACE, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m_pWhat);
    std::vector<char> bytes = Broadcast(c.m_uType, name, 0);
    // A stated size of 0 in a case means the buffer's true length, nameAt + name.size() + 1.
    reinterpret_cast<DEV_BROADCAST_HDR*>(bytes.data())->dbch_size =
        static_cast<DWORD>(c.m_uStated ? c.m_uStated : bytes.size());
    DeviceEvent event;
    ASSERT_EQ(CWin32DeviceWatch::Decode(c.m_event, reinterpret_cast<LPARAM>(bytes.data()), &event), c.m_bTaken);
    if (!c.m_bTaken) continue;
    // Only an arrival sets m_bArrival; a completed removal is the other case that is taken.
    EXPECT_EQ(event.m_bArrival, c.m_event == DBT_DEVICEARRIVAL);
    EXPECT_EQ(event.m_sInterfaceName, name.substr(0, c.m_uLength));
  }
  DeviceEvent event;
  // A zero lParam carries no record and must be refused rather than read.
  EXPECT_FALSE(CWin32DeviceWatch::Decode(DBT_DEVICEARRIVAL, 0, &event));

  // Through the watch's own window, as the system delivers it.
  CWin32DeviceWatch watch;
  ASSERT_NE(watch.Window(), nullptr);
  // Registered must already be true right after construction.
  EXPECT_TRUE(watch.Registered());
  int notified = 0;
  watch.SetNotify([&] { ++notified; });
  std::vector<char> bytes = Broadcast(DBT_DEVTYP_DEVICEINTERFACE, name, 0);
  reinterpret_cast<DEV_BROADCAST_HDR*>(bytes.data())->dbch_size = static_cast<DWORD>(bytes.size());
  // SendMessageA runs the watch's window procedure before returning, so the notify count and the
  // queue can be checked straight after.
  SendMessageA(watch.Window(), WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(bytes.data()));
  EXPECT_EQ(notified, 1);
  // ReadEvents hands over the queued events and empties the queue, so a second read finds none.
  const std::vector<DeviceEvent> events = watch.ReadEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(events[0].m_bArrival);
  EXPECT_EQ(events[0].m_sInterfaceName, name);
  EXPECT_TRUE(watch.ReadEvents().empty());
}

TEST(SetupDiHidBusTest, EnumerationEndsAndAMissingDeviceIsNotFound) {
  CSetupDiHidBus bus;
  std::string path;
  uint32_t index = 0, rc = 0;
  // Whatever the machine has, the walk ends with "no more items".
  while ((rc = bus.EnumerateInterface(index, &path)) == ERROR_CODE_SUCCESS && index < 1000) {
    EXPECT_FALSE(path.empty());
    ++index;
  }
  EXPECT_EQ(rc, ERROR_CODE_NO_MORE_ITEMS);
  std::unique_ptr<HidDevice> device;
  // A well-formed HID path that names no present device must give FILE_NOT_FOUND and leave device
  // empty.
  EXPECT_EQ(bus.Open("\\\\?\\hid#vid_2f11&pid_5a01&col01#none#{4d1e55b2-f16f-11cf-88cb-001111000030}", true, &device),
            ERROR_CODE_FILE_NOT_FOUND);
  EXPECT_EQ(device, nullptr);
}

}  // namespace
}  // namespace kv
