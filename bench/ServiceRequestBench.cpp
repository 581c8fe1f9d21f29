// One control-pipe request through the real service to the driver stand-in, against a bare
// connect-write-read-close round trip on our own pipe with an echo server in this process.
// The service sleeps 10 ms after each accept, so request minus bare minus 10 ms is its own
// overhead.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <thread>
#include <vector>

#include "bench/BenchRuns.h"
#include "bench/Percentile.h"
#include "common/CommandCodes.h"
#include "common/PipeNames.h"
#include "common/PipeRequest.h"
#include "platform/PipeClient.h"
#include "platform/PipeServer.h"
#include "tests/support/TempPrefix.h"
#include "tests/tabrix/SimSystem.h"

namespace {

using kv::bench::P99;

using namespace kv;

// Members build in order, prefix first; m_bReady is true only if the driver, the service and the
// device path request each succeed, in that order.
struct System {
  test::CTempPrefix m_prefix;
  test::CSimSystem m_sim{m_prefix};
  bool m_bReady = false;

  System() {
    m_bReady = m_sim.StartDriver() && m_sim.StartService() && SetDevicePath();
  }

  bool SetDevicePath() {
    // A zeroed 260-byte field; the name is copied without its terminator (sizeof - 1), and the
    // zeros after it end the string.
    std::array<uint8_t, 260> path{};
    const char name[] = "\\\\.\\kvtpd700";
    std::copy(name, name + sizeof name - 1, path.begin());
    std::vector<uint8_t> message;
    return PipeRequest::Build(COMMAND_SET_DEVICE_PATH, path, 260, &message) &&
           Transact(CONTROL_PIPE_NAME, &message);
  }

  // The same buffer carries the request out and the reply back, and the reply must fill it
  // exactly; a fresh connection per call, with a 5,000 ms read timeout.
  bool Transact(const char* pipe, std::vector<uint8_t>* message) {
    CPipeClient client(m_prefix.Paths(), pipe);
    if (client.Open() != 0) return false;
    size_t written = 0, read = 0;
    bool ok = client.Write(message->data(), message->size(), &written) == 0 &&
              written == message->size() &&
              client.Read(message->data(), message->size(), &read, 5000) == 0 &&
              read == message->size();
    client.Close();
    return ok;
  }
};

// Function-local static, so the driver and service start on first use and serve every repetition.
System& TheSystem() {
  static System system;
  return system;
}

void BM_ServiceGetDriverInfo(benchmark::State& state) {
  System& system = TheSystem();
  if (!system.m_bReady) {
    state.SkipWithError("pansvc or kvtpd-sim did not start");
    return;
  }
  std::array<uint8_t, 24> zeros{};
  for (auto _ : state) {
    std::vector<uint8_t> message;
    PipeRequest::Build(COMMAND_GET_DRIVER_INFO, zeros, 24, &message);
    // Status starts nonzero, so only a reply that is parsed and carries 0 counts as success.
    uint32_t status = 1;
    if (!system.Transact(CONTROL_PIPE_NAME, &message) ||
        !PipeRequest(message).Status(&status) || status != 0) {
      state.SkipWithError("request failed");
      break;
    }
  }
}
BENCHMARK(BM_ServiceGetDriverInfo)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(kv::bench::Runs(40))
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", P99);

// Our own pipe with an echo thread, set up once like the service's and proven serving before
// any request is timed: a first request must not race the thread's start.
struct Echo {
  test::CTempPrefix m_prefix;
  CPipeServer m_server{m_prefix.Paths(), "bench-echo"};
  std::thread m_thread;
  bool m_bReady = false;

  Echo() {
    if (m_server.Create() != 0) return;
    // One client per connection: one read of up to 1,024 bytes with a 1,000 ms timeout, echoed
    // back, then disconnect; the loop ends when Connect fails.
    m_thread = std::thread([this] {
      std::vector<uint8_t> buffer(1024);
      PeerCredentials peer;
      while (m_server.Connect(&peer) == 0) {
        size_t read = 0;
        if (m_server.Read(buffer.data(), buffer.size(), &read, 1000) == 0 && read > 0)
          m_server.Write(buffer.data(), read);
        m_server.Disconnect();
      }
    });
    // 64 bytes of 0x5A must come back whole; the same RoundTrip is what the benchmark times.
    std::vector<uint8_t> message(64, 0x5A);
    m_bReady = RoundTrip(&message);
  }

  ~Echo() {
    // Stop is called before join, since the thread exits only once Connect fails; joinable is
    // false when Create failed and no thread was started.
    m_server.Stop();
    if (m_thread.joinable()) m_thread.join();
  }

  bool RoundTrip(std::vector<uint8_t>* message) {
    // Open, write, read and close on each call: the bare cost of one connection per request, the
    // same shape Transact gives the service's requests.
    CPipeClient client(m_prefix.Paths(), "bench-echo");
    size_t written = 0, read = 0;
    bool ok = client.Open() == 0 && client.Write(message->data(), message->size(), &written) == 0 &&
              client.Read(message->data(), message->size(), &read, 5000) == 0 && read == message->size();
    client.Close();
    return ok;
  }
};

void BM_BareConnectPerRequest(benchmark::State& state) {
  static Echo echo;
  if (!echo.m_bReady) {
    state.SkipWithError("echo pipe not serving");
    return;
  }
  std::array<uint8_t, 24> zeros{};
  std::vector<uint8_t> message;
  // Built once; the echo writes the same bytes back into it, so every iteration sends the
  // identical request.
  PipeRequest::Build(COMMAND_GET_DRIVER_INFO, zeros, 24, &message);
  for (auto _ : state) {
    if (!echo.RoundTrip(&message)) {
      state.SkipWithError("round trip failed");
      break;
    }
  }
}
BENCHMARK(BM_BareConnectPerRequest)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(kv::bench::Runs(40))
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", P99);

}  // namespace
