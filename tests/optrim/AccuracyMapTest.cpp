// The accuracy picture's numbers: a point mapped through the tables a calibration computed
// lands on its own mark, and the old tables show how far off it was before.
#include <gtest/gtest.h>

#include <cmath>

#include "optrim/calibration/AccuracyMap.h"
#include "optrim/calibration/DefaultTables.h"
#include "optrim/calibration/SensorCalibration.h"
#include "optrim/device/BroadCaster.h"
#include "optrim/device/TouchDevBase.h"
#include "optrim/device/SensorModel.h"
#include "optrim/ui/CalScreen.h"
#include "optrim/ui/MarkLayout.h"
#include "tests/optrim/OptrimUiFakes.h"

namespace kv {
namespace {

constexpr uint32_t BASE = 32767;
// Four equal margins; the first test expects the default corners to land exactly this far inside
// the 0 to 65535 range.
constexpr CalMargins MARGINS{2185, 2185, 2185, 2185};

// Every case starts from the default tables of model descriptor 6.
SensorCalBlock Defaults() { return MakeDefaultCalBlock(FindModelDescriptor(6)->m_calDefaults); }

// A 5 by 5 grid between the default corners, pushed off its even places by a swirl.
std::vector<DevPoint> Measured(int swirl) {
  // Rows are stored 10 entries apart, which is why Compare gets 10 below. Example: row 2, column 3
  // with swirl 400 is index 23, x = -16000 + 24000 - 400 = 7600 (even row) and y = 5000 + 12000 +
  // 400 = 17400 (odd column).
  std::vector<DevPoint> grid(100);
  for (int row = 0; row <= 4; ++row)
    for (int col = 0; col <= 4; ++col)
      grid[static_cast<size_t>(row * 10 + col)] = {
          static_cast<int16_t>(-16000 + 8000 * col + (row % 2 ? swirl : -swirl)),
          static_cast<int16_t>(5000 + 6000 * row + (col % 2 ? swirl : 0))};
  return grid;
}

TEST(AccuracyMap, DefaultTablesMapTheirCornersOntoTheMargins) {
  const CStringTable strings = CStringTable::BuiltIn("optrim");
  CAccuracyMap map(strings, BASE, 1920, 1080);
  SensorCalBlock block = Defaults();
  // The angle part is switched off, so the mapping rests on the basic corners alone.
  block.angle.bAngleEnb = 0;
  NormPoint p;
  ASSERT_TRUE(map.Map(block, block.basic.devMin, &p));
  EXPECT_NEAR(p.x, 2185, 2);
  EXPECT_NEAR(p.y, 2185, 2);
  ASSERT_TRUE(map.Map(block, block.basic.devMax, &p));
  EXPECT_NEAR(p.x, 65535 - 2185, 2);
  EXPECT_NEAR(p.y, 65535 - 2185, 2);
  // A zero span between devMin and devMax makes Map fail for any point.
  block.basic.devMax = block.basic.devMin;  // no span: nothing can be mapped
  EXPECT_FALSE(map.Map(block, {0, 0}, &p));
}

TEST(AccuracyMap, NewTablesPutEveryPointOnItsMark) {
  const CStringTable strings = CStringTable::BuiltIn("optrim");
  struct Case {
    int swirl, enableAngle;
  };
  // An even grid and two rippled ones, with and without the angle correction.
  for (const Case c : {Case{0, 0}, Case{0, 1}, Case{400, 0}, Case{900, 0}, Case{900, 1}}) {
    SCOPED_TRACE(testing::Message() << "swirl " << c.swirl << " angle " << c.enableAngle);
    const std::vector<DevPoint> grid = Measured(c.swirl);
    SensorCalBlock before = Defaults(), after = Defaults();
    int errors = 0;
    std::vector<GridNode> list;
    std::string message;
    // Fits the 4 by 4 intervals with BASE and the same margins for both sides; a non-zero result
    // prints the calibration's message.
    ASSERT_EQ(CSensorCalibration(strings).PreciseCalibration(4, 4, 1, 1, c.enableAngle, BASE, MARGINS,
                                                             MARGINS, grid, &after, &errors, &list,
                                                             &message),
              0)
        << message;
    CAccuracyMap map(strings, BASE, 1920, 1080);
    // `before` stays at the defaults, so worstBeforePx is the error without calibration and
    // worstAfterPx is the error with the new tables.
    const AccuracySummary s = map.Compare(grid, 10, 4, 4, MARGINS, before, after);
    ASSERT_EQ(s.points.size(), 25u);
    // An even grid is matched exactly; a rippled one is pulled well toward its marks (the
    // table corrects to first order, a ripple from row to row is not wholly taken out).
    if (c.swirl == 0) {
      EXPECT_LT(s.worstAfterPx, 1.5);
    } else {
      EXPECT_GT(s.worstBeforePx, 10.0);
      EXPECT_LT(s.worstAfterPx, s.worstBeforePx * 0.5);
    }
    // The worst is the largest of the points' own errors.
    double worst = 0;
    // Recomputes the maximum from the per-point errors to check the summary against them.
    for (const PointAccuracy& a : s.points) worst = std::max(worst, a.beforePx);
    EXPECT_DOUBLE_EQ(worst, s.worstBeforePx);
  }
}

TEST(AccuracyMap, AGridTooSmallForItsSizeGivesNothing) {
  const CStringTable strings = CStringTable::BuiltIn("optrim");
  CAccuracyMap map(strings, BASE, 100, 100);
  const std::vector<DevPoint> few(24);
  // A list of 24 points is one short of the 5 by 5 grid.
  EXPECT_TRUE(map.Compare(few, 5, 4, 4, MARGINS, Defaults(), Defaults()).points.empty());
  // A row step of 4, where Measured spaces rows 10 apart, also gives an empty summary.
  EXPECT_TRUE(map.Compare(Measured(0), 4, 4, 4, MARGINS, Defaults(), Defaults()).points.empty());
}

class CSavingView : public test::CFakeScreenView {
 public:
  // Records each requested path and reports success, so the test can check both when and where the
  // picture was saved.
  bool SavePicture(const std::string& path) override {
    m_saved.push_back(path);
    return true;
  }
  std::vector<std::string> m_saved;
};

TEST(AccuracyOnScreen, PreciseRunShowsItBeforeTheQuestionAndSavesItOnS) {
  const CStringTable strings = CStringTable::BuiltIn("optrim");
  test::CFakeClock clock;
  test::CFakeSensorLink link{clock};
  link.m_settings.enableAngle = 0;
  CSavingView view;
  test::CFakeBoxes boxes;
  CBroadCaster broadcaster;
  CMsgThrower sensor{&broadcaster};
  // Not a basic run on a 1920 by 1080 screen, so 25 marks are collected.
  CCalScreen screen({false, 0, 1920, 1080}, link, view, boxes, clock, strings, &broadcaster);
  // Flash writing stays off; the directory given here is where the picture file is expected.
  screen.SetFlashSafety({false, "/var/kv"});
  screen.Open();
  const std::vector<DevPoint> grid = Measured(700);
  for (int k = 0; k < 25; ++k) {
    // Turns the collection order k into a grid cell, which then selects the measured point at row
    // * 10 + column.
    const GridCell cell = PlaceIndex(k, 0, 5, 5);
    const DevPoint p = grid[static_cast<size_t>(cell.row * 10 + cell.column)];
    // Save is pressed while collecting to show that it is ignored, as checked after the run.
    view.Press(SCREEN_KEY_SAVE);  // means nothing while collecting
    for (int i = 0; i < 10; ++i) {
      clock.Advance(20);
      // y goes in the high 16 bits and x in the low 16; both pass through uint16_t, so -16000 is
      // packed as 0xC180.
      sensor.Post(NOTIFY_TOUCH, (static_cast<uintptr_t>(static_cast<uint16_t>(p.y)) << 16) |
                                    static_cast<uint16_t>(p.x));
    }
    // Enter takes the point, the release wait moves on to the next mark, and the lockout is run
    // out before the posted messages are handed back.
    view.Press(SCREEN_KEY_ENTER);
    clock.Advance(100);
    screen.OnTimer();
    clock.Advance(CCalScreen::RELEASE_WAIT_MS);
    screen.OnTimer();
    clock.Advance(CCalScreen::LOCKOUT_MS);
    while (!view.m_posted.empty()) {
      auto [message, wParam] = view.m_posted.front();
      view.m_posted.pop_front();
      screen.OnMessage(message, wParam);
    }
  }
  ASSERT_EQ(screen.State(), CAL_STATE_DONE) << screen.Panel().Detail();
  EXPECT_TRUE(view.m_saved.empty());
  ASSERT_EQ(screen.Accuracy().points.size(), 25u);
  EXPECT_GT(screen.Accuracy().worstBeforePx, 5.0);
  EXPECT_LT(screen.Accuracy().worstAfterPx, screen.Accuracy().worstBeforePx * 0.5);
  // The picture is shown and no box has been opened yet.
  EXPECT_TRUE(boxes.m_shown.empty()) << "the picture comes before the question";
  view.Press(SCREEN_KEY_SAVE);
  // The Save press is acted on at the next timer tick.
  clock.Advance(100);
  screen.OnTimer();
  ASSERT_EQ(view.m_saved.size(), 1u);
  // rfind at position 0 checks that the path starts with the directory and file prefix.
  EXPECT_EQ(view.m_saved[0].rfind("/var/kv/optrim-accuracy-", 0), 0u) << view.m_saved[0];
  EXPECT_NE(screen.PictureNote().find(view.m_saved[0]), std::string::npos);
  EXPECT_EQ(screen.State(), CAL_STATE_DONE);
}

}  // namespace
}  // namespace kv
