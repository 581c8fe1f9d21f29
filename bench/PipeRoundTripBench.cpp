// What one driver request costs on the pipe: a full connect-write-read-close transaction
// through CPipeClient/CPipeServer, against the floor of the same transaction done bare: a
// SOCK_SEQPACKET connect, send, receive and close against a plain accept-echo-close loop.
// Both echo from a second thread, as the service does.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchRuns.h"
#include "bench/Percentile.h"
#include "platform/Paths.h"
#include "platform/PipeClient.h"
#include "platform/PipeServer.h"

namespace {

using kv::bench::P99;

// A request of the size the driver link sends most: 16 header + 24 in + 8 out descriptor +
// 24 out + 8 trailing bytes.
constexpr size_t MESSAGE_SIZE = 80;

// mkdtemp fills in the XXXXXX of tmpl's own buffer, so tmpl holds the created directory's name; an
// empty string means it failed. Each caller removes the directory when done.
std::string ScratchDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kvbench-XXXXXX").string();
  return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

void BM_BareSocketTransaction(benchmark::State& state) {
  const std::string dir = ScratchDir();
  if (dir.empty()) return state.SkipWithError("mkdtemp failed");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = dir + "/bare";
  // address was zeroed above, so the bytes after the copied path end it.
  std::copy(path.begin(), path.end(), address.sun_path);
  const auto* where = reinterpret_cast<const sockaddr*>(&address);
  const int listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (listener < 0 || bind(listener, where, sizeof address) != 0 || listen(listener, 16) != 0) {
    if (listener >= 0) close(listener);
    std::filesystem::remove_all(dir);
    return state.SkipWithError("listening socket failed");
  }
  // Each accepted connection gets one receive, one echo and a close, the same
  // one-transaction-per-connection shape as the service. The loop ends when accept4 fails, which
  // the shutdown below brings about.
  std::thread echo([listener] {
    uint8_t buf[1024];
    for (int fd; (fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; close(fd)) {
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      // MSG_NOSIGNAL keeps a client that has already gone from raising SIGPIPE in this thread.
      if (n > 0) send(fd, buf, static_cast<size_t>(n), MSG_NOSIGNAL);
    }
  });
  // msg is also the receive buffer, so each round trip overwrites it with its own echo.
  std::vector<uint8_t> msg(MESSAGE_SIZE, 0x5A);
  for (auto _ : state) {
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    // SOCK_SEQPACKET keeps message boundaries, so one recv returns the whole 80-byte echo or the
    // transaction counts as failed.
    const bool ok = fd >= 0 && connect(fd, where, sizeof address) == 0 &&
                    send(fd, msg.data(), msg.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(msg.size()) &&
                    recv(fd, msg.data(), msg.size(), 0) == static_cast<ssize_t>(msg.size());
    if (fd >= 0) close(fd);
    if (!ok) {
      state.SkipWithError("bare transaction failed");
      break;
    }
  }
  shutdown(listener, SHUT_RDWR);  // ends the accept
  echo.join();
  // The listener is closed only after the join, so its descriptor stays valid while the echo
  // thread may still be inside accept4.
  close(listener);
  std::filesystem::remove_all(dir);
}

void BM_PipeTransaction(benchmark::State& state) {
  std::string tmpl = ScratchDir();
  if (tmpl.empty()) return state.SkipWithError("mkdtemp failed");
  const kv::CPaths paths = kv::CPaths::UnderPrefix(tmpl);
  const char* const name = "\\\\.\\pipe\\{kv-bench}";
  {
    kv::CPipeServer server(paths, name);
    if (server.Create() != 0) {
      state.SkipWithError("pipe server could not be created");
      std::filesystem::remove_all(tmpl);
      return;
    }
    // serve holds server by reference, so the join must come before the scope ends.
    std::thread serve([&server] {
      std::vector<uint8_t> buf(1024);
      // The server reconnects for every request and leaves the loop on the first failing Connect
      // or Read.
      while (server.Connect(nullptr) == 0) {
        size_t n = 0;
        if (server.Read(buf.data(), buf.size(), &n, -1) != 0) break;
        if (n > 0) server.Write(buf.data(), n);
        server.Disconnect();
      }
    });
    std::vector<uint8_t> msg(MESSAGE_SIZE, 0x5A);
    kv::CPipeClient client(paths, name);
    for (auto _ : state) {
      size_t n = 0;
      if (client.Open() != 0 || client.Write(msg.data(), msg.size(), &n) != 0 ||
          client.Read(msg.data(), msg.size(), &n, -1) != 0 || n != msg.size()) {
        state.SkipWithError("transaction failed");
        break;
      }
      // Closing after each transaction makes the next Open a fresh connection, matching the bare
      // loop.
      client.Close();
    }
    // Also closes the client when the loop left through break.
    client.Close();
    server.Stop();
    serve.join();
  }
  std::filesystem::remove_all(tmpl);
}

// Real time is used because each transaction waits on the echo thread. The p99 is taken over the
// repetitions' times.
BENCHMARK(BM_BareSocketTransaction)
    ->Repetitions(kv::bench::Runs(25))
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", P99)
    ->UseRealTime();
BENCHMARK(BM_PipeTransaction)
    ->Repetitions(kv::bench::Runs(25))
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", P99)
    ->UseRealTime();

}  // namespace
