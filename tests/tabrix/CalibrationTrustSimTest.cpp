// The checks around a pen calibration against the real service and driver stand-in, with
// time on a fake clock: the accuracy shown before the question, the centre cross, and the
// keep-or-revert countdown with what may happen while it runs (no answer, a service that
// is gone, a new screen size, a panel unplugged, a preset by hot key).
#include <gtest/gtest.h>

#include "tabrix/app/HotKeyDispatcher.h"
#include "tabrix/calibration/CalibrationHistory.h"
#include "tabrix/calibration/PreviousCalibrations.h"
#include "tests/support/FakeClock.h"
#include "tests/tabrix/CalibrationSimFixture.h"

namespace kv {
namespace {

using State = CCalibrationSurface::TargetState;
using namespace std::chrono_literals;

class CRecordingKeepView final : public KeepOrRevertView {
 public:
  // Every text is recorded in order, both the first one and each update, so tests read the current
  // countdown with back().
  void Show(const std::string& text) override {
    m_bShown = true;
    m_texts.push_back(text);
  }
  void SetText(const std::string& text) override { m_texts.push_back(text); }
  // Closing keeps the recorded texts, so they can still be checked after the countdown ends.
  void Close() override { m_bShown = false; }
  bool m_bShown = false;
  std::vector<std::string> m_texts;
};

class CalibrationTrustSimTest : public test::CCalibrationSimFixture {
 protected:
  void SetUp() override {
    CCalibrationSimFixture::SetUp();
    // The in-memory log is started with 1 << 20 (1048576) as its size, so Logged can look for the
    // reason a countdown ended.
    Shell().MemoryLog().Start(1 << 20);
    // From here on the program reads time from m_clock, so countdowns move only when a test calls
    // Advance.
    m_program->clock.Use(&m_clock);
    // With this view attached, the countdown's question lands in m_keepView instead of a window;
    // TearDown detaches it before the fixture ends.
    Keep().SetView(&m_keepView);
  }
  void TearDown() override {
    Keep().SetView(nullptr);
    CCalibrationSimFixture::TearDown();
  }
  CKeepOrRevert& Keep() { return Surface().KeepOrRevert(); }
  CalibrationTrust& Trust() { return Shell().Ini().Trust(); }
  // A whole calibration with the panel reading (dx, dy) off, answered Yes.
  void Calibrate(int dx, int dy) {
    // Each of the four crosses gets a touch shifted by (dx, dy), and the queued Yes answers the
    // apply question, so the driver ends up with offsets dx, dy.
    ChooseAdvanced();
    m_program->boxes.m_answers = {MBR_YES};
    const CCalibrationGeometry g = Surface().Geometry();
    for (int i = 0; i < 4; ++i) PenAt(g.Centre(i).x + dx, g.Centre(i).y + dy);
  }
  // A first calibration kept without a question: what a revert must bring back.
  void CalibrateUnasked(int dx, int dy) {
    // With the question off, the values are applied and kept at once, which gives a later
    // countdown something to go back to; the switch is turned on again for the next calibration.
    Trust().m_bKeepOrRevert = false;
    Calibrate(dx, dy);
    Trust().m_bKeepOrRevert = true;
  }
  void TimeRunsOut() {
    // The clock advances by the whole configured countdown, so 15 s gives 15000 ms, and one tick
    // afterwards is past the end from any point within it.
    m_clock.Advance(static_cast<uint32_t>(Trust().m_iKeepSeconds) * 1000u);
    Keep().OnTick();
  }
  bool Logged(const std::string& text) {
    return Shell().MemoryLog().Contents().find(text) != std::string::npos;
  }
  void ExpectDriverOffsets(int32_t x, int32_t y, const char* when) {
    const DriverSettings s = Settings();
    EXPECT_EQ(s.m_iOffsetX, x) << when;
    EXPECT_EQ(s.m_iOffsetY, y) << when;
    // The switch is checked as well: later tests see it at 0 while raw points are collected again.
    EXPECT_EQ(s.m_uCalibrationSwitch, 1) << when;
  }

  test::CFakeClock m_clock;
  CRecordingKeepView m_keepView;
};

TEST_F(CalibrationTrustSimTest, NoAnswerPutsBackWhatTheDriverAndTheStoreHad) {
  CalibrateUnasked(3, 2);
  ASSERT_FALSE(Keep().Counting());
  Calibrate(10, 5);
  ASSERT_TRUE(Keep().Counting());
  ASSERT_TRUE(m_keepView.m_bShown);
  // The question shows the seconds left, starting from the default of 15.
  EXPECT_EQ(m_keepView.m_texts.back(), Shell().Text(CKeepOrRevert::ASK_KEEP_ID, "15"));
  ExpectDriverOffsets(10, 5, "the new values are in force while it counts");

  // After 1.4 s, 13.6 s are left and shown as 14, so the count is rounded up.
  m_clock.Advance(1400);
  Keep().OnTick();
  EXPECT_EQ(m_keepView.m_texts.back(), Shell().Text(CKeepOrRevert::ASK_KEEP_ID, "14"));
  // This makes 14.4 s gone in all, so 0.6 s are left and the countdown still runs.
  m_clock.Advance(13000);
  Keep().OnTick();
  EXPECT_TRUE(Keep().Counting()) << "0.6 s are left";
  TimeRunsOut();
  EXPECT_FALSE(Keep().Counting());
  EXPECT_FALSE(m_keepView.m_bShown);
  // The driver and the store hold the first calibration again.
  ExpectDriverOffsets(3, 2, "after the countdown");
  EXPECT_EQ(Stored("CalibOffsetX"), "3.000000");
  EXPECT_EQ(Stored("CalibOffsetY"), "2.000000");
  EXPECT_TRUE(Logged("no answer in time")) << Shell().MemoryLog().Contents();
  // Only what was kept is remembered.
  CCalibrationHistory history(m_program->registry, USER_KEY);
  // The unanswered calibration leaves no entry, so the one kept without a question is the only
  // entry.
  EXPECT_EQ(history.List(PRESET_NONE).size(), 1u);
}

TEST_F(CalibrationTrustSimTest, RevertOfAFirstCalibrationLeavesNothingStored) {
  // Neither hive holds a calibration, so the one below is a first one.
  for (RegistryHive hive : {RegistryHive::CURRENT_USER, RegistryHive::LOCAL_MACHINE})
    m_program->registry.DeleteKey(hive, USER_KEY);
  Calibrate(10, 5);
  ASSERT_EQ(Stored("CalibOffsetX"), "10.000000");
  // With nothing to go back to, the revert removes all four values instead of writing neutral
  // ones, and the driver returns to zero offsets.
  Keep().Revert();
  for (const char* name : {"CalibRatioX", "CalibRatioY", "CalibOffsetX", "CalibOffsetY"})
    EXPECT_EQ(Stored(name), "<absent>") << name;
  ExpectDriverOffsets(0, 0, "neutral again");
  EXPECT_TRUE(Logged("reverted by the user"));
}

TEST_F(CalibrationTrustSimTest, KeepHoldsTheNewValuesAndRemembersThemWithTheirAccuracy) {
  Calibrate(10, 5);
  // After Keep, letting the full time run out must not revert anything.
  Keep().Keep();
  TimeRunsOut();
  ExpectDriverOffsets(10, 5, "kept");
  EXPECT_EQ(Stored("CalibOffsetX"), "10.000000");
  const auto kept = CCalibrationHistory(m_program->registry, USER_KEY).List(PRESET_NONE);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_DOUBLE_EQ(kept[0].m_values.m_dOffsetX, 10.0);
  // The touches were shifted by exactly the offsets found, so the corrected points sit on the
  // crosses and the worst error is 0.0.
  EXPECT_DOUBLE_EQ(kept[0].m_dWorstPx, 0.0);
  // The entry's date is taken from m_clock's time.
  EXPECT_EQ(kept[0].m_sDate, "2026-12-08 09:00");
}

TEST_F(CalibrationTrustSimTest, AccuracyShowsBeforeTheQuestionAndChangesNoStep) {
  ChooseAdvanced();
  std::string shownWithQuestion;
  bool marks = false;
  // This runs while the question box is up and records the message and the marks before the answer
  // changes them.
  m_program->boxes.m_whileUp = [&] {
    shownWithQuestion = m_view.m_sMessage;
    marks = Surface().AccuracyShown();
  };
  m_program->boxes.m_answers = {MBR_NO};
  TouchCrosses(4);
  // Four touches exactly on their crosses give 0.0 for both worst and average.
  EXPECT_EQ(shownWithQuestion, "Accuracy: 0.0 px worst, 0.0 px average");
  EXPECT_TRUE(marks);
  ASSERT_EQ(m_program->boxes.m_shown.size(), 1u);
  // Only one box appears: the accuracy is in the view's message, not in a box of its own.
  EXPECT_EQ(m_program->boxes.m_shown[0].m_sText, Shell().Text(57351));
  // No: the crosses again, with the touch text and without the marks.
  EXPECT_EQ(Surface().State(), State::TARGET_TOP_LEFT);
  EXPECT_FALSE(Surface().AccuracyShown());
  EXPECT_EQ(m_view.m_sMessage, Shell().Text(57350));
}

struct CentreCase {
  const char* m_pName;
  int m_iOffPx;     // how far right of the centre cross the pen lands, as corrected
  int m_iAnswer;    // to the start-again question, when there is one
  bool m_bAsked;    // whether the start-again question comes
  bool m_bShown;    // the crosses still up
};

TEST_F(CalibrationTrustSimTest, CentreCrossChecksTheNewValues) {
  const CentreCase cases[] = {
      {"far off, start again", 40, MBR_YES, true, true},
      {"far off, leave", 40, MBR_NO, true, false},
      {"within the limit: straight to the apply question", 14, MBR_NO, false, false},
  };
  for (const CentreCase& c : cases) {
    SCOPED_TRACE(c.m_pName);
    // These are set on every pass because each pass runs a whole new calibration; with the
    // question off, an applied result takes effect at once.
    Trust().m_bCentreTarget = true;
    Trust().m_bKeepOrRevert = false;
    m_program->boxes.m_shown.clear();
    ChooseAdvanced();
    TouchCrosses(4);
    // With the centre check on, the four corner touches lead to the centre cross instead of a
    // question.
    ASSERT_EQ(Surface().State(), State::TARGET_CENTRE);
    ASSERT_TRUE(m_program->boxes.m_shown.empty()) << "asked before the centre";
    const CCalibrationGeometry g = Surface().Geometry();
    // When the start-again question comes, it gets the case's answer; otherwise the only box is
    // the apply question, answered Yes.
    m_program->boxes.m_answers = {c.m_bAsked ? c.m_iAnswer : MBR_YES};
    // The +10, +5 matches the offset the four crosses were touched with, so after correction the
    // pen lands m_iOffPx right of centre: 40 is past the default limit of 15, while 14 is within
    // it.
    PenAt(g.Width() / 2 + 10 + c.m_iOffPx, g.Height() / 2 + 5);
    ASSERT_EQ(m_program->boxes.m_shown.size(), 1u);
    const std::string& asked = m_program->boxes.m_shown[0].m_sText;
    EXPECT_EQ(asked.rfind("The center touch lands", 0) == 0, c.m_bAsked) << asked;
    // Every case ends back at the first cross, whether it starts again or has finished.
    EXPECT_EQ(Surface().State(), State::TARGET_TOP_LEFT);
    EXPECT_EQ(m_view.m_bShown, c.m_bShown);
    if (c.m_bShown) {
      EXPECT_EQ(Settings().m_uCalibrationSwitch, 0) << "collecting raw points again";
      Surface().OnChar(CCalibrationSurface::ESCAPE);  // the exit question: No by default
      // Yes to the second exit question closes the crosses.
      m_program->boxes.m_answers = {MBR_YES};
      Surface().OnChar(CCalibrationSurface::ESCAPE);
    }
    EXPECT_FALSE(m_view.m_bShown);
    // A far-off centre applies nothing, so the driver keeps zero offsets; within the limit, the
    // Yes applies 10, 5.
    ExpectDriverOffsets(c.m_bAsked ? 0 : 10, c.m_bAsked ? 0 : 5, "far off applies nothing");
  }
}

TEST_F(CalibrationTrustSimTest, ScreenChangeEndsTheCountdownWithTheOldValues) {
  CalibrateUnasked(3, 2);
  Calibrate(10, 5);
  ASSERT_TRUE(Keep().Counting());
  m_program->display.m_uWidth = 1280;
  m_program->display.m_uHeight = 1024;
  // Both the display and the window get the new 1280x1024 size, as a real resolution change would
  // give them.
  Window().OnDisplayChange(1280, 1024);
  EXPECT_FALSE(Keep().Counting());
  EXPECT_TRUE(Logged("the screen changed size"));
  // The values go back under the size they were made for, not the new one.
  EXPECT_EQ(Stored("CalibOffsetX"), "3.000000");
  std::string ratio;
  // A non-zero return means no ratio was written under the key for the new size.
  EXPECT_NE(m_program->registry.QueryString(RegistryHive::CURRENT_USER,
                                            "SOFTWARE\\KAVRO\\Corvane\\Setting\\VT-R700A\\1280_1024", "CalibRatioX", &ratio),
            0u);
}

TEST_F(CalibrationTrustSimTest, UnpluggedPanelEndsTheCountdownAndGetsTheOldValuesBack) {
  CalibrateUnasked(3, 2);
  Calibrate(10, 5);
  ASSERT_TRUE(Keep().Counting());
  // The panel is unplugged through the control channel, and the removal is then delivered as a
  // device event, with false marking a removal.
  ASSERT_EQ(m_panelCtl("unplug"), "ok");
  ASSERT_TRUE(DeliverDeviceEvent(false));
  EXPECT_FALSE(Keep().Counting());
  EXPECT_TRUE(Logged("the panel went away"));
  // The store is back at the old values while the panel is away.
  EXPECT_EQ(Stored("CalibOffsetX"), "3.000000");
  ASSERT_EQ(m_panelCtl("plug"), "ok");
  ASSERT_TRUE(DeliverDeviceEvent(true));
  ASSERT_TRUE(Window().DriverOn());
  // Once the panel is plugged in again, the driver receives the stored old offsets.
  ExpectDriverOffsets(3, 2, "plugged in again");
}

TEST_F(CalibrationTrustSimTest, RevertWhileTheServiceIsGoneReachesTheDriverWhenItIsBack) {
  CalibrateUnasked(3, 2);
  Calibrate(10, 5);
  // With the service stopped, the revert at the end of the countdown can reach only the store.
  m_sim.StopService();
  TimeRunsOut();
  EXPECT_FALSE(Keep().Counting());
  // The store holds all four old texts at once; the driver kept the new ones meanwhile.
  EXPECT_EQ(Stored("CalibRatioX"), "1.000000");
  EXPECT_EQ(Stored("CalibOffsetX"), "3.000000");
  EXPECT_EQ(Stored("CalibOffsetY"), "2.000000");
  EXPECT_TRUE(Logged("gets the old values when it is back"));
  // The variable is set only for the start and removed right after, so the later steps run without
  // it.
  setenv("KV_SERVICE_MANAGER", "1", 1);
  ASSERT_TRUE(m_sim.StartService());
  unsetenv("KV_SERVICE_MANAGER");
  // The Yes answers the box that the command leads to.
  m_program->boxes.m_answers = {MBR_YES};
  Commands().OnCommand(57410);  // anything that finds the service gone switches the driver off
  // Switching the driver on again sends it the stored old values.
  ASSERT_TRUE(Commands().SwitchDriver());
  ExpectDriverOffsets(3, 2, "the service back");
}

TEST_F(CalibrationTrustSimTest, PresetByHotKeyIsAskedForTooAndANewOneStartsFromTheOld) {
  CalibrateUnasked(3, 2);
  // The OSD mode starts at no preset, so the countdown has the user's own calibration to go back
  // to.
  Shell().Calibration().WriteOsdMode(PRESET_NONE);
  InstallOnly("WN");
  CHotKeyDispatcher& keys = Window().Keys();
  // A preset chosen by hot key is put in force at once and asked about just like a calibration.
  keys.OnHotKey(CHotKeyDispatcher::ID_EASY);
  ASSERT_TRUE(Keep().Counting());
  EXPECT_EQ(Settings().m_iRatioX, 1100) << "WIDE is in force";
  // The second press moves to the next preset while the countdown keeps running, and the revert
  // target stays the user's calibration.
  keys.OnHotKey(CHotKeyDispatcher::ID_EASY);  // the next preset replaces it
  ASSERT_TRUE(Keep().Counting());
  EXPECT_EQ(Settings().m_iRatioX, 1200) << "NORMAL is in force";
  TimeRunsOut();
  // Back to the user's own calibration, not to WIDE.
  EXPECT_EQ(Settings().m_iRatioX, 1000);
  ExpectDriverOffsets(3, 2, "after the preset's countdown");
  // The OSD mode also goes back to no preset, and the unkept NORMAL leaves no history.
  EXPECT_EQ(Shell().Calibration().ReadOsdMode(), PRESET_NONE);
  EXPECT_TRUE(CCalibrationHistory(m_program->registry, USER_KEY).List(PRESET_NORMAL).empty());
}

TEST_F(CalibrationTrustSimTest, PreviousCalibrationComesBackAndIsAskedFor) {
  CalibrateUnasked(3, 2);
  CalibrateUnasked(10, 5);
  CPreviousCalibrations previous(Shell(), Keep());
  // Two calibrations kept without a question give two entries, listed newest first, so index 1 is
  // the (3, 2) calibration.
  previous.Open();
  ASSERT_EQ(previous.Items().size(), 2u);
  EXPECT_NE(previous.Items()[1].m_sLabel.find("worst 0.0 px"), std::string::npos) << previous.Items()[1].m_sLabel;
  // Index 7 is beyond the two items, so the restore is refused.
  EXPECT_FALSE(previous.Restore(7)) << "a stale index";
  // Restoring puts the older values in force and in the store, then asks about them like a new
  // calibration.
  ASSERT_TRUE(previous.Restore(1));
  ExpectDriverOffsets(3, 2, "restored");
  EXPECT_EQ(Stored("CalibOffsetX"), "3.000000");
  ASSERT_TRUE(Keep().Counting());
  TimeRunsOut();
  // With no answer, the countdown goes back to what was in force before the restore, 10, 5, and
  // not to the restored values.
  ExpectDriverOffsets(10, 5, "not kept: what was in force before the restore");
}

}  // namespace
}  // namespace kv
