/*
 * Stands in for the sensor link, the message boxes, the calibration screen view and the
 * main-window host, so window logic can run without hardware or a GUI. Each fake records the calls
 * it receives in public members that tests read back directly. Some also take prepared state
 * first: answers queued in CFakeBoxes, keys pressed into CFakeScreenView, and flags on
 * CFakeSensorLink that make uploads fail, flash writes alter a cell or table reads run out.
 * CFakeSensorLink shares the test's CFakeClock, so a test can measure the ticks between starting a
 * flash write and reading its state.
 */
#pragma once
// Fakes for the sensor tool's window logic: a sensor that records what it is sent, views
// that record what they are asked, message boxes with prepared answers.
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "optrim/calibration/DefaultTables.h"
#include "optrim/device/SensorModel.h"
#include "optrim/ui/CalScreenView.h"
#include "optrim/ui/MessageBoxHost.h"
#include "optrim/ui/OptrimHost.h"
#include "optrim/ui/SensorLink.h"
#include "tests/support/FakeClock.h"

namespace kv::test {

class CFakeSensorLink : public SensorLink {
 public:
  // Starts from the default calibration block and generation settings of model descriptor 6, the
  // same code ModelCode reports, so uploads and reads compare against that model's default layout.
  explicit CFakeSensorLink(CFakeClock& clock) : m_clock(clock) {
    const ModelDescriptor* mqa = FindModelDescriptor(6);
    m_block = MakeDefaultCalBlock(mqa->m_calDefaults);
    m_settings = DefaultCalibrationGenSettings(4, mqa->m_calDefaults.margins.x0);
  }
  SensorCalBlock CalBlock() override { return m_block; }
  CalibrationGenSettings GenSettings() override { return m_settings; }
  uint32_t Baseline() override { return 32767; }
  void SetMode(uint8_t mode) override { m_modes.push_back(mode); }
  void StartInput() override { m_bInput = true; ++m_iInputStarts; }
  void StopInput() override { m_bInput = false; }
  // Every upload is recorded, failed ones too, before m_bUploadOk is checked. On success
  // UPLOAD_ALL replaces the whole stored block, while any other parts value copies only the basic
  // table, so a later ReadTables returns what was uploaded.
  bool Upload(const SensorCalBlock& block, UploadParts parts) override {
    m_uploads.push_back({block, parts});
    if (!m_bUploadOk) return false;
    if (parts == UPLOAD_ALL) m_block = block;
    else m_block.basic = block.basic;
    return true;
  }
  void MarkCalibrated() override { m_bCalibrated = true; }
  // Stamps the tick of each flash start so a test can compare it with m_uFlashReadAt. While
  // m_iGarbleFlashes is positive, each call flips the low bit of basic cell (0, 0) in the stored
  // block, so a read-back no longer matches the upload.
  bool StartFlash(uint8_t sub) override {
    m_flashSubs.push_back(sub);
    m_uFlashAt = m_clock.TickCount();
    if (m_iGarbleFlashes > 0) {
      --m_iGarbleFlashes;
      m_block.basic.At(0, 0).x ^= 1;  // the flash kept something else
    }
    return true;
  }
  uint16_t ReadFlashState() override {
    m_uFlashReadAt = m_clock.TickCount();
    return m_uFlashState;
  }
  void HoldKeepAlive(bool hold) override { m_holds.push_back(hold); }
  // Every attempt is counted. m_iReadsLeft of 0 fails, and a positive value counts down, so 2
  // gives two successes and then failures. -1 is never decremented, so reads keep succeeding.
  bool ReadTables(SensorCalBlock* block) override {
    ++m_iTableReads;
    if (m_iReadsLeft == 0) return false;
    if (m_iReadsLeft > 0) --m_iReadsLeft;
    *block = m_block;
    return true;
  }
  uint32_t ModelCode() override { return 6; }
  std::string SensorName() override { return "SIM0001"; }

  // Held by reference: the clock must outlive this fake.
  CFakeClock& m_clock;
  SensorCalBlock m_block{};
  CalibrationGenSettings m_settings{};
  std::vector<uint8_t> m_modes;
  bool m_bInput = false;
  int m_iInputStarts = 0;
  std::vector<std::pair<SensorCalBlock, UploadParts>> m_uploads;
  bool m_bUploadOk = true;
  bool m_bCalibrated = false;
  std::vector<uint8_t> m_flashSubs;
  uint32_t m_uFlashAt = 0, m_uFlashReadAt = 0;
  uint16_t m_uFlashState = 0;
  int m_iGarbleFlashes = 0;  // flash writes that keep a cell altered
  int m_iReadsLeft = -1;  // table reads that succeed; -1: all
  int m_iTableReads = 0;
  std::vector<bool> m_holds;
};

struct ShownBox {
  std::string caption, text;
  MsgIcon icon;
  MsgButtons buttons;
};

class CFakeBoxes : public MessageBoxHost {
 public:
  // A box with only an OK button answers OK without using up a prepared answer. Any other button
  // set takes the next queued answer, and an empty queue answers NO, so an unscripted question is
  // declined.
  MsgAnswer Show(const std::string& caption, const std::string& text, MsgIcon icon,
                 MsgButtons buttons) override {
    m_shown.push_back({caption, text, icon, buttons});
    if (buttons == MSG_BUTTONS_OK) return MSG_ANSWER_OK;
    MsgAnswer a = m_answers.empty() ? MSG_ANSWER_NO : m_answers.front();
    if (!m_answers.empty()) m_answers.pop_front();
    return a;
  }
  // Records the owner, then delegates to Show. m_shown therefore keeps owned and unowned boxes in
  // one order, while m_owners holds only the owned ones.
  MsgAnswer ShowOwned(uintptr_t owner, const std::string& caption, const std::string& text,
                      MsgIcon icon, MsgButtons buttons) override {
    m_owners.push_back(owner);
    return Show(caption, text, icon, buttons);
  }
  std::deque<MsgAnswer> m_answers;
  std::vector<uintptr_t> m_owners;  // of the boxes asked for a window
  std::vector<ShownBox> m_shown;
};

class CFakeScreenView : public CalScreenView {
 public:
  void Changed() override { ++m_iChanged; }
  void PostToScreen(uint32_t message, int wParam) override { m_posted.push_back({message, wParam}); }
  // A pressed key counts once: TakeKey erases it, so a second call returns false until Press
  // inserts it again. Because the keys are a set, pressing twice before taking still yields only
  // one true.
  bool TakeKey(ScreenKey key) override { return m_keys.erase(key) != 0; }
  void CloseWindow() override { m_bClosed = true; }
  void Press(ScreenKey key) { m_keys.insert(key); }

  int m_iChanged = 0;
  std::deque<std::pair<uint32_t, int>> m_posted;
  std::set<ScreenKey> m_keys;
  bool m_bClosed = false;
};

struct PostedToMain {
  uint32_t message;
  int wParam;
  CTouchDevBase* device;
};

class CFakeHost : public OptrimHost {
 public:
  void PostToMain(uint32_t message, int wParam, CTouchDevBase* device) override {
    m_posted.push_back({message, wParam, device});
  }
  // Scans everything posted so far, whatever its order, wParam or device.
  bool Has(uint32_t message) const {
    for (const auto& p : m_posted)
      if (p.message == message) return true;
    return false;
  }
  std::vector<PostedToMain> m_posted;
};

}  // namespace kv::test
