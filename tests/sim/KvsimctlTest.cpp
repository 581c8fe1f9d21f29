// kvsimctl as a person or a script runs it, against the driver stand-in under a temporary
// KV_PREFIX: it finds the control channel by the prefix, prints each answer, stops at an
// error answer, and tells an error answer, an unreachable stand-in and a bad command line
// apart by its exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/kvtpd/KvtpdChannel.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempPrefix.h"

namespace kv {
namespace {

struct Outcome {
  int m_iStatus = -1;
  std::string m_sOut;
  std::string m_sErr;
};

std::string Quote(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class KvsimctlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_standIn.Start("kvtpd-sim"));
    ASSERT_TRUE(test::WaitForPath(Channel(), 10000)) << "kvtpd-sim did not come up";
  }

  std::string Channel() const { return sim::KvtpdControlChannel(m_prefix.Paths(), "kvtpd700"); }

  // kvsimctl with these arguments; KV_PREFIX comes from the test's environment.
  Outcome Kvsimctl(const std::vector<std::string>& args) {
    const std::string errFile = m_prefix.Dir() + "/kvsimctl.err";
    std::string command = Quote(test::CChildProcess::BinaryPath("kvsimctl"));
    for (const std::string& a : args) command += " " + Quote(a);
    Outcome run;
    FILE* pipe = popen((command + " 2>" + Quote(errFile)).c_str(), "r");
    if (!pipe) return run;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) run.m_sOut.append(chunk, n);
    const int status = pclose(pipe);
    run.m_iStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::stringstream err;
    err << std::ifstream(errFile).rdbuf();
    run.m_sErr = err.str();
    return run;
  }

  test::CTempPrefix m_prefix;
  test::CChildProcess m_standIn;
};

TEST_F(KvsimctlTest, AnswersAndExitStatus) {
  struct Case {
    std::vector<std::string> m_args;
    int m_iStatus;
    const char* m_pszOut;  // stdout, exactly
    const char* m_pszErr;  // a part of stderr ("" for none at all)
  } cases[] = {
      // Each line's answer on its own line; the touch reached the driver's record.
      {{"kvtpd", "touch 100 0x200", "touchpoint"}, 0,
       "ok\n640000000002000000000000000000000000000000000000\n", ""},
      {{"--path", "", "kvtpd", "waiting"}, 64, "", "--path"},
      // An error answer is printed, said on stderr, and ends the run: "touch 5 5" never went.
      {{"kvtpd", "reboot", "touch 5 5"}, 1, "error unknown command\n", "kvtpd answered an error to \"reboot\""},
      {{"kvtpd", "touch 1"}, 1, "error usage: touch X Y\n", "kvtpd answered an error"},
      // Nobody serves a device of that name.
      {{"--name", "kvtpd800", "kvtpd", "waiting"}, 2, "", "cannot reach kvtpd"},
      // Bad command lines never reach the stand-in.
      {{"kvtpd"}, 64, "", "no command line"},
      {{"printer", "help"}, 64, "", "unknown stand-in printer"},
      {{"--name", "../kvtpd700", "kvtpd", "help"}, 64, "", "bad name"},
      {{"kvtpd", "status 1\nstatus 2"}, 64, "", "line end"},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& a : c.m_args) label += "[" + a + "]";
    Outcome run = Kvsimctl(c.m_args);
    EXPECT_EQ(run.m_iStatus, c.m_iStatus) << label << " " << run.m_sErr;
    EXPECT_EQ(run.m_sOut, c.m_pszOut) << label;
    if (*c.m_pszErr) EXPECT_NE(run.m_sErr.find(c.m_pszErr), std::string::npos) << label << ": " << run.m_sErr;
    else EXPECT_EQ(run.m_sErr, "") << label;
  }
  // The line after the error answer never reached the stand-in.
  EXPECT_EQ(Kvsimctl({"kvtpd", "touchpoint"}).m_sOut, "640000000002000000000000000000000000000000000000\n");
}

TEST_F(KvsimctlTest, HelpListsTheCommandsAtTheGivenPath) {
  Outcome run = Kvsimctl({"--path", Channel(), "kvtpd", "help", "help info"});
  EXPECT_EQ(run.m_iStatus, 0) << run.m_sErr;
  EXPECT_EQ(run.m_sOut.rfind("help [COMMAND] | touch X Y | status FLAGS | ", 0), 0u) << run.m_sOut;
  EXPECT_NE(run.m_sOut.find("\ninfo TEXT W1 W2 W3: "), std::string::npos) << run.m_sOut;
}

TEST_F(KvsimctlTest, StandInGoneIsUnreachable) {
  m_standIn.Stop();
  Outcome run = Kvsimctl({"kvtpd", "help"});
  EXPECT_EQ(run.m_iStatus, 2);
  EXPECT_EQ(run.m_sOut, "");
  EXPECT_NE(run.m_sErr.find("cannot reach kvtpd at " + Channel()), std::string::npos) << run.m_sErr;
}

}  // namespace
}  // namespace kv
