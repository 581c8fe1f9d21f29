/*
 * Each fake stands in for one interface, and its public fields are the only controls. A test sets
 * the answer fields before the screen runs, then reads the logs and vectors afterwards to see
 * which calls arrived, in what order and with what values. The fakes never call one another and
 * share no state, so a test builds only the ones its screen needs. CFakeHostNames is the only one
 * with threads: its Resolve can wait on a condition variable, so a test can hold a lookup in
 * progress and count how many lookups began.
 */
#pragma once
// Stand-ins for what the settings screens reach: the main window (ScreenHost), the
// senders, the firmware's service port, the pointer, the host names and the test
// display's actions and view. Each records what it was asked and answers as told.
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/HostNames.h"
#include "platform/SystemParameters.h"
#include "tabrix/firmware/ServiceModePort.h"
#include "tabrix/ui/PenSettingsSender.h"
#include "tabrix/ui/PointerSource.h"
#include "tabrix/ui/ScreenHost.h"
#include "tabrix/ui/StatusDispActions.h"
#include "tabrix/ui/StatusDispView.h"

namespace kv::test {

// The getters only return the public fields. SetBusy, SetCommandText and UpdateIcon also append
// "busy"/"idle", "text"/"notext" and "icon" to m_log, so a test can check the order of those
// calls. SetTestDisplayRequested and SetPenButton overwrite their field without logging.
class CFakeScreenHost final : public ScreenHost {
 public:
  bool DriverOn() const override { return m_bDriverOn; }
  bool Busy() const override { return m_bBusy; }
  void SetBusy(bool busy) override {
    m_bBusy = busy;
    m_log.push_back(busy ? "busy" : "idle");
  }
  void SetTestDisplayRequested(bool r) override { m_bRequested = r; }
  uint32_t PenButton() const override { return m_uPenButton; }
  void SetPenButton(uint32_t v) override { m_uPenButton = v; }
  bool PenLinkButton2Held() const override { return m_bButton2Held; }
  bool CommandTextSet() const override { return m_bCommandText; }
  void SetCommandText(bool on) override {
    m_bCommandText = on;
    m_log.push_back(on ? "text" : "notext");
  }
  void UpdateIcon() override { m_log.push_back("icon"); }
  // m_bRequested starts true, so a test that closes the test display can see it turned false.
  bool m_bDriverOn = true, m_bBusy = false, m_bRequested = true, m_bButton2Held = false;
  bool m_bCommandText = true;
  uint32_t m_uPenButton = 0x0101;
  std::vector<std::string> m_log;
};

// Both methods always return 0.
class CRecordingParameters final : public SystemParameters {
 public:
  // Get reads through operator[], so a parameter never Set is added to m_values and read back as
  // 0.
  uint32_t Get(SystemParameter p, uint32_t* v) override {
    *v = m_values[p];
    return 0;
  }
  // The third argument is ignored. m_sets keeps every call in order, repeats included, while
  // m_values keeps only the last value per parameter.
  uint32_t Set(SystemParameter p, uint32_t v, uint32_t) override {
    m_values[p] = v;
    m_sets.push_back({p, v});
    return 0;
  }
  std::map<SystemParameter, uint32_t> m_values;
  std::vector<std::pair<SystemParameter, uint32_t>> m_sets;
};

// Each send appends "name=value" with the value in decimal, so SendFunctionButtons(0x101) logs
// "buttons=257". It then returns the matching ok flag.
class CFakeSender final : public PenSettingsSender {
 public:
  bool SendFunctionButtons(uint32_t v) override { return Log("buttons", v, m_bButtonsOk); }
  bool SendInputAndTouchMode(uint32_t v) override { return Log("input", v, m_bInputOk); }
  bool SendRegionDetection(uint32_t v) override { return Log("region", v, m_bRegionOk); }
  bool Log(const std::string& what, uint32_t v, bool ok) {
    m_sent.push_back(what + "=" + std::to_string(v));
    return ok;
  }
  bool m_bButtonsOk = true, m_bInputOk = true, m_bRegionOk = true;
  std::vector<std::string> m_sent;
};

class CFakeServicePort final : public ServiceModePort {
 public:
  // All three outputs are written even when m_bSumOk is false, so a caller can tell failure only
  // from the return value.
  bool GetCheckSum(uint32_t* checksum, uint32_t* flag, uint32_t* version) override {
    *checksum = m_uChecksum;
    *flag = m_uFlag;
    *version = m_uVersion;
    return m_bSumOk;
  }
  // The whole record list is copied out. m_uUnread is passed through as the count of records the
  // port had beyond that list.
  bool GetCheckData(std::vector<CheckRecord>* records, size_t* unread) override {
    *records = m_records;
    *unread = m_uUnread;
    return m_bDataOk;
  }
  size_t m_uUnread = 0;
  bool m_bSumOk = true, m_bDataOk = true;
  uint32_t m_uChecksum = 0x1a2b, m_uFlag = 1, m_uVersion = 0x010241;
  std::vector<CheckRecord> m_records;
};

// Sample returns m_sample as it stands at the time of the call, so set it before the screen
// samples.
class CFakePointer final : public PointerSource {
 public:
  PointerSample Sample() override { return m_sample; }
  PointerSample m_sample;
};

// Answers from a table; a name listed in m_hang blocks until Release().
class CFakeHostNames final : public HostNames {
 public:
  std::string ComputerName() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sName;
  }
  // A name with no entry in m_table returns false and leaves *out unchanged.
  bool Resolve(const std::string& name, std::vector<Ipv4Address>* out) override {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The count rises before the wait, so Resolves() also counts lookups that are still blocked.
    ++m_iResolves;
    m_cv.notify_all();
    m_cv.wait(lock, [&] { return m_bReleased || name != m_sHang; });
    auto it = m_table.find(name);
    if (it == m_table.end()) return false;
    *out = it->second;
    return true;
  }
  // Takes the same mutex as ComputerName, so a rename and a read never overlap.
  void SetName(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sName = name;
  }
  // m_bReleased is never reset, so after Release no later lookup waits either.
  void Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bReleased = true;
    m_cv.notify_all();
  }
  int Resolves() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iResolves;
  }
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::string m_sName = "host", m_sHang;
  bool m_bReleased = false;
  int m_iResolves = 0;
  std::map<std::string, std::vector<Ipv4Address>> m_table;
};

// RefreshDriverInfo, SendInputAndTouchMode and SetInputEnable log "info", "input=N" and
// "enable=N", and the last two always return true. CurrentModel hands out m_pModel without owning
// it, and it is null by default.
class CFakeStatusActions final : public StatusDispActions {
 public:
  const ModelEntry* CurrentModel() override { return m_pModel; }
  std::string PanelProductText() override { return m_sProduct; }
  std::string DriverVersionText() override { return m_sDriverVersion; }
  void RefreshDriverInfo() override { m_log.push_back("info"); }
  bool PanelConnected() override { return m_bConnected; }
  bool SendInputAndTouchMode(uint32_t v) override {
    m_log.push_back("input=" + std::to_string(v));
    return true;
  }
  bool SetInputEnable(uint32_t v) override {
    m_log.push_back("enable=" + std::to_string(v));
    return true;
  }
  // The values are recorded before m_bApplyOk is returned, so a failed apply still shows in
  // m_applied.
  bool ApplyCalibration(const CalibrationValues& v) override {
    m_applied.push_back(v);
    return m_bApplyOk;
  }
  const ModelEntry* m_pModel = nullptr;
  std::string m_sProduct = "VT-R700A", m_sDriverVersion = "7.1.0.3";
  bool m_bConnected = true, m_bApplyOk = true;
  std::vector<std::string> m_log;
  std::vector<CalibrationValues> m_applied;
};

// m_timers maps timer id to interval. Starting the same id again overwrites its interval, and
// stopping an id that is not running leaves the map unchanged.
class CFakeStatusView final : public StatusDispView {
 public:
  void StartTimer(uint32_t id, uint32_t ms) override { m_timers[id] = ms; }
  void StopTimer(uint32_t id) override { m_timers.erase(id); }
  // The flag is recorded before m_onRun is called, so the callback already sees this run in
  // m_runs.
  void RunServiceMode(bool firmwareManaged) override {
    m_runs.push_back(firmwareManaged);
    if (m_onRun) m_onRun();
  }
  void HideWindow() override { m_bHidden = true; }
  std::map<uint32_t, uint32_t> m_timers;
  std::vector<bool> m_runs;
  std::function<void()> m_onRun;
  bool m_bHidden = false;
};

}  // namespace kv::test
