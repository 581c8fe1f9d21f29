// Installation where a service control manager runs the service: what the manager is
// asked for, what lands in the registry, and which message each failed step shows.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "common/SystemError.h"
#include "service/ServiceInstallerScm.h"
#include "service/ServiceNames.h"
#include "tests/tabrix/FakeRegistry.h"

namespace kv {
namespace {

// Like the real manager, an installation makes the service's key in the machine hive.
class CFakeManager final : public ServiceControl {
 public:
  // The fake writes into the same registry the installer writes to, so a test can check both the
  // key the fake makes and the values the installer then puts under it.
  explicit CFakeManager(Registry& registry) : m_registry(registry) {}
  uint32_t OpenManager() override { return 0; }
  uint32_t OpenService(const std::string&) override { return 0; }
  // Every name is reported as not found, whatever was installed before.
  uint32_t QueryStatus(const std::string&, uint32_t*) override { return ERROR_CODE_FILE_NOT_FOUND; }
  // Every definition passed in is recorded. The service key under SERVICES_KEY is made only when
  // the step result is DONE and m_bMakesKey is set, so a failing step leaves no key behind; the
  // failure test's absent DisplayName relies on this.
  ServiceSetupStep Install(const ServiceDefinition& service) override {
    m_installed.push_back(service);
    if (m_result == ServiceSetupStep::DONE && m_bMakesKey)
      m_registry.CreateKey(RegistryHive::LOCAL_MACHINE, std::string(SERVICES_KEY) + "\\" + service.m_sName);
    return m_result;
  }
  // The name is recorded even when m_result is a failing step, so a test can check which name the
  // uninstall passed to a removal that failed.
  ServiceSetupStep Remove(const std::string& name) override {
    m_removed.push_back(name);
    return m_result;
  }
  Registry& m_registry;
  // Cleared, the fake reports success but leaves no service key, as in the missing-key test.
  bool m_bMakesKey = true;
  // Install and Remove both return this value; a test sets it to a step to make that step fail.
  ServiceSetupStep m_result = ServiceSetupStep::DONE;
  std::vector<ServiceDefinition> m_installed;
  std::vector<std::string> m_removed;
};

class CListLog final : public EventLog {
 public:
  void Information(const std::string& text) override { m_lines.push_back(text); }
  std::vector<std::string> m_lines;
};

class ServiceInstallerScmTest : public ::testing::Test {
 protected:
  // A missing value reads as "<absent>", so present and absent values are both checked with one
  // EXPECT_EQ.
  std::string Text(RegistryHive hive, const std::string& key, const std::string& name) const {
    RegistryValue value;
    return m_registry.Peek(hive, key, name, &value) ? value.m_sText : "<absent>";
  }

  test::CFakeRegistry m_registry;
  // Members are built in declaration order. m_manager holds a reference to m_registry, and
  // m_installer is built from every member above it, so none of them may move below it.
  CFakeManager m_manager{m_registry};
  CStringTable m_strings = CStringTable::BuiltIn("pansvc");
  CListLog m_log;
  std::ostringstream m_errors;
  // The image path passed here must reach the manager unchanged; the install test compares it.
  CServiceInstallerScm m_installer{m_manager, m_registry, m_strings, m_log, m_errors, "C:\\Program Files\\pansvc.exe"};
};

TEST_F(ServiceInstallerScmTest, InstallAsksTheManagerAndNamesTheService) {
  ASSERT_EQ(m_installer.RegisterServer(), 0);
  ASSERT_EQ(m_manager.m_installed.size(), 1u);
  const std::string name = m_strings.Get(IDS_SERVICE_NAME);
  EXPECT_EQ(m_manager.m_installed[0].m_sName, name);
  EXPECT_EQ(m_manager.m_installed[0].m_sImagePath, "C:\\Program Files\\pansvc.exe");
  EXPECT_EQ(m_manager.m_installed[0].m_sDependency, SERVICE_DEPENDENCY);
  const std::string key = std::string(SERVICES_KEY) + "\\" + name;
  EXPECT_EQ(Text(RegistryHive::LOCAL_MACHINE, key, "DisplayName"), m_strings.Get(IDS_DISPLAY_NAME));
  EXPECT_EQ(Text(RegistryHive::LOCAL_MACHINE, key, "Description"), m_strings.Get(IDS_DESCRIPTION));
  // Besides the service key, installation writes the AppID entries in CLASSES_ROOT, which the
  // uninstall test expects removed.
  EXPECT_EQ(Text(RegistryHive::CLASSES_ROOT, SERVICE_EXE_APPID_KEY, "AppID"), SERVICE_APPID);
  EXPECT_EQ(Text(RegistryHive::CLASSES_ROOT, SERVICE_APPID_KEY, "LocalService"), name);
  EXPECT_EQ(Text(RegistryHive::CLASSES_ROOT, SERVICE_APPID_KEY, "ServiceParameters"), SERVICE_PARAMETERS);
  EXPECT_TRUE(m_errors.str().empty());
}

TEST_F(ServiceInstallerScmTest, EachFailedStepShowsItsMessageAndFailsTheInstallation) {
  const struct {
    ServiceSetupStep step;
    uint32_t message;
  } cases[] = {{ServiceSetupStep::OPEN_MANAGER, IDS_CANNOT_OPEN_SCM},
               {ServiceSetupStep::CREATE_SERVICE, IDS_CANNOT_CREATE_SERVICE},
               {ServiceSetupStep::OPEN_SERVICE, IDS_CANNOT_OPEN_SERVICE},
               {ServiceSetupStep::CHANGE_CONFIG, IDS_CANNOT_CHANGE_CONFIG}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The stream is emptied on each pass so the comparison below sees only this case's line;
    // otherwise the lines would pile up.
    m_errors.str("");
    m_manager.m_result = c.step;
    EXPECT_EQ(m_installer.RegisterServer(), 1);
    // Each failure is one line of the form "<service name>: <step message>\n".
    EXPECT_EQ(m_errors.str(), m_strings.Get(IDS_SERVICE_NAME) + ": " + m_strings.Get(c.message) + "\n");
  }
  // The service was never installed, so it has no display name.
  RegistryValue value;
  EXPECT_FALSE(m_registry.Peek(RegistryHive::LOCAL_MACHINE,
                               std::string(SERVICES_KEY) + "\\" + m_strings.Get(IDS_SERVICE_NAME), "DisplayName",
                               &value));
}

TEST_F(ServiceInstallerScmTest, UninstallRemovesEverythingAndEndsWithZeroEvenWhenDeletingFails) {
  ASSERT_EQ(m_installer.RegisterServer(), 0);
  // DELETE_SERVICE makes the fake's Remove fail; the uninstall still clears the AppID entries,
  // writes its message and returns 0.
  m_manager.m_result = ServiceSetupStep::DELETE_SERVICE;
  EXPECT_EQ(m_installer.UnregisterServer(), 0);
  EXPECT_EQ(m_manager.m_removed, std::vector<std::string>{m_strings.Get(IDS_SERVICE_NAME)});
  EXPECT_EQ(Text(RegistryHive::CLASSES_ROOT, SERVICE_EXE_APPID_KEY, "AppID"), "<absent>");
  EXPECT_EQ(Text(RegistryHive::CLASSES_ROOT, SERVICE_APPID_KEY, "LocalService"), "<absent>");
  EXPECT_EQ(m_errors.str(), m_strings.Get(IDS_SERVICE_NAME) + ": " + m_strings.Get(IDS_CANNOT_DELETE_SERVICE) + "\n");
}

TEST_F(ServiceInstallerScmTest, MissingServiceKeyIsLoggedAndFailsTheInstallation) {
  // The manager reports success without making the key. The installer's failure to open that key
  // goes to the event log as exactly one line and fails the install.
  m_manager.m_bMakesKey = false;
  EXPECT_EQ(m_installer.RegisterServer(), 1);
  ASSERT_EQ(m_log.m_lines.size(), 1u);
  EXPECT_EQ(m_log.m_lines[0], m_strings.Get(IDS_SERVICE_KEY_OPEN_FAILURE));
}

}  // namespace
}  // namespace kv
