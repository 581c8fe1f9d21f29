// The control channel client against peers that are not well-behaved stand-ins: nothing
// there, a socket left by a dead one, one that never answers, one that hangs up, and one
// that sends without end. kvsimctl's exit status rests on telling these apart.
#include "sim/ControlChannelClient.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "common/SystemError.h"
#include "platform/posix/LocalSocket.h"
#include "tests/support/TempPrefix.h"

namespace kv {
namespace {

class ControlChannelClientTest : public ::testing::Test {
 protected:
  std::string Path() const { return m_prefix.Dir() + "/peer.ctl"; }
  void Listen() {
    ASSERT_EQ(ListenLocal(Path(), 0600, 4, &m_listen, SOCK_STREAM), ERROR_CODE_SUCCESS);
  }
  // The peer's end of the one connection, once the client is connected.
  CUniqueFd Accept() {
    for (int i = 0; i < 5000; ++i) {
      CUniqueFd fd(accept4(m_listen.Get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (fd.Valid()) return fd;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return CUniqueFd();
  }

  test::CTempPrefix m_prefix;
  CUniqueFd m_listen;
};

TEST_F(ControlChannelClientTest, NothingThereOrAStaleSocketIsNotFound) {
  CControlChannelClient client;
  uint32_t error = 0;
  EXPECT_FALSE(client.Connect(Path(), &error));
  EXPECT_EQ(error, ERROR_CODE_FILE_NOT_FOUND);
  Listen();
  m_listen.Reset();  // the socket file stays, nobody listens: a stand-in that died
  EXPECT_FALSE(client.Connect(Path(), &error));
  EXPECT_EQ(error, ERROR_CODE_FILE_NOT_FOUND);
  EXPECT_FALSE(client.Connect(std::string(200, 'x'), &error));
  EXPECT_EQ(error, ERROR_CODE_INVALID_PARAMETER);
  EXPECT_EQ(client("help"), "<send failed>");
}

TEST_F(ControlChannelClientTest, SilenceHangUpAndEndlessBytesAreNoReply) {
  Listen();
  CControlChannelClient client(200);
  ASSERT_TRUE(client.Connect(Path()));
  CUniqueFd peer = Accept();
  ASSERT_TRUE(peer.Valid());
  EXPECT_EQ(client("help"), "<no reply>");
  // Two replies in one packet are two lines.
  ASSERT_EQ(send(peer.Get(), "one\ntwo\n", 8, MSG_NOSIGNAL), 8);
  EXPECT_EQ(client.ReadLine(), "one");
  EXPECT_EQ(client.ReadLine(), "two");
  // More than any reply without a line end: the client gives up instead of growing.
  std::thread flood([&] {
    const std::string chunk(64 * 1024, 'a');
    while (send(peer.Get(), chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
    }
  });
  EXPECT_EQ(client.ReadLine(), "<reply too long>");
  EXPECT_EQ(client.ReadLine(), "<closed>");
  flood.join();  // the client's close ends the peer's sending
  for (const char* reply : {"<no reply>", "<closed>", "<reply too long>", "<send failed>"}) {
    EXPECT_TRUE(CControlChannelClient::IsNoReply(reply)) << reply;
    EXPECT_FALSE(CControlChannelClient::IsErrorReply(reply)) << reply;
  }
  EXPECT_TRUE(CControlChannelClient::IsErrorReply("error unknown command"));
  EXPECT_FALSE(CControlChannelClient::IsErrorReply("errors 3"));

  ASSERT_TRUE(client.Connect(Path()));
  Accept().Reset();  // hangs up without a word
  EXPECT_TRUE(CControlChannelClient::IsNoReply(client("help")));
}

}  // namespace
}  // namespace kv
