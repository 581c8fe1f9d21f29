// The calibration as the user goes through it, against the real service and driver
// stand-in: the selection's choices, the four crosses fed by the driver's raw pen point,
// the questions, what reaches the driver and the store, and what a lost service, a screen
// that changes size or a sensor tool that will not start do to it.
#include <gtest/gtest.h>

#include <algorithm>

#include "tabrix/calibration/CalibrationCommand.h"
#include "tabrix/calibration/CalibrationSurface.h"
#include "tabrix/calibration/ChangeDisplayDlg.h"
#include "tabrix/app/HotKeyDispatcher.h"
#include "tabrix/app/TrayCommands.h"
#include "tabrix/calibration/CalibSelHotkeySetDlg.h"
#include "tabrix/calibration/CalibSelectDlg.h"
#include "tests/tabrix/CalibrationSimFixture.h"

namespace kv {
namespace {

using State = CCalibrationSurface::TargetState;
constexpr const char* kUserKey = test::CCalibrationSimFixture::USER_KEY;
constexpr const char* kPresetKey = test::CCalibrationSimFixture::PRESET_KEY;

// The calibration as it runs with its extra checks switched off.
class CalibrationFlowSimTest : public test::CCalibrationSimFixture {
 protected:
  void SetUp() override {
    CCalibrationSimFixture::SetUp();
    // Set after the base SetUp has built the shell, so each test in this suite starts with the
    // extra checks off.
    Shell().Ini().Trust() = CalibrationTrust::Off();
  }
};

TEST_F(CalibrationFlowSimTest, FourCrossesConfirmedReachTheDriverAndTheStore) {
  // Opening through command 57401 with an Advanced selection must close the selection, show the
  // surface maximized with the cursor hidden, and switch the driver to raw points (switch 0) so
  // the touches below are read uncorrected.
  ChooseAdvanced();
  EXPECT_TRUE(m_program->views.m_bSelectionSeenOpen);
  EXPECT_FALSE(Window().SelectionOpen());
  ASSERT_TRUE(m_view.m_bShown);
  EXPECT_TRUE(m_view.m_bCursorHidden);
  EXPECT_EQ(Settings().m_uCalibrationSwitch, 0) << "the driver must report raw points";

  // Ignored without a word: the wrong quarter, no point yet, the same report again.
  PenAt(1500, 100);
  // A touch of -1 -1 leaves the driver with no pen point; lifting on it keeps the surface on the
  // top-left cross, as the top-right touch at 1500, 100 just before did.
  ASSERT_EQ(m_sim.Control("touch -1 -1"), "ok");
  Surface().OnLeftButtonUp();
  EXPECT_EQ(Surface().State(), State::TARGET_TOP_LEFT);
  TouchCrosses(1);
  // One good touch moves on to the bottom-left cross; lifting again with no new driver report
  // reuses the same raw point, which must not count as a second touch.
  Surface().OnLeftButtonUp();
  EXPECT_EQ(Surface().State(), State::TARGET_BOTTOM_LEFT);

  // Queued before the last three touches: the fourth completes the set and raises the apply
  // question, which takes this Yes.
  m_program->boxes.m_answers = {MBR_YES};
  const CCalibrationGeometry g = Surface().Geometry();
  // Crosses 1 to 3 get the same +10, +5 shift as TouchCrosses, so the fitted offsets come out as
  // exactly 10 and 5 and the ratio stays at 1000, which is 1.0 at the driver's scale of 1000.
  for (int i = 1; i < 4; ++i) PenAt(g.Centre(i).x + 10, g.Centre(i).y + 5);
  // Exactly one box, the 57351 question, shown topmost so it stays above the maximized surface.
  ASSERT_EQ(m_program->boxes.m_shown.size(), 1u);
  EXPECT_EQ(m_program->boxes.m_shown[0].m_sText, Shell().Text(57351));
  EXPECT_TRUE(m_program->boxes.m_shown[0].m_uFlags & MBF_TOPMOST);
  const DriverSettings s = Settings();
  // Switch 1 puts the driver back on corrected points; the store keeps the same values as
  // six-decimal text, so offset 10 is written as "10.000000".
  EXPECT_EQ(s.m_uCalibrationSwitch, 1);
  EXPECT_EQ(s.m_iRatioX, 1000);
  EXPECT_EQ(s.m_iOffsetX, 10);
  EXPECT_EQ(s.m_iOffsetY, 5);
  EXPECT_EQ(Stored("CalibOffsetX"), "10.000000");
  EXPECT_EQ(Stored("CalibRatioY"), "1.000000");
  // After Yes the surface is put away and reset to its first cross, ready for another run.
  EXPECT_FALSE(m_view.m_bShown);
  EXPECT_FALSE(m_view.m_bCursorHidden);
  EXPECT_FALSE(Window().Calibrating());
  EXPECT_EQ(Surface().State(), State::TARGET_TOP_LEFT);
}

TEST_F(CalibrationFlowSimTest, NoStartsOverAndEscLeavesWithoutSaving) {
  // Read before the run so the test can show that neither No nor Esc writes a new value under the
  // user key.
  const std::string before = Stored("CalibOffsetX");
  ChooseAdvanced();
  m_program->boxes.m_answers = {MBR_NO};
  // Four touches answered No: collection restarts at the top-left cross with the surface still up
  // and the driver still on raw points.
  TouchCrosses(4);
  EXPECT_EQ(Surface().State(), State::TARGET_TOP_LEFT);
  EXPECT_TRUE(m_view.m_bShown);
  EXPECT_TRUE(m_view.m_bCursorHidden);
  EXPECT_EQ(Settings().m_uCalibrationSwitch, 0);

  // Esc answered No keeps collecting; answered Yes leaves with the old calibration.
  m_program->boxes.m_answers = {MBR_NO, MBR_YES};
  // Two touches in, a plain character does nothing; then the first Esc meets No, so the surface
  // stays up, drops back to the first cross and repaints once in full.
  TouchCrosses(2);
  Surface().OnChar('x');
  Surface().OnChar(CCalibrationSurface::ESCAPE);
  EXPECT_EQ(Surface().State(), State::TARGET_TOP_LEFT);
  EXPECT_TRUE(m_view.m_bShown);
  EXPECT_EQ(m_view.m_iFullRepaints, 1);
  // The second Esc meets Yes: the surface closes after the 57348 box, and the driver gets its
  // previous calibration back (switch 1, offset 0) with nothing stored.
  Surface().OnChar(CCalibrationSurface::ESCAPE);
  EXPECT_FALSE(m_view.m_bShown);
  EXPECT_EQ(m_program->boxes.m_shown.back().m_sText, Shell().Text(57348));
  const DriverSettings s = Settings();
  EXPECT_EQ(s.m_uCalibrationSwitch, 1);
  EXPECT_EQ(s.m_iOffsetX, 0);
  EXPECT_EQ(Stored("CalibOffsetX"), before);
}

TEST_F(CalibrationFlowSimTest, ScreenGrowingBetweenTouchesFailsTheCheck) {
  ChooseAdvanced();
  TouchCrosses(3);
  // The fake display grows after three touches, and PenAt scales the next point by the new size,
  // so the fourth touch no longer fits the three already taken.
  m_program->display.m_uWidth = 3840;
  m_program->display.m_uHeight = 2160;
  PenAt(3000, 1050);  // top right of the new screen, below the old bottom touches
  // A failed check gives one beep with MBF_ICON_EXCLAMATION, shows message 57353 on the surface
  // instead of a box, and restarts at the first cross.
  EXPECT_EQ(m_program->beeper.m_beeps, (std::vector<uint32_t>{MBF_ICON_EXCLAMATION}));
  EXPECT_EQ(Surface().State(), State::TARGET_TOP_LEFT);
  EXPECT_EQ(m_view.m_sMessage, Shell().Text(57353));
  EXPECT_TRUE(m_program->boxes.m_shown.empty());
  // The next touch is taken as the new first cross, and the prompt moves on to 57350.
  PenAt(200, 100);
  EXPECT_EQ(Surface().State(), State::TARGET_BOTTOM_LEFT);
  EXPECT_EQ(m_view.m_sMessage, Shell().Text(57350));
}

TEST_F(CalibrationFlowSimTest, ScreenChangingSizeEndsTheCalibrationBeforeTheQuestionShows) {
  test::CFakeChangeDisplayView& notice = m_program->views.m_view.m_notice;
  const DriverSettings before = Settings();
  const std::string storedBefore = Stored("CalibOffsetX");
  // Changes the fake display first and only then tells the window, so anything that reads the
  // screen size while handling the change already sees the new one.
  const auto resize = [&](uint32_t w, uint32_t h) {
    m_program->display.m_uWidth = w;
    m_program->display.m_uHeight = h;
    Window().OnDisplayChange(w, h);
  };
  const struct {
    uint32_t m_uWidth, m_uHeight;
    int m_iTouches;
    bool m_bWhileAsking;  // the change comes while the apply question is up, answered Yes
  } cases[] = {{1280, 1024, 2, false}, {1024, 768, 4, true}};
  for (const auto& c : cases) {
    const std::string size = std::to_string(c.m_uWidth) + "X" + std::to_string(c.m_uHeight);
    ChooseAdvanced();
    ASSERT_TRUE(Window().Calibrating()) << size;
    if (c.m_bWhileAsking) {
      m_program->boxes.m_answers = {MBR_YES};
      // Runs while the question box is up: the size change lands then, and the change notice must
      // not start its wait while the calibration still holds the screen.
      m_program->boxes.m_whileUp = [&] {
        resize(c.m_uWidth, c.m_uHeight);
        EXPECT_FALSE(notice.Running(CChangeDisplayDlg::TIMER_WAIT)) << "asked over the calibration";
      };
    } else {
      TouchCrosses(c.m_iTouches);
      resize(c.m_uWidth, c.m_uHeight);
    }
    // The touches come after the hook is installed, so the fourth one raises the question that
    // triggers the resize.
    if (c.m_bWhileAsking) TouchCrosses(c.m_iTouches);
    EXPECT_FALSE(m_view.m_bShown) << size;
    EXPECT_FALSE(m_view.m_bCursorHidden) << size;
    EXPECT_FALSE(Window().Calibrating()) << size;
    EXPECT_EQ(Surface().State(), State::TARGET_TOP_LEFT) << size;
    // The driver has its calibration back, and nothing is stored for either size.
    const DriverSettings after = Settings();
    EXPECT_EQ(after.m_uCalibrationSwitch, 1) << size;
    EXPECT_EQ(after.m_iRatioX, before.m_iRatioX) << size;
    EXPECT_EQ(after.m_iRatioY, before.m_iRatioY) << size;
    EXPECT_EQ(after.m_iOffsetX, before.m_iOffsetX) << size;
    // No value exists under the new size's key, so the Yes in the second case did not store the
    // points gathered on the old screen.
    const std::string key = Shell().Calibration().ResolutionKey(static_cast<int32_t>(c.m_uWidth),
                                                                static_cast<int32_t>(c.m_uHeight));
    EXPECT_EQ(Shell().Settings().ReadString(key, "CalibRatioX", "<absent>"), "<absent>") << size;
    EXPECT_EQ(Stored("CalibOffsetX"), storedBefore) << size;
    // Now the question, about the new size.
    ASSERT_TRUE(notice.Running(CChangeDisplayDlg::TIMER_WAIT)) << size;
    Window().DisplayNotice()->OnTimer(CChangeDisplayDlg::TIMER_WAIT);
    EXPECT_TRUE(notice.m_bVisible) << size;
    EXPECT_NE(notice.m_sText.find(size), std::string::npos) << notice.m_sText;
    Window().DisplayNotice()->OnYes();
    EXPECT_FALSE(notice.m_bVisible) << size;
  }
}

TEST_F(CalibrationFlowSimTest, ServiceLostOnATouchChangesNothing) {
  const std::string before = Stored("CalibOffsetX");
  ChooseAdvanced();
  TouchCrosses(1);
  // The service stops with the surface on the second cross; the sim still answers control
  // commands, so PenAt can still feed the raw point.
  m_sim.StopService();
  // A touch on cross 1 with the service gone: the view records only guide 0, the window sees the
  // driver as off, the surface stays on the bottom-left cross and the stored offset is untouched.
  PenAt(Surface().Geometry().Centre(1).x, Surface().Geometry().Centre(1).y);
  EXPECT_EQ(m_program->views.m_guides, (std::vector<int>{0}));
  EXPECT_FALSE(Window().DriverOn());
  EXPECT_EQ(Surface().State(), State::TARGET_BOTTOM_LEFT);
  EXPECT_EQ(Stored("CalibOffsetX"), before);
}

TEST_F(CalibrationFlowSimTest, SimpleChoiceAppliesThePresetAndBusyOnlyBeeps) {
  // NORMAL with ratio 1.25 is the only preset, and the table must be reloaded before the store can
  // see it.
  PutPreset("NORMAL", "1.25");
  Shell().Calibration().LoadPresetTable();
  m_program->views.m_selection = {SelectionResult::KIND_SIMPLE, PRESET_NORMAL, 0};
  m_program->views.m_bSelectionOk = true;
  // Simple with NORMAL applies at once: the driver gets 1250 (1.25 x 1000), the OSD mode is saved
  // as NORMAL, and the service button is recorded as off and then on around the change.
  Commands().OnCommand(57401);
  EXPECT_EQ(m_program->views.m_messages,
            (std::vector<std::string>{"\"NORMAL\" screen size has been selected."}));
  EXPECT_EQ(Settings().m_iRatioX, 1250);
  EXPECT_EQ(Shell().Settings().GetOsdMode(), PRESET_NORMAL);
  EXPECT_EQ(m_program->views.m_serviceButton, (std::vector<bool>{false, true}));

  // While the window is busy the same command only beeps, and the calibration counter stays at the
  // 1 left by the first command.
  Window().SetBusy(true);
  Commands().OnCommand(57401);
  EXPECT_EQ(m_program->views.m_iCalibration, 1);
  EXPECT_EQ(m_program->beeper.m_beeps, (std::vector<uint32_t>{MBF_ICON_EXCLAMATION}));
}

TEST_F(CalibrationFlowSimTest, SelectionOffersOnlyThePresetsThatExist) {
  const struct {
    const char* m_pszPresets;  // W, N, D present
    int32_t m_iOsd;
    int m_iKind, m_iPreset;
  } cases[] = {
      {"N", 2, 0, 1}, {"WND", -1, 0, 0}, {"WD", 1, 0, 0}, {"ND", 0, 0, 1},
      {"D", 0, 0, 2}, {"", 0, 1, PRESET_NONE}, {"WND", 7, 0, 0},
  };
  // Each row stores an OSD mode and expects the selection to keep it when that preset exists, or
  // else to take the first present one in W, N, D order: "N" with 2 gives 1, "WD" with 1 gives 0,
  // "ND" with 0 gives 1, and -1 or 7 on "WND" give 0. With no presets the kind is 1, no preset is
  // chosen and Simple is disabled.
  for (const auto& c : cases) {
    const std::string presets = c.m_pszPresets;
    // InstallOnly replaces the table and reloads it, so each row starts from its own presets only.
    InstallOnly(presets);
    Shell().Settings().SetOsdMode(c.m_iOsd);
    CCalibSelectDlg dlg(Shell());
    dlg.Open("Set Manually", "Set Manually");
    const CalibSelectControls& k = dlg.Controls();
    EXPECT_EQ(k.m_iKind, c.m_iKind) << presets;
    EXPECT_EQ(k.m_iPreset, c.m_iPreset) << presets;
    EXPECT_EQ(k.m_bSimpleRadioEnabled, !presets.empty()) << presets;
    EXPECT_EQ(k.m_bSimpleEnabled, !presets.empty()) << presets;
    EXPECT_EQ(k.m_abPresetEnabled[1], presets.find('N') != std::string::npos) << presets;
    // The resolution is shown in the "WxH" form, and the selection key is the default D.
    EXPECT_EQ(k.m_sResolution, "1920X1080");
    EXPECT_EQ(k.m_sSelectKey, "CTRL + SHIFT + D");
  }
  // Advanced greys the presets and Apply; one option for a driver model, a short group.
  CCalibSelectDlg dlg(Shell());
  dlg.Open("Set Manually", "Set Manually");
  dlg.OnAdvanced();
  EXPECT_FALSE(dlg.Controls().m_bSimpleEnabled);
  EXPECT_TRUE(dlg.Controls().m_bAdvancedEnabled);
  EXPECT_FALSE(dlg.Controls().m_bOption2Visible);
  EXPECT_TRUE(dlg.Controls().m_bOptionGroupShort);
  // Ok in Advanced returns the Advanced kind and clears the OSD mode to PRESET_NONE.
  EXPECT_EQ(dlg.Ok().m_iKind, SelectionResult::KIND_ADVANCED);
  EXPECT_EQ(Shell().Settings().GetOsdMode(), PRESET_NONE);
  // A sensor model offers both point counts.
  ModelEntry sensor = *Shell().CurrentModel();
  sensor.m_uModelType = MODEL_TYPE_FIRMWARE_3;
  const ModelEntry* driverModel = Shell().CurrentModel();
  Shell().SetCurrentModel(&sensor);
  // OnAdvanced reads the model again, so the options now show both point counts.
  dlg.OnAdvanced();
  EXPECT_EQ(dlg.Controls().m_sOption1, "Set Manually (4 Points)");
  EXPECT_EQ(dlg.Controls().m_sOption2, "Set Manually (25 Points)");
  EXPECT_TRUE(dlg.Controls().m_bOption2Enabled);
  Shell().SetCurrentModel(driverModel);
  // Apply sends the chosen preset at once and keeps the dialog.
  dlg.OnSimple();
  dlg.SelectPreset(PRESET_WIDE);
  EXPECT_TRUE(dlg.Apply());
  EXPECT_EQ(Settings().m_iRatioX, 1100);
  EXPECT_EQ(Shell().Calibration().ScreenSizeMode(), PRESET_WIDE);
  // Advanced and back keeps an available choice; a missing one still moves.
  const struct {
    const char* m_pszPresets;
    ScreenSizePreset m_iChosen, m_iBack;
  } returns[] = {
      {"WND", PRESET_WIDE, PRESET_WIDE}, {"WND", PRESET_DOT_BY_DOT, PRESET_DOT_BY_DOT},
      {"WN", PRESET_NORMAL, PRESET_NORMAL}, {"ND", PRESET_DOT_BY_DOT, PRESET_DOT_BY_DOT},
  };
  // Each row selects a preset, switches to Advanced and back to Simple, and expects the preset
  // control to show r.m_iBack.
  for (const auto& r : returns) {
    const std::string presets = r.m_pszPresets;
    InstallOnly(presets);
    CCalibSelectDlg back(Shell());
    back.Open("Set Manually", "Set Manually");
    back.SelectPreset(r.m_iChosen);
    back.OnAdvanced();
    back.OnSimple();
    EXPECT_EQ(back.Controls().m_iPreset, r.m_iBack) << presets << " " << r.m_iChosen;
  }
}

TEST_F(CalibrationFlowSimTest, HotKeyListLeavesOutKeysOthersHold) {
  auto& keys = m_program->hotKeys;
  // Marking 'A' as held elsewhere drops it from the list: 26 letters and 10 digits, less one, give
  // the 35 candidates, which run from 'B' to '0'.
  keys.m_taken['A'] = true;
  CCalibSelHotkeySetDlg dlg(Shell(), Window().Keys(), CHotKeyDispatcher::ID_SELECTION);
  dlg.Open();
  const std::vector<char>& list = dlg.Candidates();
  ASSERT_EQ(list.size(), 35u);
  EXPECT_EQ(list.front(), 'B');
  EXPECT_EQ(list.back(), '0');
  // The dialog preselects the current key D, which is also the key registered in slot 0.
  ASSERT_GE(dlg.Selected(), 0);
  EXPECT_EQ(list[static_cast<size_t>(dlg.Selected())], 'D');
  EXPECT_EQ(keys.m_registered[0], static_cast<uint32_t>('D'));

  // The position of a character in the candidate list; a character not in the list yields the list
  // size.
  const auto index = [&](char c) { return static_cast<int>(std::find(list.begin(), list.end(), c) - list.begin()); };
  // -1 selects nothing and is refused; K is accepted, stored as "K", registered in place of D and
  // announced in a box.
  EXPECT_FALSE(dlg.Ok(-1));
  ASSERT_TRUE(dlg.Ok(index('K')));
  EXPECT_EQ(Shell().Settings().GetCalibShortKey(), "K");
  EXPECT_EQ(keys.m_registered[0], static_cast<uint32_t>('K'));
  EXPECT_EQ(m_program->boxes.m_shown.back().m_sText,
            "The hot key for opening the calibration selection screen has been changed.\r\n"
            "New hot key: CTRL + SHIFT + K");
  // Taken between opening and OK: refused, and the old key still works.
  dlg.Open();
  // 'M' becomes taken only after Open, so the refusal comes from the check made at OK, shown with
  // box 57708.
  keys.m_taken['M'] = true;
  EXPECT_FALSE(dlg.Ok(index('M')));
  EXPECT_EQ(m_program->boxes.m_shown.back().m_sText, Shell().Text(57708));
  EXPECT_EQ(keys.m_registered[0], static_cast<uint32_t>('K'));
  // The other calibration key or a direct key is refused, and the key stays as it was.
  Shell().Settings().SetCalibDirectKey(1, "q");
  for (char other : {'S', 'Q'}) {
    dlg.Open();
    EXPECT_FALSE(dlg.Ok(index(other))) << other;
    EXPECT_EQ(m_program->boxes.m_shown.back().m_sText,
              std::string("CTRL + SHIFT + ") + other +
                  " already has another calibration function.\r\nChoose another key.");
    EXPECT_EQ(Shell().Settings().GetCalibShortKey(), "K");
    EXPECT_EQ(keys.m_registered[0], static_cast<uint32_t>('K'));
  }
}

TEST_F(CalibrationFlowSimTest, SensorToolIsWaitedForAndItsCalibrationTakenOver) {
  auto& processes = m_program->processes;
  m_program->display.m_uWidth = 2560;
  m_program->display.m_uHeight = 1440;
  // 2560 x 1440 at rotation 90 is the screen the sensor tool is started for; the run path and its
  // parameters are checked as given, and the resolution is stored at start.
  Shell().m_uRotation = 90;
  CCalibrationCommand& command = Window().CalibrationCommand();
  EXPECT_EQ(command.StartSensorCalibration(0), 1);
  ASSERT_EQ(processes.m_runs.size(), 1u);
  EXPECT_EQ(processes.m_runs[0], "open " + m_prefix.Dir() + "/program/VT-R800A/Optrim");
  EXPECT_EQ(processes.m_parameters[0], "-b -r1 Optrim_y1200.ini");
  EXPECT_EQ(Shell().Settings().GetResolution(0, 0), (std::pair<uint32_t, uint32_t>{2560, 1440}));
  // Starting the tool also clears the OSD mode to PRESET_NONE.
  EXPECT_EQ(Shell().Settings().GetOsdMode(), PRESET_NONE);

  // A tool that cannot start: the stored calibration is taken over all the same.
  processes.m_uExecuteError = 2;
  m_program->display.m_uWidth = 1920;
  m_program->display.m_uHeight = 1080;
  EXPECT_EQ(command.StartSensorCalibration(1), 1);
  EXPECT_EQ(Shell().Settings().GetResolution(0, 0), (std::pair<uint32_t, uint32_t>{1920, 1080}));
}

}  // namespace
}  // namespace kv
