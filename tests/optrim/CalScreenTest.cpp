// The calibration screen's run on a fake sensor, fake keys and a fake clock: collecting,
// auto-confirm, release wait, lockout, delete, the computation's outcomes, the upload and
// the flash write.
#include <gtest/gtest.h>

#include <memory>

#include "optrim/calibration/SensorCalibration.h"
#include "optrim/device/BroadCaster.h"
#include "optrim/device/TouchDevBase.h"
#include "optrim/ui/CalScreen.h"
#include "optrim/device/TableBackupStore.h"
#include "tests/optrim/OptrimUiFakes.h"
#include "tests/support/TempPrefix.h"

namespace kv {
namespace {

// Sensor corners of the four marks in collection order (top-left, bottom-left,
// bottom-right, top-right) for a screen that is not rotated.
const DevPoint FOUR[] = {{-15000, 5000}, {-15000, 30000}, {15000, 30000}, {15000, 5000}};

// Each test owns its fakes; the screen is built fresh by Open, so one test may run several cases.
class CalScreenTest : public ::testing::Test {
 protected:
  CStringTable m_strings = CStringTable::BuiltIn("optrim");
  test::CFakeClock m_clock;
  test::CFakeSensorLink m_link{m_clock};
  test::CFakeScreenView m_view;
  test::CFakeBoxes m_boxes;
  CBroadCaster m_broadcaster;
  // Touches and releases reach the screen through this thrower and the broadcaster it was given.
  CMsgThrower m_sensor{&m_broadcaster};  // the device posting touches
  std::unique_ptr<CCalScreen> m_screen;
  int m_iClosedCalls = 0;

  // A 1000 by 500 screen; make_unique replaces any earlier screen, and m_iClosedCalls counts the
  // closed callback.
  void Open(bool basic, int rotation = 0) {
    m_screen = std::make_unique<CCalScreen>(CalScreenSetup{basic, rotation, 1000, 500}, m_link,
                                            m_view, m_boxes, m_clock, m_strings, &m_broadcaster);
    m_screen->SetOnClosed([this] { ++m_iClosedCalls; });
    m_screen->Open();
  }
  void Touch(int x, int y) {
    // y goes in the high half and x in the low half, both as uint16_t, so negative sensor
    // coordinates survive the packing.
    m_sensor.Post(NOTIFY_TOUCH, (static_cast<uintptr_t>(static_cast<uint16_t>(y)) << 16) |
                                    static_cast<uint16_t>(x));
  }
  void Tick(uint32_t ms = 100) {
    m_clock.Advance(ms);
    m_screen->OnTimer();
  }
  // Hands back everything the screen posted, in order, including what it posts while handling,
  // until the queue is empty.
  void Pump() {
    while (!m_view.m_posted.empty()) {
      auto [message, wParam] = m_view.m_posted.front();
      m_view.m_posted.pop_front();
      m_screen->OnMessage(message, wParam);
    }
  }
  // Ten quick samples complete the hold; Enter takes the point on the next tick.
  void HoldAndEnter(DevPoint p) {
    // Ten samples 20 ms apart, 200 ms of hold in all.
    for (int i = 0; i < 10; ++i) {
      m_clock.Advance(20);
      Touch(p.x, p.y);
    }
    m_view.Press(SCREEN_KEY_ENTER);
    Tick();
  }
  // Lifted: the release wait passes, the next mark comes, the lockout runs out.
  void ReleaseAndNext() {
    // No touch arrives during the release wait, so the tick moves to the next mark; the lockout is
    // passed by the clock alone, with no tick.
    Tick(CCalScreen::RELEASE_WAIT_MS);
    m_clock.Advance(CCalScreen::LOCKOUT_MS);
    Pump();
  }
  // Holds and enters each point in order, then releases before the next one.
  void Collect(std::span<const DevPoint> points) {
    for (const DevPoint& p : points) {
      HoldAndEnter(p);
      ReleaseAndNext();
    }
  }
};

TEST_F(CalScreenTest, BasicRunUploadsTheBasicTableComputedFromThePlacedCorners) {
  Open(true);
  EXPECT_EQ(m_screen->Total(), 4);
  // Panel type 1 is the collecting panel of a basic run; 4 is the corner count.
  EXPECT_EQ(m_screen->Panel().Type(), 1);
  EXPECT_TRUE(m_screen->CursorHidden());
  Collect(FOUR);
  ASSERT_EQ(m_screen->State(), CAL_STATE_DONE) << m_screen->Panel().Detail();
  ASSERT_EQ(m_link.m_uploads.size(), 1u);
  EXPECT_EQ(m_link.m_uploads[0].second, UPLOAD_BASIC_ONLY);

  // The grid in the sensor's orientation: top-left, top-right / bottom-left, bottom-right.
  std::vector<DevPoint> grid(25);
  // Collection order top-left, bottom-left, bottom-right, top-right is placed in a grid 5 entries
  // per row: 0 and 1 on top, 5 and 6 below.
  grid[0] = FOUR[0];
  grid[1] = FOUR[3];
  grid[5] = FOUR[1];
  grid[6] = FOUR[2];
  // A fresh fake link holds the same tables the test's link had before the upload, so the expected
  // block starts from those.
  SensorCalBlock expected = test::CFakeSensorLink(m_clock).m_block;
  CSensorCalibration calc(m_strings);
  int errors = 0;
  std::vector<GridNode> list;
  std::string message;
  const CalMargins m{2185, 2185, 2185, 2185};
  ASSERT_EQ(calc.BasicCalibration(1, 1, 32767, m, grid, &expected, &errors, &list, &message), 0);
  EXPECT_EQ(m_link.m_uploads[0].first.basic, expected.basic);

  // Panel 7 follows success: the cursor shows again, the link is marked calibrated, input is off
  // and the last mode set is 0.
  EXPECT_EQ(m_screen->Panel().Type(), 7);
  EXPECT_FALSE(m_screen->CursorHidden());
  EXPECT_TRUE(m_link.m_bCalibrated);
  EXPECT_FALSE(m_link.m_bInput);
  EXPECT_EQ(m_link.m_modes.back(), 0);
  for (MarkPaint p : m_screen->MarkPaints()) EXPECT_EQ(p, MARK_ACCEPTED);
}

TEST_F(CalScreenTest, FlashWriteBacksUpTheTablesFromBeforeTheUpload) {
  struct Case {
    int readsLeft;  // table reads the sensor answers
    size_t flashes;
    size_t backups;
  };
  // Read before the upload, read back after the write; without the first nothing is written.
  for (const Case c : {Case{-1, 1, 1}, Case{0, 0, 0}}) {
    SCOPED_TRACE(c.readsLeft);
    test::CTempPrefix dir;
    // Clears earlier boxes and answers Yes to the flash question.
    m_boxes = {};
    m_boxes.m_answers = {MSG_ANSWER_YES};
    m_link.m_flashSubs.clear();
    m_link.m_iReadsLeft = c.readsLeft;
    const SensorCalBlock own = m_link.m_block;
    Open(true);
    m_screen->SetFlashSafety({true, dir.Dir()});
    Collect(FOUR);
    ASSERT_EQ(m_screen->State(), CAL_STATE_DONE);
    // The tables have to change, so a backup equal to `own` proves it holds the tables from before
    // the upload.
    ASSERT_FALSE(m_link.m_block == own) << "the run uploaded its tables";
    m_view.Press(SCREEN_KEY_Y);
    Tick();
    EXPECT_EQ(m_link.m_flashSubs.size(), c.flashes);
    const std::vector<std::string> files = CTableBackupStore(dir.Dir()).List("SIM0001");
    ASSERT_EQ(files.size(), c.backups);
    if (!files.empty()) {
      TableBackup saved;
      ASSERT_EQ(CTableBackupStore::Load(files[0], 6, &saved), BackupCheck::OK);
      EXPECT_EQ(saved.block, own);
    } else {
      // With no read, a second box is shown and it names the backup directory.
      ASSERT_EQ(m_boxes.m_shown.size(), 2u);
      EXPECT_NE(m_boxes.m_shown[1].text.find(dir.Dir()), std::string::npos);
    }
    // Puts the link's tables back so the next case starts from the same block.
    m_link.m_block = own;
  }
}

TEST_F(CalScreenTest, FlashWriteAfterSuccess) {
  struct Case {
    MsgAnswer answer;
    uint16_t flashState;
    bool closes;
    const char* verdict;
    MsgIcon icon;
  };
  // Yes with flash state 0 reports success, Yes with state 4 reports the write failure, and No
  // leaves the success panel open.
  const Case cases[] = {
      {MSG_ANSWER_YES, 0, true, "Writing Complete.", MSG_ICON_INFORMATION},
      {MSG_ANSWER_YES, 4, true, "Could not write value to the touch sensor.", MSG_ICON_ERROR},
      {MSG_ANSWER_NO, 0, false, nullptr, MSG_ICON_INFORMATION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verdict ? c.verdict : "No");
    m_boxes = {};
    m_link.m_flashSubs.clear();
    m_link.m_uFlashState = c.flashState;
    m_boxes.m_answers = {c.answer};
    Open(true);
    Collect(FOUR);
    ASSERT_EQ(m_screen->State(), CAL_STATE_DONE);
    m_view.Press(SCREEN_KEY_Y);
    Tick();
    ASSERT_GE(m_boxes.m_shown.size(), 1u);
    EXPECT_EQ(m_boxes.m_shown[0].caption, " Set Manually (4 Points)");
    EXPECT_EQ(m_boxes.m_shown[0].icon, MSG_ICON_WARNING);
    EXPECT_EQ(m_boxes.m_shown[0].buttons, MSG_BUTTONS_YES_NO);
    EXPECT_EQ(m_screen->Closed(), c.closes);
    if (!c.verdict) {
      EXPECT_TRUE(m_link.m_flashSubs.empty());
      EXPECT_EQ(m_screen->Panel().Type(), 7);
      continue;
    }
    EXPECT_EQ(m_link.m_flashSubs, std::vector<uint8_t>{1});
    // The flash state is read back no sooner than FLASH_WAIT_MS after the write.
    EXPECT_GE(m_link.m_uFlashReadAt - m_link.m_uFlashAt, CCalScreen::FLASH_WAIT_MS);
    ASSERT_EQ(m_boxes.m_shown.size(), 2u);
    EXPECT_EQ(m_boxes.m_shown[1].text, c.verdict);
    EXPECT_EQ(m_boxes.m_shown[1].icon, c.icon);
    // The closed callback runs once per closing, and the count is reset for the next case.
    EXPECT_EQ(m_iClosedCalls, 1);
    m_iClosedCalls = 0;
  }
}

TEST_F(CalScreenTest, HoldingStillAcceptsAfterTheCountdown) {
  Open(true);
  uint32_t held = 0;
  // Samples every 100 ms; the loop ends after 11 samples, with 1000 ms of holding at the last one.
  for (; held <= 1000; held += 100) {
    Touch(-15000, 5000);
    m_clock.Advance(100);
  }
  // Held 1000 ms at the last sample: 1.6 s to go.
  EXPECT_EQ(m_screen->Panel().Countdown(), "Auto confirm after 1.6 sec");
  // The coordinate text pads each value to a fixed width.
  EXPECT_EQ(m_screen->Panel().CoordinateText(), "x = -15000  y =  5000     ");
  EXPECT_EQ(m_screen->State(), CAL_STATE_COLLECTING);
  // Holding continues up to just short of AUTO_CONFIRM_MS, which alone does not accept.
  for (; held < CCalScreen::AUTO_CONFIRM_MS; held += 100) {
    Touch(-15000, 5000);
    m_clock.Advance(100);
  }
  EXPECT_EQ(m_screen->State(), CAL_STATE_COLLECTING);
  // This sample arrives once the hold has reached AUTO_CONFIRM_MS and accepts the point with no
  // tick needed; the panel then turns to type 3.
  Touch(-15000, 5000);
  EXPECT_EQ(m_screen->State(), CAL_STATE_ACCEPTED);
  EXPECT_EQ(m_screen->Points().size(), 1u);
  EXPECT_EQ(m_screen->Panel().Type(), 3);
}

TEST_F(CalScreenTest, ShortLiftsKeepTheAcceptedStateUntilReleasedFor400ms) {
  Open(true);
  HoldAndEnter(FOUR[0]);
  ASSERT_EQ(m_screen->State(), CAL_STATE_ACCEPTED);
  Tick(300);
  Touch(FOUR[0].x, FOUR[0].y);  // back on the glass: the wait starts again
  // 300 + 399 ms have passed since the accept, but only 399 since the last touch, so the state
  // holds.
  Tick(399);
  EXPECT_EQ(m_screen->State(), CAL_STATE_ACCEPTED);
  m_sensor.Post(NOTIFY_RELEASE);  // a release is no touch
  // With the release not counted as a touch, this makes 400 ms since the touch, and the screen
  // moves to mark 1.
  Tick(1);
  EXPECT_EQ(m_screen->State(), CAL_STATE_COLLECTING);
  EXPECT_EQ(m_screen->MarkerIndex(), 1);
  EXPECT_EQ(m_screen->Panel().Type(), 1);
}

TEST_F(CalScreenTest, KeysDuringTheLockoutAreDropped) {
  Open(true);
  HoldAndEnter(FOUR[0]);
  Tick(CCalScreen::RELEASE_WAIT_MS);
  ASSERT_EQ(m_screen->State(), CAL_STATE_COLLECTING);
  // Esc is pressed at once after the move, inside the lockout.
  m_view.Press(SCREEN_KEY_ESC);
  Tick(600);
  EXPECT_FALSE(m_screen->Closed());
  // The key was dropped, not queued; it does not fire once the lockout is over.
  Tick(100);  // 700 ms after the move
  EXPECT_FALSE(m_screen->Closed()) << "a press from the lockout fired later";
  // After the lockout the same key closes the screen, the view and sensor input.
  m_view.Press(SCREEN_KEY_ESC);
  Tick();
  EXPECT_TRUE(m_screen->Closed());
  EXPECT_TRUE(m_view.m_bClosed);
  EXPECT_FALSE(m_link.m_bInput);
}

TEST_F(CalScreenTest, DeleteTakesBackTheLastPoint) {
  Open(true);
  // A span over the first two corners.
  Collect({FOUR, 2});
  ASSERT_EQ(m_screen->Points().size(), 2u);
  m_view.Press(SCREEN_KEY_DELETE);
  Tick();
  EXPECT_EQ(m_screen->Points().size(), 1u);
  // Delete removes the point from the tracker too, so the mark is pending again.
  EXPECT_EQ(m_screen->Tracker().Accepted().size(), 1u);
  EXPECT_EQ(m_screen->MarkerIndex(), 1);
  EXPECT_EQ(m_screen->MarkPaints()[1], MARK_PENDING);
  EXPECT_EQ(m_screen->Panel().Type(), 1) << "Delete leaves the panel shown";
  // The same place can be touched again now that its point is gone.
  m_clock.Advance(CCalScreen::LOCKOUT_MS);
  HoldAndEnter(FOUR[1]);
  EXPECT_EQ(m_screen->Points().size(), 2u);
}

TEST_F(CalScreenTest, ComputationErrorsShowTheirPanelAndMarks) {
  struct Case {
    const char* name;
    std::vector<DevPoint> points;
    CalScreenState state;
    int panel;
    std::vector<MarkPaint> paints;
  };
  // Accepted and error paints for the expected rows below.
  const auto A = MARK_ACCEPTED, E = MARK_ERROR;
  const Case cases[] = {
      // The top-right point left of the top-left one: both out of order.
      {"order", {FOUR[0], FOUR[1], FOUR[2], {-16000, 5000}}, CAL_STATE_POINT_ERROR, 8,
       {E, A, A, E}},
      // The first corner right of the last: no node list, the calculation panel.
      {"corners", {{15000, 5000}, {15000, 30000}, {-15000, 30000}, {-15000, 5000}},
       CAL_STATE_CALC_ERROR, 9, {A, A, A, A}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(true);
    Collect(c.points);
    EXPECT_EQ(m_screen->State(), c.state);
    EXPECT_EQ(m_screen->Panel().Type(), c.panel);
    EXPECT_FALSE(m_screen->Panel().Detail().empty());
    EXPECT_EQ(m_screen->MarkPaints(), c.paints);
    EXPECT_TRUE(m_link.m_uploads.empty());
    // R starts again with nothing collected.
    m_view.Press(SCREEN_KEY_R);
    Tick();
    EXPECT_EQ(m_screen->State(), CAL_STATE_COLLECTING);
    EXPECT_TRUE(m_screen->Points().empty());
    EXPECT_TRUE(m_screen->Tracker().Accepted().empty());
    EXPECT_EQ(m_screen->MarkPaints(), std::vector<MarkPaint>(4, MARK_PENDING));
  }
}

TEST_F(CalScreenTest, DeviationOfTheMiddleNodeMarksItsMark) {
  // Precise run of 2 by 2 intervals, so 3 by 3 = 9 marks under panel type 2.
  m_link.m_settings.preciseNx = m_link.m_settings.preciseNy = 2;
  Open(false);
  ASSERT_EQ(m_screen->Total(), 9);
  EXPECT_EQ(m_screen->Panel().Type(), 2);
  std::vector<DevPoint> points;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      points.push_back({static_cast<int16_t>(-16000 + 16000 * i + (i == 1 && j == 1 ? 9600 : 0)),
                        static_cast<int16_t>(5000 + 12500 * j)});
  Collect(points);
  EXPECT_EQ(m_screen->State(), CAL_STATE_POINT_ERROR);
  // Only mark 4, the middle one, is painted as an error; its neighbour 3 stays accepted.
  EXPECT_EQ(m_screen->MarkPaints()[4], MARK_ERROR);
  EXPECT_EQ(m_screen->MarkPaints()[3], MARK_ACCEPTED);
  m_view.Press(SCREEN_KEY_ESC);
  Tick();
  EXPECT_TRUE(m_screen->Closed());
}

TEST_F(CalScreenTest, PreciseRunWithRotationUploadsAllParts) {
  m_link.m_settings.preciseNx = m_link.m_settings.preciseNy = 2;
  m_link.m_settings.enableAngle = 0;
  Open(false, 1);
  // Rotation 1: the screen's rows are the sensor's columns, bottom row first.
  std::vector<DevPoint> points;
  for (int k = 0; k < 9; ++k) {
    // k = 0 gives row 2, column 0, which is (-16000, 30000); k = 1 and 2 climb that column, and k
    // = 3 starts column 1 at the bottom.
    const int row = 2 - k % 3, column = k / 3;
    points.push_back({static_cast<int16_t>(-16000 + 16000 * column),
                      static_cast<int16_t>(5000 + 12500 * row)});
  }
  Collect(points);
  ASSERT_EQ(m_screen->State(), CAL_STATE_DONE) << m_screen->Panel().Detail();
  ASSERT_EQ(m_link.m_uploads.size(), 1u);
  // A precise run uploads all parts, with nx1 matching the 2 intervals.
  EXPECT_EQ(m_link.m_uploads[0].second, UPLOAD_ALL);
  EXPECT_EQ(m_link.m_uploads[0].first.precise.nx1, 2);
  // An even grid gives back its own nodes.
  EXPECT_EQ(m_link.m_uploads[0].first.precise.At(0, 0), (DevPoint{-16000, 5000}));
  EXPECT_EQ(m_link.m_uploads[0].first.precise.At(2, 2), (DevPoint{16000, 30000}));
}

TEST_F(CalScreenTest, AfterSuccessRetryAndCancelResendTheBackup) {
  for (ScreenKey key : {SCREEN_KEY_R, SCREEN_KEY_ESC}) {
    m_link.m_uploads.clear();
    const SensorCalBlock before = m_link.m_block;
    Open(true);
    Collect(FOUR);
    ASSERT_EQ(m_screen->State(), CAL_STATE_DONE);
    // R and Esc after success both re-send the tables read before the run, as the second upload.
    m_view.Press(key);
    Tick();
    ASSERT_EQ(m_link.m_uploads.size(), 2u);
    EXPECT_EQ(m_link.m_uploads[1].first.basic, before.basic);
    EXPECT_EQ(m_link.m_block.basic, before.basic);
    if (key == SCREEN_KEY_R) {
      EXPECT_EQ(m_screen->State(), CAL_STATE_COLLECTING);
      // R reopens collection, with mode 5 set and input back on.
      EXPECT_EQ(m_link.m_modes.back(), 5);
      EXPECT_TRUE(m_link.m_bInput);
    } else {
      EXPECT_TRUE(m_screen->Closed());
    }
  }
}

TEST_F(CalScreenTest, AFailedUploadIsNotReportedAsSuccess) {
  m_link.m_bUploadOk = false;
  Open(true);
  Collect(FOUR);
  EXPECT_EQ(m_screen->State(), CAL_STATE_CALC_ERROR);
  EXPECT_EQ(m_screen->Panel().Type(), 9);
  // A rejected upload sends the run to the calculation error panel with the write failure text,
  // and the link is not marked calibrated.
  EXPECT_EQ(m_screen->Panel().Detail(), "Could not write value to the touch sensor.");
  EXPECT_FALSE(m_link.m_bCalibrated);
}

TEST_F(CalScreenTest, KeyTablePerPanel) {
  struct Row {
    int panel;
    PanelCommand y, r, esc, del;
  };
  const Row rows[] = {
      {0, PANEL_COMMAND_NONE, PANEL_COMMAND_NONE, PANEL_COMMAND_NONE, PANEL_COMMAND_NONE},
      {1, PANEL_COMMAND_NONE, PANEL_COMMAND_NONE, PANEL_COMMAND_CANCEL, PANEL_COMMAND_DELETE},
      {4, PANEL_COMMAND_NONE, PANEL_COMMAND_NONE, PANEL_COMMAND_CANCEL, PANEL_COMMAND_DELETE},
      {7, PANEL_COMMAND_APPLY, PANEL_COMMAND_RECALIBRATE, PANEL_COMMAND_CANCEL_AFTER_SUCCESS,
       PANEL_COMMAND_NONE},
      {8, PANEL_COMMAND_NONE, PANEL_COMMAND_RESTART, PANEL_COMMAND_CANCEL, PANEL_COMMAND_NONE},
      {9, PANEL_COMMAND_NONE, PANEL_COMMAND_RESTART, PANEL_COMMAND_CANCEL, PANEL_COMMAND_NONE},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(CCalInstPanel::KeyCommand(r.panel, PANEL_KEY_Y), r.y) << r.panel;
    EXPECT_EQ(CCalInstPanel::KeyCommand(r.panel, PANEL_KEY_R), r.r) << r.panel;
    EXPECT_EQ(CCalInstPanel::KeyCommand(r.panel, PANEL_KEY_ESC), r.esc) << r.panel;
    EXPECT_EQ(CCalInstPanel::KeyCommand(r.panel, PANEL_KEY_DELETE), r.del) << r.panel;
  }
}

TEST_F(CalScreenTest, PanelSitsUpLeftOfTheMarkUnlessTheScreenEnds) {
  // Panel 1 at mark (500, 400) with size 340 by 200 sits 30 beyond its own size up and left: 500 -
  // 370 = 130, 400 - 230 = 170.
  EXPECT_EQ(CCalInstPanel::Position(1, {500, 400}, 340, 200, 1000, 800), (ScreenPoint{130, 170}));
  // At (50, 40) there is no room up and left, so the panel goes 30 down and right: (80, 70).
  EXPECT_EQ(CCalInstPanel::Position(3, {50, 40}, 340, 200, 1000, 800), (ScreenPoint{80, 70}));
  // Panel 7 comes out at the screen's centre: (1000 - 350) / 2 = 325, (800 - 200) / 2 = 300.
  EXPECT_EQ(CCalInstPanel::Position(7, {50, 40}, 350, 200, 1000, 800), (ScreenPoint{325, 300}));
}

}  // namespace
}  // namespace kv
