// pansvc and kvtpd-sim as real processes: requests through the pipes reach the stand-in,
// waits and faults behave, nothing hangs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <future>
#include <thread>

#include "common/LittleEndian.h"
#include "common/SystemError.h"
#include "platform/PipeClient.h"
#include "tests/service/SystemFixture.h"

namespace kv::test {
namespace {

using namespace std::chrono_literals;

// A zeroed 36-byte settings record with the rotation stored as a little-endian u16 at offset 24,
// the field the tests later read back through Ctl("settings").
std::vector<uint8_t> Rotation(uint16_t degrees) {
  std::vector<uint8_t> in(36, 0);
  WriteU16(in.data() + 24, degrees);
  return in;
}

class PansvcSystemTest : public CSystemFixture {
 protected:
  void SetUp() override { StartAll(); }
};

TEST_F(PansvcSystemTest, SettingsAndTouchPointsReachTheStandIn) {
  // Before command 13 nothing reaches the driver.
  EXPECT_EQ(Send(COMMAND_GET_DRIVER_INFO, std::vector<uint8_t>(24), 24).m_uStatus,
            ERROR_CODE_FILE_NOT_FOUND);
  // SetPath sends command 13. Before it the service has no device to open, which is why the first
  // request above fails with file-not-found.
  ASSERT_EQ(SetPath(), 0u);
  RequestAnswer info = Send(COMMAND_GET_DRIVER_INFO, std::vector<uint8_t>(24), 24);
  EXPECT_EQ(info.m_uStatus, 0u);
  EXPECT_EQ(info.m_uReturned, 24u);
  // The version text is NUL-terminated at the start of the 24-byte output, and a u16 sits at
  // offset 22.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.m_out.data())), "1.0.0.0");
  EXPECT_EQ(ReadU16(info.m_out.data() + 22), 0x0100);

  RequestAnswer rot = Send(COMMAND_SET_ROTATION, Rotation(270), 36);
  EXPECT_EQ(rot.m_uStatus, 0u);
  EXPECT_EQ(ReadU16(rot.m_out.data() + 24), 270);
  // Ctl("settings") returns the record as hex, two characters per byte, so offset 24 starts at
  // character 48. 270 = 0x010E, stored little-endian, reads "0e01".
  EXPECT_EQ(Ctl("settings").substr(48, 4), "0e01");  // 270 at offset 24

  ASSERT_EQ(Ctl("touch 1000 2000"), "ok");
  RequestAnswer read = Send(COMMAND_READ_TOUCH_POINT, std::vector<uint8_t>(24), 24);
  EXPECT_EQ(ReadI32(read.m_out.data()), 1000);
  // 1000 = 0x3E8 and 2000 = 0x7D0 as little-endian i32 give e8030000d0070000. A read leaves them
  // in place, while a take sets both to -1, all ff.
  EXPECT_EQ(Ctl("touchpoint").substr(0, 16), "e8030000d0070000");
  RequestAnswer take = Send(COMMAND_TAKE_TOUCH_POINT, std::vector<uint8_t>(24), 24);
  EXPECT_EQ(ReadI32(take.m_out.data() + 4), 2000);
  EXPECT_EQ(Ctl("touchpoint").substr(0, 16), "ffffffffffffffff");

  RequestAnswer mode = Send(COMMAND_SET_TOUCH_MODE, {1, 0}, 0);
  EXPECT_EQ(mode.m_uStatus, 0u);
  EXPECT_EQ(mode.m_raw.size(), 34u);
  EXPECT_EQ(Ctl("touchmode"), "1");
  // The status wait does not belong on the control pipe: the driver refuses code 0.
  EXPECT_EQ(Send(COMMAND_WAIT_STATUS, std::vector<uint8_t>(24), 24).m_uStatus,
            ERROR_CODE_INVALID_FUNCTION);
  // After refusing the wait, the control pipe still serves ordinary requests.
  EXPECT_EQ(Send(COMMAND_GET_DRIVER_INFO, std::vector<uint8_t>(24), 24).m_uStatus, 0u);
}

TEST_F(PansvcSystemTest, MalformedMessagesAreEchoedOrDropped) {
  ASSERT_EQ(SetPath(), 0u);
  std::vector<uint8_t> m = CRequestClient::Build(COMMAND_SET_ROTATION, Rotation(90), 36);
  // Overwriting the total length at offset 0 makes it disagree with the bytes sent. The service
  // echoes the message with 87 at offset 4 and does not run it, so the rotation stays 0000.
  WriteU32(m.data(), 999);  // wrong total length
  ASSERT_EQ(CRequestClient::Transact(m_paths, CONTROL_PIPE_NAME, &m, 5000), 0u);
  EXPECT_EQ(ReadU32(m.data() + 4), ERROR_CODE_INVALID_PARAMETER);
  EXPECT_EQ(Ctl("settings").substr(48, 4), "0000");  // not executed

  // Below 8 bytes there is no room for a status, so the message comes back byte for byte.
  std::vector<uint8_t> tiny{5, 0, 0, 0, 0, 0};  // total 5 of 6 bytes: below 8, unchanged
  ASSERT_EQ(CRequestClient::Transact(m_paths, CONTROL_PIPE_NAME, &tiny, 5000), 0u);
  EXPECT_EQ(tiny, (std::vector<uint8_t>{5, 0, 0, 0, 0, 0}));

  // Longer than the service reads: cut at 1024 bytes, which fails the length check.
  std::vector<uint8_t> big(1500, 0);
  WriteU32(big.data(), 1500);
  // The last argument lets the client accept up to 1500 bytes back. The reply is 1024 bytes long,
  // and the stated 1500 no longer matches that length.
  ASSERT_EQ(CRequestClient::Transact(m_paths, CONTROL_PIPE_NAME, &big, 5000, 1500), 0u);
  EXPECT_EQ(big.size(), 1024u);
  EXPECT_EQ(ReadU32(big.data() + 4), ERROR_CODE_INVALID_PARAMETER);
}

// Well-formed requests carrying values the driver cannot mean are refused with 87 and never
// reach it; the edges of each field's set pass.
TEST_F(PansvcSystemTest, OutOfRangeFieldsAreRefusedBeforeTheDriver) {
  ASSERT_EQ(SetPath(), 0u);
  // Places the given bytes at an offset inside an otherwise zero 36-byte record.
  auto settings = [](size_t offset, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> in(36, 0);
    std::copy(bytes.begin(), bytes.end(), in.begin() + static_cast<long>(offset));
    return in;
  };
  struct Case {
    uint32_t m_uCommand;
    std::vector<uint8_t> m_in;
    uint32_t m_uOutSize;
    bool m_bAccepted;
  } cases[] = {
      {COMMAND_SET_ROTATION, Rotation(1579), 36, false},
      {COMMAND_SET_ROTATION, Rotation(45), 36, false},
      {COMMAND_SET_ROTATION, Rotation(270), 36, true},
      {COMMAND_SET_INPUT_ENABLE, settings(0, {2}), 36, false},
      {COMMAND_SET_INPUT_ENABLE, settings(0, {1}), 36, true},
      {COMMAND_SET_PEN_BUTTON_MODE, settings(26, {3, 0x00}), 36, false},
      {COMMAND_SET_PEN_BUTTON_MODE, settings(26, {2, 0x80}), 36, true},
      {COMMAND_SET_PEN_BUTTON_MODE, settings(26, {0, 0x02}), 36, false},
      {COMMAND_SET_PEN_BUTTON_MODE, settings(26, {1, 0x81}), 36, true},  // 0x8101, Windows 7
      {COMMAND_SET_CALIBRATION, settings(1, {7}), 36, false},
      {COMMAND_SET_CALIBRATION_SWITCH, settings(1, {0xFF}), 36, false},
      {COMMAND_SET_PANEL_STATE, settings(28, {4, 0, 0, 0}), 36, false},
      {COMMAND_SET_PANEL_STATE, settings(28, {3, 0, 2, 0}), 36, false},
      {COMMAND_SET_PANEL_STATE, settings(28, {3, 0, 1, 0}), 36, true},
      {COMMAND_SET_TOUCH_MODE, {2, 0}, 0, false},
      {COMMAND_SET_TOUCH_MODE, {1}, 0, false},  // too short to hold the field
      {COMMAND_SET_TOUCH_MODE, {1, 0}, 0, true},
  };
  for (const Case& c : cases) {
    // The snapshots come from the state left by earlier cases. An accepted case must therefore
    // differ from what the cases before it set, or EXPECT_NE fails.
    const std::string before = Ctl("settings") + Ctl("touchmode");
    RequestAnswer a = Send(c.m_uCommand, c.m_in, c.m_uOutSize);
    // A zero transport code means the pipe exchange itself worked, so the status below is the
    // service's answer.
    ASSERT_EQ(a.m_uTransport, 0u);
    const std::string after = Ctl("settings") + Ctl("touchmode");
    if (c.m_bAccepted) {
      EXPECT_EQ(a.m_uStatus, 0u) << c.m_uCommand;
      EXPECT_NE(after, before) << c.m_uCommand;
    } else {
      EXPECT_EQ(a.m_uStatus, ERROR_CODE_INVALID_PARAMETER) << c.m_uCommand;
      EXPECT_EQ(after, before) << c.m_uCommand;
    }
  }
}

// A client that connects and sends nothing gets no answer and is dropped after the pipe's
// time-out (200 ms here), so the next client is served.
TEST_F(PansvcSystemTest, SilentClientIsDisconnectedAfterTheTimeOut) {
  ASSERT_EQ(SetPath(), 0u);
  CPipeClient silent(m_paths, CONTROL_PIPE_NAME);
  // Opens the control pipe without ever sending a request.
  ASSERT_EQ(silent.Open(), 0u);
  auto start = std::chrono::steady_clock::now();
  uint8_t buf[64];
  size_t read = 99;
  // The 5000 ms read limit is far above the service's 200 ms, so returning in under 2 s shows that
  // the service dropped the client. Either an error or a zero-byte read counts.
  uint32_t rc = silent.Read(buf, sizeof buf, &read, 5000);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(rc != 0 || read == 0) << rc;
  EXPECT_LT(waited, 2s);
  silent.Close();
  EXPECT_EQ(Send(COMMAND_GET_DRIVER_INFO, std::vector<uint8_t>(24), 24).m_uStatus, 0u);
}

TEST_F(PansvcSystemTest, PendingWaitLeavesTheControlPipeFreeAndEndsOnChangeAndCancel) {
  ASSERT_EQ(SetPath(), 0u);
  // Wait blocks until the status changes, so it runs on another thread. CtlBecomes polls until a
  // wait is reported pending, which guarantees the control requests below overlap it.
  auto wait = std::async(std::launch::async, [&] { return Wait(); });
  ASSERT_TRUE(CtlBecomes("waiting", "1"));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Send(COMMAND_SET_ROTATION, Rotation(90), 36).m_uStatus, 0u);
  ASSERT_EQ(Ctl("status 0x10"), "ok");
  RequestAnswer changed = wait.get();
  EXPECT_EQ(changed.m_uStatus, 0u);
  // The new status value appears at offset 16 of the wait's output.
  EXPECT_EQ(ReadU32(changed.m_out.data() + 16), 0x10u);

  auto second = std::async(std::launch::async, [&] { return Wait(); });
  ASSERT_TRUE(CtlBecomes("waiting", "1"));
  // A cancel ends the wait with status 0, unlike a path change, which ends it with 995.
  EXPECT_EQ(Send(COMMAND_CANCEL_STATUS_WAIT, std::vector<uint8_t>(24), 24).m_uStatus, 0u);
  ASSERT_EQ(second.wait_for(3s), std::future_status::ready);
  EXPECT_EQ(second.get().m_uStatus, 0u);
}

TEST_F(PansvcSystemTest, NewDevicePathEndsAPendingWaitWith995) {
  ASSERT_EQ(SetPath(), 0u);
  auto wait = std::async(std::launch::async, [&] { return Wait(); });
  ASSERT_TRUE(CtlBecomes("waiting", "1"));
  // Resending the path while a device is open closes the handle the wait is blocked on, so the
  // wait fails with ERROR_CODE_OPERATION_ABORTED.
  EXPECT_EQ(SetPath(), 0u);  // reopens the same device at once
  ASSERT_EQ(wait.wait_for(3s), std::future_status::ready);
  EXPECT_EQ(wait.get().m_uStatus, ERROR_CODE_OPERATION_ABORTED);
  EXPECT_EQ(Send(COMMAND_GET_DRIVER_INFO, std::vector<uint8_t>(24), 24).m_uStatus, 0u);
  // A fresh wait works on the reopened handle and sees the next status change.
  auto again = std::async(std::launch::async, [&] { return Wait(); });
  ASSERT_TRUE(CtlBecomes("waiting", "1"));
  ASSERT_EQ(Ctl("status 0x20"), "ok");
  EXPECT_EQ(ReadU32(again.get().m_out.data() + 16), 0x20u);
}

TEST_F(PansvcSystemTest, StoppingTheServiceEndsAPendingWaitWithinASecond) {
  ASSERT_EQ(SetPath(), 0u);
  auto wait = std::async(std::launch::async, [&] { return Wait(); });
  ASSERT_TRUE(CtlBecomes("waiting", "1"));
  auto start = std::chrono::steady_clock::now();
  // SIGTERM must let the service exit normally. The pending client then sees either a broken pipe
  // or 995.
  int status = m_service.Stop(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status)) << status;
  ASSERT_EQ(wait.wait_for(1s), std::future_status::ready);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  RequestAnswer a = wait.get();
  EXPECT_TRUE(a.m_uTransport != 0 || a.m_uStatus == ERROR_CODE_OPERATION_ABORTED);
}

TEST_F(PansvcSystemTest, DriverFailuresAreReportedAndTheNextRequestRecovers) {
  ASSERT_EQ(SetPath(), 0u);
  // Makes the next driver call fail with 31. A settings change reads the record before writing it,
  // so it is the read that fails, and the retry below succeeds.
  ASSERT_EQ(Ctl("fail 31 1"), "ok");
  RequestAnswer failed = Send(COMMAND_SET_ROTATION, Rotation(180), 36);
  EXPECT_EQ(failed.m_uStatus, 31u);  // the settings read failed: nothing written
  EXPECT_EQ(Ctl("settings").substr(48, 4), "0000");
  EXPECT_EQ(Send(COMMAND_SET_ROTATION, Rotation(180), 36).m_uStatus, 0u);
  // 180 = 0xB4, little-endian "b400".
  EXPECT_EQ(Ctl("settings").substr(48, 4), "b400");

  ASSERT_EQ(Ctl("unplug"), "ok");
  // The first request after the unplug fails with whatever the open handle reports. The service
  // then closes the device, and later opens fail with file-not-found until the plug.
  uint32_t unplugged = Send(COMMAND_GET_DRIVER_INFO, std::vector<uint8_t>(24), 24).m_uStatus;
  EXPECT_NE(unplugged, 0u);
  EXPECT_EQ(Send(COMMAND_GET_DRIVER_INFO, std::vector<uint8_t>(24), 24).m_uStatus,
            ERROR_CODE_FILE_NOT_FOUND);
  ASSERT_EQ(Ctl("plug"), "ok");
  ASSERT_TRUE(WaitForPath(Device(), 3000));
  EXPECT_EQ(Send(COMMAND_GET_DRIVER_INFO, std::vector<uint8_t>(24), 24).m_uStatus, 0u);
}

TEST_F(PansvcSystemTest, KilledAndRestartedStandInWhileRequestsFlow) {
  ASSERT_EQ(SetPath(), 0u);
  std::atomic<bool> stop{false};
  std::atomic<int> ok{0}, failed{0}, transport{0};
  std::thread traffic([&] {
    uint16_t deg = 0;
    while (!stop) {
      // Rotation cycles 90, 180, 270, 0. A transport error would mean the pipe to the service
      // broke, while a nonzero status is a driver-side failure during the outage.
      RequestAnswer a = Send(COMMAND_SET_ROTATION, Rotation(deg = (deg + 90) % 360), 36);
      if (a.m_uTransport) ++transport;
      else if (a.m_uStatus) ++failed;
      else ++ok;
    }
  });
  std::this_thread::sleep_for(100ms);
  m_sim.Kill();
  std::this_thread::sleep_for(100ms);
  // StartSim must succeed even though the killed process left its endpoint behind.
  ASSERT_TRUE(StartSim());  // replaces the endpoint the killed one left behind
  std::this_thread::sleep_for(100ms);
  stop = true;
  traffic.join();
  // The service must stay reachable throughout the outage. Requests must also succeed before the
  // kill and after the restart, and fail in between.
  EXPECT_EQ(transport.load(), 0);
  EXPECT_GT(failed.load(), 0);
  EXPECT_GT(ok.load(), 0);
  RequestAnswer last = Send(COMMAND_SET_ROTATION, Rotation(90), 36);
  EXPECT_EQ(last.m_uStatus, 0u);
  // 90 = 0x5A, little-endian "5a00".
  EXPECT_EQ(Ctl("settings").substr(48, 4), "5a00");
}

// The guest account gets nothing executed.
TEST_F(PansvcSystemTest, NobodyIsRefused) {
  ASSERT_EQ(SetPath(), 0u);
  // Opens the directory so that a process running as another user can reach the paths under it.
  ASSERT_EQ(chmod(m_prefix.Dir().c_str(), 0755), 0);
  pid_t pid = fork();
  if (pid == 0) {
    // The group is dropped before the user, because once the user id is unprivileged the group can
    // no longer be changed. Exit code 10 marks a failed drop.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
    RequestAnswer a = CRequestClient::Send(m_paths, CONTROL_PIPE_NAME, COMMAND_SET_ROTATION,
                                           Rotation(90), 36, 2000);
    // The child exits 0 only when the exchange itself failed, meaning the service would not serve
    // it. The parent also checks that the rotation is still 0000.
    _exit(a.m_uTransport != 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Ctl("settings").substr(48, 4), "0000");
}

// Eight clients at once: every request is answered, and each answer is its own.
TEST_F(PansvcSystemTest, EightParallelClientsLoseNoRequest) {
  ASSERT_EQ(SetPath(), 0u);
  std::atomic<int> answered{0}, wrong{0};
  std::vector<std::thread> clients;
  auto until = std::chrono::steady_clock::now() + 3s;
  for (int c = 0; c < 8; ++c) {
    clients.emplace_back([&, c] {
      for (uint16_t i = 0; std::chrono::steady_clock::now() < until; ++i) {
        // A ratio is any number to the service: each request carries its own.
        const int32_t ratio = c * 100000 + i;
        std::vector<uint8_t> in(36, 0);
        // Byte 1 is set to 1, a value the range check accepts; 7 there is refused.
        in[1] = 1;
        WriteI32(in.data() + 8, ratio);
        RequestAnswer a = Send(COMMAND_SET_CALIBRATION, in, 36);
        // The answer echoes the record with the ratio at offset 8, so an answer meant for another
        // request shows up as a mismatch.
        if (a.m_uTransport || a.m_uStatus || ReadI32(a.m_out.data() + 8) != ratio) ++wrong;
        else ++answered;
      }
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(wrong.load(), 0);
  // More than five answered requests per client in the 3 s window.
  EXPECT_GT(answered.load(), 8 * 5);
  RecordProperty("answered", answered.load());
}

}  // namespace
}  // namespace kv::test
