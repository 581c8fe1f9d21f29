// The simulated HID bus under Windows: the device side and the host side on named pipes,
// in one process and with panel-sim.exe as the device, including unplug and plug as a
// program that watches for devices sees them.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include "common/SystemError.h"
#include "platform/posix/SimHidFrame.h"
#include "platform/win32/SimHidAnnouncements.h"
#include "platform/win32/SimHidFolderWatch.h"
#include "platform/win32/SimHidPipeBus.h"
#include "sim/ControlChannelClient.h"
#include "sim/SimHidDevice.h"
#include "tests/support/TempPrefix.h"
#include "tests/win32/WinProcess.h"

namespace kv {
namespace {

// Every wait in this file is bounded by this many milliseconds (ten seconds): the polling in
// WaitFor, the watch's ready event and each blocking read, so a broken bus fails the test instead
// of hanging it.
constexpr int WAIT_MS = 10000;

// Polls the condition every 5 ms and returns true as soon as it holds, or false once the deadline
// has passed; a condition already true on entry returns at once without sleeping.
bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Answers every output report with an input report of the same bytes under id 2, keeps
// the last feature report set, and gives it back.
class CEchoHandler : public SimHidHandler {
 public:
  // Copies the output report and overwrites byte 0, the report id, with 2 before sending it back;
  // for {1, 0x11, 0x22, 0x33, 0, 0, 0, 0x44} the answer is {2, 0x11, 0x22, 0x33, 0, 0, 0, 0x44},
  // which the test reads back as 10 bytes ending in two zeros.
  void OnOutputReport(std::span<const uint8_t> report) override {
    std::vector<uint8_t> answer(report.begin(), report.end());
    answer[0] = 2;
    m_pDevice->SendInputReport(answer);
  }
  // Only feature id 3 is kept; any other id is refused, and a later set replaces the stored bytes.
  bool OnSetFeature(std::span<const uint8_t> report) override {
    if (report[0] != 3) return false;
    m_feature.assign(report.begin(), report.end());
    return true;
  }
  // Refuses until a feature of id 3 has been set; the host side sees that refusal as
  // ERROR_CODE_GEN_FAILURE.
  bool OnGetFeature(uint8_t id, size_t, std::vector<uint8_t>* report) override {
    if (id != 3 || m_feature.empty()) return false;
    *report = m_feature;
    return true;
  }
  // Set in SetUp before Plug, so the handler can reply through the device from the first report
  // on.
  CSimHidDevice* m_pDevice = nullptr;
  std::vector<uint8_t> m_feature;
};

// No serial number is set here, which is why the host's GetSerialNumberString is expected to fail
// with ERROR_CODE_INVALID_PARAMETER; the ids, usage and lengths are what GetAttributes and GetCaps
// must return.
SimHidDescriptor EchoDescriptor() {
  SimHidDescriptor d;
  d.m_sName = "echo";
  d.m_uVendorId = 0x2F11;
  d.m_uProductId = 0x5A01;
  d.m_uVersionNumber = 0x0102;
  d.m_uUsagePage = 0x0D;
  d.m_uUsage = 1;
  d.m_uInputLength = 10;
  d.m_uOutputLength = 8;
  d.m_uFeatureLength = 9;
  d.m_sProduct = "Echo panel";
  return d;
}

// Returns an empty list when the ready event is not signalled within WAIT_MS, so the size
// assertions after it fail instead of blocking.
std::vector<DeviceEvent> NextEvents(CSimHidFolderWatch& watch) {
  if (WaitForSingleObject(watch.ReadyEvent(), WAIT_MS) != WAIT_OBJECT_0) return {};
  return watch.ReadEvents();
}

class SimHidPipeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_handler.m_pDevice = &m_device;
    ASSERT_TRUE(m_device.Plug());
  }
  // Opens whatever is enumerated at index 0; if nothing is announced, the enumeration's error,
  // such as ERROR_CODE_NO_MORE_ITEMS, is returned unchanged and the device pointer is left as it
  // was.
  uint32_t OpenFirst(std::unique_ptr<HidDevice>* device) {
    std::string path;
    if (uint32_t rc = m_bus.EnumerateInterface(0, &path)) return rc;
    return m_bus.Open(path, true, device);
  }

  // Members are built in declaration order, so the prefix and its paths exist before the device
  // and the bus that use them, and are torn down after both.
  test::CTempPrefix m_prefix;
  CPaths m_paths = m_prefix.Paths();
  CEchoHandler m_handler;
  CSimHidDevice m_device{m_paths, EchoDescriptor(), 1, &m_handler};
  CSimHidPipeBus m_bus{m_paths, 2000};
};

TEST_F(SimHidPipeTest, HandleCarriesIdentityReportsAndFeatures) {
  std::unique_ptr<HidDevice> device;
  ASSERT_EQ(OpenFirst(&device), 0u);
  HidAttributes attributes;
  HidCaps caps;
  std::u16string product, serial;
  ASSERT_EQ(device->GetAttributes(&attributes), 0u);
  ASSERT_EQ(device->GetCaps(&caps), 0u);
  EXPECT_EQ(attributes.m_uVendorId, 0x2F11);
  EXPECT_EQ(attributes.m_uVersionNumber, 0x0102);
  EXPECT_EQ(caps.m_uUsagePage, 0x0D);
  EXPECT_EQ(caps.m_uInputReportByteLength, 10);
  EXPECT_EQ(device->GetProductString(&product), 0u);
  EXPECT_EQ(product, u"Echo panel");
  EXPECT_EQ(device->GetSerialNumberString(&serial), ERROR_CODE_INVALID_PARAMETER);

  // Eight bytes, exactly the descriptor's output length, with report id 1 first.
  const uint8_t out[8] = {1, 0x11, 0x22, 0x33, 0, 0, 0, 0x44};
  ASSERT_EQ(device->WriteOutputReport(out), 0u);
  uint8_t in[10] = {};
  size_t read = 0;
  ASSERT_EQ(device->ReadInputReport(in, WAIT_MS, &read), 0u);
  const uint8_t expected[10] = {2, 0x11, 0x22, 0x33, 0, 0, 0, 0x44, 0, 0};
  EXPECT_EQ(read, 10u);
  EXPECT_EQ(std::memcmp(in, expected, 10), 0);

  // Wrong sizes are refused before anything reaches the device.
  const uint8_t shortReport[3] = {1, 2, 3};
  // Three bytes against an output length of 8 are rejected on the host side.
  EXPECT_EQ(device->WriteOutputReport(shortReport), ERROR_CODE_INVALID_PARAMETER);
  uint8_t small[4];
  // A 4-byte buffer is smaller than the 10-byte input length, so even a zero timeout reports the
  // buffer size first.
  EXPECT_EQ(device->ReadInputReport(small, 0, &read), ERROR_CODE_INSUFFICIENT_BUFFER);
  // Nothing is queued after the echo was read, so a 20 ms wait ends in a timeout.
  EXPECT_EQ(device->ReadInputReport(in, 20, &read), ERROR_CODE_TIMEOUT);

  uint8_t feature[9] = {3, 9, 8, 7};
  EXPECT_EQ(device->GetFeature(feature), ERROR_CODE_GEN_FAILURE);  // nothing set yet
  ASSERT_EQ(device->SetFeature(feature), 0u);
  uint8_t back[9] = {3};
  ASSERT_EQ(device->GetFeature(back), 0u);
  EXPECT_EQ(std::memcmp(back, feature, 9), 0);
  // With the device keeping silent on features, the host's GetFeature waits out its limit and
  // reports a timeout.
  m_device.SetFeatureSilence(true);
  EXPECT_EQ(device->GetFeature(back), ERROR_CODE_TIMEOUT);
}

TEST_F(SimHidPipeTest, EveryHandleGetsEveryInputReportAndCancelEndsAWait) {
  std::unique_ptr<HidDevice> first, second;
  ASSERT_EQ(OpenFirst(&first), 0u);
  ASSERT_EQ(OpenFirst(&second), 0u);
  // Waits until the device counts both connections, so the report sent next is delivered to both
  // handles rather than only to the one registered first.
  ASSERT_TRUE(WaitFor([&] { return m_device.ConnectionCount() == 2; }));
  const uint8_t report[] = {1, 5, 6};
  m_device.SendInputReport(report);
  for (HidDevice* handle : {first.get(), second.get()}) {
    uint8_t in[10] = {};
    size_t read = 0;
    ASSERT_EQ(handle->ReadInputReport(in, WAIT_MS, &read), 0u);
    EXPECT_EQ(in[2], 6);
  }
  uint32_t result = 0;
  // A timeout of -1 makes the read wait without limit, so only CancelRead can end it, with
  // ERROR_CODE_OPERATION_ABORTED.
  std::thread reader([&] {
    uint8_t in[10];
    size_t read = 0;
    result = first->ReadInputReport(in, -1, &read);
  });
  first->CancelRead();
  reader.join();
  EXPECT_EQ(result, ERROR_CODE_OPERATION_ABORTED);
  // Closing one handle must bring the device's connection count down to 1.
  second->Close();
  ASSERT_TRUE(WaitFor([&] { return m_device.ConnectionCount() == 1; }));
}

TEST_F(SimHidPipeTest, UnplugEndsHandlesAndTheWatchSeesRemovalAndArrival) {
  CSimHidFolderWatch watch(m_paths.HidDir());
  std::unique_ptr<HidDevice> device;
  ASSERT_EQ(OpenFirst(&device), 0u);
  // The name the watch reports for this device, built from the same vendor id, product id and name
  // as the echo descriptor.
  const std::string name = DeviceWatch::InterfaceName(0x2F11, 0x5A01, "echo");

  uint32_t result = 0;
  std::thread reader([&] {
    uint8_t in[10];
    size_t read = 0;
    result = device->ReadInputReport(in, -1, &read);
  });
  // Unplugging must end the read blocked in the other thread, which is why the thread is joined
  // only after it.
  m_device.Unplug();
  reader.join();
  EXPECT_EQ(result, ERROR_CODE_DEVICE_NOT_CONNECTED);
  const uint8_t out[8] = {1};
  EXPECT_EQ(device->WriteOutputReport(out), ERROR_CODE_DEVICE_NOT_CONNECTED);
  std::string path;
  // Once unplugged, the device is no longer enumerated, and exactly one removal event follows.
  EXPECT_EQ(m_bus.EnumerateInterface(0, &path), ERROR_CODE_NO_MORE_ITEMS);
  std::vector<DeviceEvent> events = NextEvents(watch);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(events[0].m_bArrival);
  EXPECT_EQ(events[0].m_sInterfaceName, name);

  ASSERT_TRUE(m_device.Plug());
  events = NextEvents(watch);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].m_bArrival);
  EXPECT_EQ(events[0].m_sInterfaceName, name);
  ASSERT_EQ(OpenFirst(&device), 0u);
}

TEST_F(SimHidPipeTest, StaleAnnouncementsAndGarbageFramesAreIgnored) {
  // The file of a stand-in that died, under another name, is not a device. Its process
  // handle stays open, so that its id is not given to another process meanwhile.
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION gone{};
  char line[] = "cmd /c exit";
  ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &gone));
  ASSERT_EQ(WaitForSingleObject(gone.hProcess, WAIT_MS), WAIT_OBJECT_0);
  SimHidDescriptor stale = EchoDescriptor();
  stale.m_sName = "aaa";
  // The announcement names a process that has already exited, so the bus must not list it; "bad"
  // beside it cannot be parsed at all.
  stale.m_sPath = SimHidInstancePath(1, 2, 1, "aaa");
  stale.m_uOwnerPid = gone.dwProcessId;
  std::ofstream(SimHidDescriptorFile(m_paths.HidDir(), "aaa")) << FormatSimHidDescriptor(stale);
  std::ofstream(SimHidDescriptorFile(m_paths.HidDir(), "bad")) << "not an announcement";
  std::string path;
  // Only the live echo device is listed, at index 0, and nothing at index 1.
  ASSERT_EQ(m_bus.EnumerateInterface(0, &path), 0u);
  EXPECT_EQ(path, m_device.Path());
  EXPECT_EQ(m_bus.EnumerateInterface(1, &path), ERROR_CODE_NO_MORE_ITEMS);
  // The handles are closed only after enumeration, so the dead process's id stayed reserved while
  // the bus checked it.
  CloseHandle(gone.hThread);
  CloseHandle(gone.hProcess);

  // Unknown, short and oversized frames straight on the pipe leave the device serving.
  HANDLE raw = CreateFileA(SimHidPipePath(m_paths, "echo").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(raw, INVALID_HANDLE_VALUE);
  // Message read mode on the client end; each WriteFile below then goes out as one whole frame.
  DWORD mode = PIPE_READMODE_MESSAGE, n = 0;
  SetNamedPipeHandleState(raw, &mode, nullptr, nullptr);
  // An unknown frame type, a GET_FEATURE that is too short, a bare OUTPUT with no report, and a
  // frame 100 bytes over SIM_HID_MAX_FRAME.
  std::vector<std::vector<uint8_t>> garbage = {{0x7F, 1, 2}, {SIM_HID_GET_FEATURE, 1}, {SIM_HID_OUTPUT},
                                               std::vector<uint8_t>(SIM_HID_MAX_FRAME + 100, SIM_HID_OUTPUT)};
  for (const auto& frame : garbage)
    EXPECT_TRUE(WriteFile(raw, frame.data(), static_cast<DWORD>(frame.size()), &n, nullptr));
  CloseHandle(raw);
  std::unique_ptr<HidDevice> device;
  // After the garbage the device must still accept a new handle and answer a feature set.
  ASSERT_EQ(OpenFirst(&device), 0u);
  uint8_t feature[9] = {3, 1};
  EXPECT_EQ(device->SetFeature(feature), 0u);
}

TEST(HidBackendChoiceTest, TheEnvironmentPicksTheSimulatedOrTheSystemBus) {
  test::CTempPrefix prefix;
  const CPaths paths = prefix.Paths();
  struct Case {
    const char* m_pValue;  // null: unset
    bool m_bSimulated;
  };
  // Only the exact lowercase value "sim" selects the simulated bus and watch; "SIM", "hidapi" and
  // no value all select the system ones.
  const Case cases[] = {{"sim", true}, {"hidapi", false}, {"SIM", false}, {nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m_pValue ? c.m_pValue : "unset");
    // _putenv_s with an empty value removes the variable, which is how the unset case is made.
    _putenv_s("KV_HID", c.m_pValue ? c.m_pValue : "");
    const std::unique_ptr<HidBus> bus = CreateHidBus(paths);
    const std::unique_ptr<DeviceWatch> watch = CreateDeviceWatch(paths);
    EXPECT_EQ(dynamic_cast<CSimHidPipeBus*>(bus.get()) != nullptr, c.m_bSimulated);
    EXPECT_EQ(dynamic_cast<CSimHidFolderWatch*>(watch.get()) != nullptr, c.m_bSimulated);
  }
  // Removed again so later tests in the process see KV_HID unset.
  _putenv_s("KV_HID", "");
}

// panel-sim.exe stands in for the panel: found, opened, its reports read, and unplugged
// and plugged through its control channel as a watching program sees it.
TEST(PanelSimOnWindows, UnplugAndPlugThroughTheControlChannel) {
  test::CTempPrefix prefix;
  const CPaths paths = prefix.Paths();
  CSimHidFolderWatch watch(paths.HidDir());
  test::CWinProcess panel;
  ASSERT_TRUE(panel.Start(test::CWinProcess::Program("panel-sim.exe") + " --name panel"));
  std::vector<DeviceEvent> events = NextEvents(watch);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].m_bArrival);

  CSimHidPipeBus bus(paths);
  std::string path;
  ASSERT_EQ(bus.EnumerateInterface(0, &path), 0u);
  EXPECT_NE(path.find("col01"), std::string::npos);
  std::unique_ptr<HidDevice> device;
  ASSERT_EQ(bus.Open(path, true, &device), 0u);
  HidCaps caps;
  ASSERT_EQ(device->GetCaps(&caps), 0u);
  EXPECT_EQ(caps.m_uUsagePage, 0x0D);

  CControlChannelClient control;
  ASSERT_TRUE(control.Connect(SimHidControlPipePath(paths, "panel")));
  ASSERT_EQ(control("report 1 7 8"), "ok");
  std::vector<uint8_t> in(caps.m_uInputReportByteLength);
  size_t read = 0;
  ASSERT_EQ(device->ReadInputReport(in, WAIT_MS, &read), 0u);
  EXPECT_EQ(in[0], 1);
  EXPECT_EQ(in[2], 8);

  ASSERT_EQ(control("unplug"), "ok");
  events = NextEvents(watch);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(events[0].m_bArrival);
  // After the unplug a read on the old handle fails with ERROR_CODE_DEVICE_NOT_CONNECTED instead
  // of waiting out WAIT_MS.
  EXPECT_EQ(device->ReadInputReport(in, WAIT_MS, &read), ERROR_CODE_DEVICE_NOT_CONNECTED);
  ASSERT_EQ(control("plug"), "ok");
  events = NextEvents(watch);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].m_bArrival);
  // The same path opens again once the device is plugged back in.
  EXPECT_EQ(bus.Open(path, true, &device), 0u);

  // A second stand-in of the same name is refused while this one runs.
  EXPECT_EQ(test::CWinProcess::Run(test::CWinProcess::Program("panel-sim.exe") + " --name panel", WAIT_MS), 1);

  // Killed outright, it leaves its file behind; the watch still sees it go.
  panel.Kill();
  // The file left behind by the killed process still yields a removal event, and the bus then
  // lists nothing.
  events = NextEvents(watch);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(events[0].m_bArrival);
  EXPECT_EQ(bus.EnumerateInterface(0, &path), ERROR_CODE_NO_MORE_ITEMS);
}

}  // namespace
}  // namespace kv
