// panel-sim as a real child process on the simulated HID bus: the firmware commands are
// answered with the right answer types and bytes, and the control channel changes what it
// answers, when, and whether the device is there at all.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "common/LittleEndian.h"
#include "common/SystemError.h"
#include "platform/posix/SimHidBus.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ControlChannel.h"
#include "tests/support/TempPrefix.h"

namespace kv {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Report = std::array<uint8_t, 10>;

using CControl = kv::test::CControlChannel;

// Each test gets a fresh temporary prefix. m_paths must come after m_prefix, and m_bus after
// m_paths, because each is built from the one before.
class PanelSimTest : public ::testing::Test {
 protected:
  test::CTempPrefix m_prefix;
  CPaths m_paths = m_prefix.Paths();
  CSimHidBus m_bus{m_paths};
  test::CChildProcess m_sim;
  CControl m_ctl;
  std::unique_ptr<HidDevice> m_dev;

  // The device's files sit in the HID directory under this name: the bare name, plus ".dev" and
  // ".ctl".
  std::string Endpoint(const std::string& name = "panel") { return m_paths.HidDir() + "/" + name; }

  // The connection is retried every 5 ms for up to 5 s. The closing ping proves the connected
  // socket belongs to this child and is serving.
  void Start(const std::vector<std::string>& args = {"--model", "VT-R700A"}) {
    ASSERT_TRUE(m_sim.Start("panel-sim", args));
    // The control socket is the last thing it sets up; a stale one of a killed run may
    // still be there, so wait until it answers rather than until it exists.
    auto deadline = Clock::now() + 5s;
    while (!m_ctl.Connect(Endpoint() + ".ctl")) {
      ASSERT_LT(Clock::now(), deadline) << "panel-sim did not come up";
      std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(m_ctl("ping"), "ok");
  }
  // The panel is taken to be the bus's first interface; this fails if panel-sim has not announced
  // it.
  void OpenPanel() {
    std::string path;
    ASSERT_EQ(m_bus.EnumerateInterface(0, &path), ERROR_CODE_SUCCESS);
    ASSERT_EQ(m_bus.Open(path, true, &m_dev), ERROR_CODE_SUCCESS);
    // As the firmware link opens it: a self test's hundreds of records must not overrun
    // the handle's queue while a loaded machine keeps this reader waiting.
    ASSERT_EQ(m_dev->SetNumInputBuffers(512), ERROR_CODE_SUCCESS);
  }
  // The 64-byte output report holds report id 1, then the opcode, then the parameter, then zeros.
  // For example, Command(66, 0x78) sends {1, 66, 0x78, 0, ...}.
  void Command(uint8_t opcode, uint8_t parameter = 0) {
    ASSERT_NE(m_dev, nullptr);
    std::vector<uint8_t> out(64, 0);
    out[0] = 1;
    out[1] = opcode;
    out[2] = parameter;
    ASSERT_EQ(m_dev->WriteOutputReport(out), ERROR_CODE_SUCCESS);
  }
  // The next input report's first 10 bytes; report id 0 when none came in time.
  Report Next(int timeoutMs = 2000) {
    // With no device, or when the read fails or times out, the all-zero report comes back, so byte
    // 0 equal to 0 means nothing arrived.
    if (!m_dev) return Report{};
    std::vector<uint8_t> in(64);
    size_t n = 0;
    Report r{};
    if (m_dev->ReadInputReport(in, timeoutMs, &n) == ERROR_CODE_SUCCESS)
      std::copy(in.begin(), in.begin() + 10, r.begin());
    return r;
  }
  // Reports and control lines travel on different sockets: a test that checks what the
  // panel took in waits until the report got there.
  bool WaitCount(const std::string& op, const std::string& count) {
    auto deadline = Clock::now() + 2s;
    while (m_ctl("count " + op) != count) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }
  Report Ask(uint8_t opcode, uint8_t parameter = 0) {
    Command(opcode, parameter);
    return Next();
  }
};

// Bytes not given stay zero, so R({1, 7}) is {1, 7, 0, 0, 0, 0, 0, 0, 0, 0}.
Report R(std::initializer_list<uint8_t> bytes) {
  Report r{};
  std::copy(bytes.begin(), bytes.end(), r.begin());
  return r;
}

TEST_F(PanelSimTest, AnnouncesTheBuiltInModelsDigitizerCollection) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  std::string path;
  ASSERT_EQ(m_bus.EnumerateInterface(0, &path), ERROR_CODE_SUCCESS);
  EXPECT_NE(path.find("vid_2f11&pid_5a01&col01"), std::string::npos) << path;
  // Index 1 has nothing, so exactly one interface is announced.
  EXPECT_EQ(m_bus.EnumerateInterface(1, &path), ERROR_CODE_NO_MORE_ITEMS);
  HidAttributes a;
  HidCaps c;
  ASSERT_EQ(m_dev->GetAttributes(&a), ERROR_CODE_SUCCESS);
  ASSERT_EQ(m_dev->GetCaps(&c), ERROR_CODE_SUCCESS);
  EXPECT_EQ(a.m_uVendorId, 0x2F11);
  EXPECT_EQ(a.m_uProductId, 0x5A01);
  // Usage page 0x0D is the HID digitizer page, and usage 1 within it is the digitizer collection.
  EXPECT_EQ(c.m_uUsagePage, 0x0D);
  EXPECT_EQ(c.m_uUsage, 0x01);
  EXPECT_EQ(c.m_uInputReportByteLength, 64);
  EXPECT_EQ(c.m_uOutputReportByteLength, 64);
  std::u16string product;
  ASSERT_EQ(m_dev->GetProductString(&product), ERROR_CODE_SUCCESS);
  EXPECT_EQ(product, u"VT-R700A Touch Panel");
}

// All cases reuse one fixture, so each child is stopped before the next starts under the same
// name.
TEST_F(PanelSimTest, OtherModelsAndIdentitiesFromTheCommandLine) {
  struct Case {
    std::vector<std::string> args;
    const char* text;
  } cases[] = {
      {{"--model", "VT-R800A"}, "vid_2f11&pid_5a02&col01#"},
      {{"--vid", "0x1234", "--pid", "0x5678", "--col", "2"}, "vid_1234&pid_5678&col02#"},
      {{"--vid", "0x1234", "--col", "0"}, "vid_1234&pid_5a01#"},
  };
  // The third case shows --vid alone keeps the default product id, and "--col 0" drops the
  // collection part from the path.
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Start(c.args));
    std::string path;
    ASSERT_EQ(m_bus.EnumerateInterface(0, &path), ERROR_CODE_SUCCESS);
    EXPECT_NE(path.find(c.text), std::string::npos) << path;
    int status = m_sim.Stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  test::CChildProcess bad;
  // An unknown model makes panel-sim exit with status 2.
  ASSERT_TRUE(bad.Start("panel-sim", {"--model", "VT-R900X"}));
  int status = 0;
  ASSERT_TRUE(bad.WaitExit(5000, &status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST_F(PanelSimTest, AnswersEachQueryWithItsTypeAndBytePositions) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  // Defaults of the VT-R700A row of the model table.
  EXPECT_EQ(Ask(0), R({1, 1, 0, 0, 0, 0, 0, 0x3C, 0, 0}));
  // Type 5 holds the checksum as a little-endian word, then one byte, then three version bytes
  // with the most significant first. After "checksum 0x1234 1" and "version 0x010203", this reads
  // 0x34 0x12 1 0x01 0x02 0x03.
  EXPECT_EQ(Ask(7), R({1, 5, 0x5A, 0xA5, 0, 0x00, 0x02, 0x05, 0, 0}));
  EXPECT_EQ(Ask(10, 1), R({1, 7}));
  // Type 16 holds four little-endian words in devpos argument order. For example, 0xFFFE becomes
  // 0xFE 0xFF and 0x8001 becomes 0x01 0x80.
  EXPECT_EQ(Ask(30), R({1, 16, 0x10, 0, 0x20, 0, 0xEF, 0x7F, 0xDF, 0x7F}));
  // Type 17 holds four words in scrpos argument order. The default puts 1920 (0x0780) and 1080
  // (0x0438) last, and "scrpos 1920 1080 0 0" moves them first.
  EXPECT_EQ(Ask(31), R({1, 17, 0, 0, 0, 0, 0x80, 0x07, 0x38, 0x04}));

  ASSERT_EQ(m_ctl("dip 0x01"), "ok");
  ASSERT_EQ(m_ctl("checksum 0x1234 1"), "ok");
  ASSERT_EQ(m_ctl("version 0x010203"), "ok");
  ASSERT_EQ(m_ctl("devpos 0xFFFE 2 3 0x8001"), "ok");
  ASSERT_EQ(m_ctl("scrpos 1920 1080 0 0"), "ok");
  // Byte 7 of the type-1 answer now holds the dip value 0x01 instead of the default 0x3C.
  EXPECT_EQ(Ask(0), R({1, 1, 0, 0, 0, 0, 0, 0x01, 0, 0}));
  EXPECT_EQ(Ask(7), R({1, 5, 0x34, 0x12, 1, 0x01, 0x02, 0x03, 0, 0}));
  EXPECT_EQ(Ask(30), R({1, 16, 0xFE, 0xFF, 2, 0, 3, 0, 0x01, 0x80}));
  EXPECT_EQ(Ask(31), R({1, 17, 0x80, 0x07, 0x38, 0x04, 0, 0, 0, 0}));
}

TEST_F(PanelSimTest, StoresCalibrationBytesAndReturnsThemAsWords) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  const uint8_t bytes[8] = {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0xF0, 0xDE};
  // Opcodes 64 to 71 each store one byte at offset opcode - 64; opcode 16 reads all eight back in
  // a type-11 answer.
  for (uint8_t i = 0; i < 8; ++i) Command(static_cast<uint8_t>(64 + i), bytes[i]);
  EXPECT_EQ(Ask(16), R({1, 11, 0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0xF0, 0xDE}));
  // The control channel shows the same bytes as four little-endian words: 0x1234 is 4660, 0x5678
  // is 22136, 0x9ABC is 39612 and 0xDEF0 is 57072.
  EXPECT_EQ(m_ctl("calibration"), "4660 22136 39612 57072");
  ASSERT_EQ(m_ctl("calibration 1 2 3 0xFFFF"), "ok");
  EXPECT_EQ(Ask(16), R({1, 11, 1, 0, 2, 0, 3, 0, 0xFF, 0xFF}));
  // A corrupted read-back changes only the answer, for as many reads as asked.
  ASSERT_EQ(m_ctl("calibration corrupt 2"), "ok");
  // With "corrupt 2", the first word reads as zero on the next two reads only, and the stored
  // value stays 1 2 3 65535.
  EXPECT_EQ(Ask(16), R({1, 11, 0, 0, 2, 0, 3, 0, 0xFF, 0xFF}));
  EXPECT_EQ(Ask(16), R({1, 11, 0, 0, 2, 0, 3, 0, 0xFF, 0xFF}));
  EXPECT_EQ(Ask(16), R({1, 11, 1, 0, 2, 0, 3, 0, 0xFF, 0xFF}));
  EXPECT_EQ(m_ctl("calibration"), "1 2 3 65535");
  ASSERT_EQ(m_ctl("calibration corrupt"), "ok");
  ASSERT_EQ(m_ctl("calibration corrupt 0"), "ok");
  // After "corrupt 0", the read-back is correct again.
  EXPECT_EQ(Ask(16), R({1, 11, 1, 0, 2, 0, 3, 0, 0xFF, 0xFF}));
}

TEST_F(PanelSimTest, SettingCommandsGetNoAnswerButAreRecorded) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  EXPECT_EQ(m_ctl("last 3"), "error none");
  // These opcodes are never answered but are counted. Each one is sent with parameter op + 100,
  // and "last" returns that parameter in decimal.
  const uint8_t settings[] = {3, 4, 14, 25, 26, 27, 28, 29};
  for (uint8_t op : settings) {
    Command(op, static_cast<uint8_t>(op + 100));
    EXPECT_TRUE(WaitCount(std::to_string(op), "1")) << int(op);
    EXPECT_EQ(m_ctl("last " + std::to_string(op)), std::to_string(op + 100));
    EXPECT_EQ(Next(50)[0], 0) << "opcode " << int(op) << " was answered";
  }
  Command(3, 0x12);
  // "count" also takes the opcode in hex, and "last" keeps only the newest parameter: 0x12 reads
  // as 18.
  EXPECT_TRUE(WaitCount("0x03", "2"));
  EXPECT_EQ(m_ctl("last 3"), "18");
}

TEST_F(PanelSimTest, SelfTestRecordsFollowTheBoardLayoutAndEndWithTheMarker) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  EXPECT_EQ(m_ctl("records count"), "557");
  Command(1);
  // The per-board sensor counts add up to 557 (4×64 + 52 + 48 + 2×64 + 46 + 27), the default
  // record count.
  const uint8_t sensors[] = {64, 64, 64, 64, 52, 48, 64, 64, 46, 27};
  size_t count = 0;
  for (;;) {
    Report r = Next();
    // Report id 0 would mean the stream stopped before the 255 255 marker.
    ASSERT_EQ(r[0], 1) << "after " << count << " records";
    ASSERT_EQ(r[1], 2);
    if (r[2] == 255 && r[3] == 255) break;
    // Board numbers count from 1; sensor numbers stay within the board's sensors.
    ASSERT_GE(r[2], 1);
    ASSERT_LE(r[2], 10);
    EXPECT_GE(r[3], 1);
    EXPECT_LE(r[3], sensors[r[2] - 1]);
    ++count;
  }
  EXPECT_EQ(count, 557u);

  ASSERT_EQ(m_ctl("records clear"), "ok");
  ASSERT_EQ(m_ctl("records add 1 99 0x10 0x20 0 0 0 7"), "ok");
  EXPECT_EQ(m_ctl("records count"), "1");
  Command(1);
  EXPECT_EQ(Next(), R({1, 2, 1, 99, 0x10, 0x20, 0, 0, 0, 7}));
  // A record added by hand is sent byte for byte, and the marker still follows it.
  EXPECT_EQ(Next(), R({1, 2, 255, 255}));
  ASSERT_EQ(m_ctl("records default"), "ok");
  EXPECT_EQ(m_ctl("records count"), "557");
}

TEST_F(PanelSimTest, PenAndButtonsReportTouchStatePresenceAndPositions) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  // With no touch, a type-6 answer with 0 ends the request at once.
  EXPECT_EQ(Ask(5), R({1, 6, 0}));  // no touch: the touch report request ends at once
  ASSERT_EQ(m_ctl("pen down 0x1234 0x0456"), "ok");
  // Touching down sends two unsolicited reports: type 3 with 0, then type 6 with 1 and the
  // position as little-endian words at bytes 6 to 9. For example, 0x1234 becomes 0x34 0x12.
  EXPECT_EQ(Next(), R({1, 3, 0}));
  EXPECT_EQ(Next(), R({1, 6, 1, 0, 0, 0, 0x34, 0x12, 0x56, 0x04}));
  // While touching, the same request answers type 4 with the current position.
  EXPECT_EQ(Ask(5), R({1, 4, 0, 0, 0, 0, 0x34, 0x12, 0x56, 0x04}));
  ASSERT_EQ(m_ctl("pen move 32767 0"), "ok");
  EXPECT_EQ(Ask(5), R({1, 4, 0, 0, 0, 0, 0xFF, 0x7F, 0, 0}));
  ASSERT_EQ(m_ctl("pen up"), "ok");
  // Lifting sends the same two report types in the opposite order, with the opposite flags.
  EXPECT_EQ(Next(), R({1, 6, 0}));
  EXPECT_EQ(Next(), R({1, 3, 1}));
  EXPECT_EQ(Ask(5), R({1, 6, 0}));

  // Each button command sends one type-15 report at once.
  ASSERT_EQ(m_ctl("button 1 1"), "ok");
  EXPECT_EQ(Next(), R({1, 15, 1, 1, 0, 0}));
  ASSERT_EQ(m_ctl("button 2 0"), "ok");
  EXPECT_EQ(Next(), R({1, 15, 0, 0, 1, 0}));

  // "report" sends the given bytes as a raw report, with the first argument as the report id.
  ASSERT_EQ(m_ctl("report 2 5 6"), "ok");
  EXPECT_EQ(Next(), R({2, 5, 6}));
}

TEST_F(PanelSimTest, StopsAnsweringAndAnswersLateOnCommand) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  ASSERT_EQ(m_ctl("mute on"), "ok");
  Command(7);
  // A muted panel still takes the command in, as WaitCount below confirms, but sends nothing back.
  EXPECT_EQ(Next(150)[0], 0);
  EXPECT_TRUE(WaitCount("7", "1"));  // taken in, only not answered
  ASSERT_EQ(m_ctl("mute off"), "ok");
  EXPECT_EQ(Ask(7)[1], 5);

  ASSERT_EQ(m_ctl("delay 300"), "ok");
  auto t0 = Clock::now();
  Command(0);
  // With a 300 ms delay, nothing arrives within 100 ms; the answer comes later. The 280 ms bound
  // below stays a little under the delay asked for.
  EXPECT_EQ(Next(100)[0], 0);
  EXPECT_EQ(Next(3000)[1], 1);
  EXPECT_GE(Clock::now() - t0, 280ms);
  ASSERT_EQ(m_ctl("delay 0"), "ok");
  EXPECT_EQ(Ask(0)[1], 1);
}

TEST_F(PanelSimTest, UnplugFailsTheOpenHandleAndPlugBringsThePanelBack) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  // A read with timeout -1 blocks until something ends it; the 30 ms check confirms it is still
  // pending before the unplug.
  auto pending = std::async(std::launch::async, [&] {
    std::vector<uint8_t> in(64);
    size_t n;
    return m_dev->ReadInputReport(in, -1, &n);
  });
  EXPECT_EQ(pending.wait_for(30ms), std::future_status::timeout);
  ASSERT_EQ(m_ctl("unplug"), "ok");
  // The unplug must end the blocked read with DEVICE_NOT_CONNECTED, and the panel must disappear
  // from enumeration.
  ASSERT_EQ(pending.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(pending.get(), ERROR_CODE_DEVICE_NOT_CONNECTED);
  std::string path;
  EXPECT_EQ(m_bus.EnumerateInterface(0, &path), ERROR_CODE_NO_MORE_ITEMS);

  ASSERT_EQ(m_ctl("plug"), "ok");
  // After "plug", the panel must be opened again through enumeration.
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  EXPECT_EQ(Ask(7)[1], 5);
}

TEST_F(PanelSimTest, RefusesMalformedControlLines) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const char* bad[] = {"bogus", "dip 256", "dip", "dip 0x", "pen down 40000 1", "pen sideways",
                       "button 3 1", "button 1 2", "checksum 0x10000", "version 0x1000000",
                       "devpos 1 2 3", "records add 1 2 3", "mute maybe", "last 256",
                       "report", "delay -1", "calibration 1 2 3 4 5",
                       "calibration corrupt x", "calibration corrupt 1 2",
                       "calibration corrupt 65536"};
  // Every refused line starts with "error ", whatever the detail after it.
  for (const char* line : bad) EXPECT_EQ(m_ctl(line).rfind("error ", 0), 0u) << line;
  EXPECT_EQ(m_ctl(""), "error empty command");
  EXPECT_EQ(m_ctl("ping"), "ok");  // still serving
}

TEST_F(PanelSimTest, EndsCleanlyOnSigtermAndARestartReplacesStaleFiles) {
  ASSERT_NO_FATAL_FAILURE(Start());
  int status = m_sim.Stop(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // A clean stop removes the ".dev" and ".ctl" files and the bare endpoint file.
  EXPECT_NE(access((Endpoint() + ".dev").c_str(), F_OK), 0);
  EXPECT_NE(access((Endpoint() + ".ctl").c_str(), F_OK), 0);
  EXPECT_NE(access(Endpoint().c_str(), F_OK), 0);

  // A killed one leaves its files behind; they are not a present device, and the next
  // one takes their place.
  ASSERT_TRUE(m_sim.Start("panel-sim", {}));
  // Waiting for the file rather than a ping is enough here, since the child is killed straight
  // after.
  ASSERT_TRUE(test::WaitForPath(Endpoint() + ".ctl", 5000));
  m_sim.Kill();
  // The killed child's ".dev" file remains, yet the bus does not list it as a device.
  EXPECT_EQ(access((Endpoint() + ".dev").c_str(), F_OK), 0);
  std::string path;
  EXPECT_EQ(m_bus.EnumerateInterface(0, &path), ERROR_CODE_NO_MORE_ITEMS);
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  EXPECT_EQ(Ask(7)[1], 5);

  // A second one under the same name while the first runs is refused.
  test::CChildProcess twin;
  ASSERT_TRUE(twin.Start("panel-sim", {}));
  ASSERT_TRUE(twin.WaitExit(5000, &status));
  // A second panel-sim under a name already served exits with status 1, and the first one keeps
  // answering.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(Ask(0)[1], 1);
}

}  // namespace
}  // namespace kv
