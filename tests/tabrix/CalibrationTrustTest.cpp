// What tells a user whether a new pen calibration can be trusted, without a driver: where
// the touches land once corrected, the centre check's distance, the kept history and the
// switches that turn all of it off.
#include <gtest/gtest.h>

#include <cmath>

#include "tabrix/app/TabrixIni.h"
#include "tabrix/calibration/CalibrationAccuracy.h"
#include "tabrix/calibration/CalibrationHistory.h"
#include "tests/tabrix/FakeRegistry.h"

namespace kv {
namespace {

// A 1920x1080 screen shared by the tests; Centre(i) gives the cross for corner i.
const CCalibrationGeometry kScreen(1920, 1080);

// Each of the four crosses gets one touch moved by (dx, dy), as a panel reading that far off would
// give.
CCalibrationGeometry::Points Shifted(int dx, int dy) {
  CCalibrationGeometry::Points touches;
  for (int i = 0; i < 4; ++i) touches[static_cast<size_t>(i)] = {kScreen.Centre(i).x + dx, kScreen.Centre(i).y + dy};
  return touches;
}

TEST(CalibrationAccuracyTest, ValuesComputedFromTheTouchesPutThemBackOnTheCrosses) {
  // A panel that reads 10 px right and 5 px low: once corrected every touch is on its cross.
  const auto touches = Shifted(10, 5);
  // The values are computed from the four corner positions and the touches made at them.
  const CalibrationValues values = CCalibrationGeometry::Compute(kScreen.Corners(), touches);
  // The last argument is the millimetre scale: 0.0 here, while the next test passes 0.25 and
  // checks millimetres as pixels times 0.25.
  const AccuracyReport r = CCalibrationAccuracy::Measure(kScreen, touches, values, 0.0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.m_corrected[static_cast<size_t>(i)], kScreen.Centre(i)) << i;
  EXPECT_DOUBLE_EQ(r.m_dWorstPx, 0.0);
  EXPECT_DOUBLE_EQ(r.m_dAveragePx, 0.0);
}

TEST(CalibrationAccuracyTest, OneSloppyTouchShowsAsWorstAndRaisesTheAverage) {
  auto touches = Shifted(0, 0);
  touches[1].x += 6;  // bottom left, 6 px to the right: the left edge moves 3 px
  const CalibrationValues values = CCalibrationGeometry::Compute(kScreen.Corners(), touches);
  const AccuracyReport r = CCalibrationAccuracy::Measure(kScreen, touches, values, 0.25);
  // The fit spreads one touch's 6 px error, so the worst comes out near 3 px, within 0.6.
  EXPECT_NEAR(r.m_dWorstPx, 3.0, 0.6);
  EXPECT_GT(r.m_dAveragePx, 0.5);
  // The other touches are closer, so the average lies above 0.5 and below the worst.
  EXPECT_LT(r.m_dAveragePx, r.m_dWorstPx);
  const std::string text = CCalibrationAccuracy::Describe(r, "Accuracy: %1 px worst, %2 px average",
                                                          " (%1 mm worst, %2 mm average)");
  // The text starts with the first pattern, with %1 filled by the worst in pixels at one decimal.
  EXPECT_EQ(text.rfind("Accuracy: " + CCalibrationAccuracy::OneDecimal(r.m_dWorstPx) + " px worst", 0), 0u) << text;
  // The millimetre part follows from the 0.25 given to Measure, giving the worst in pixels times
  // 0.25.
  EXPECT_NE(text.find(CCalibrationAccuracy::OneDecimal(r.m_dWorstPx * 0.25) + " mm worst"), std::string::npos) << text;
}

TEST(CalibrationAccuracyTest, MillimetresOnlyWhenTheScreenSizeIsKnown) {
  AccuracyReport r;
  r.m_dWorstPx = 2.14;
  r.m_dAveragePx = 0.86;
  // A default report carries no millimetre scale, so the second pattern is left out; 2.14 and 0.86
  // print at one decimal as 2.1 and 0.9.
  EXPECT_EQ(CCalibrationAccuracy::Describe(r, "%1 / %2", " mm %1"), "2.1 / 0.9");
}

struct CentreCase {
  const char* m_pName;
  ScreenPoint m_touch;
  double m_dError;
};

TEST(CalibrationAccuracyTest, CentreErrorIsMeasuredWithTheNewValues) {
  // These values belong to a panel reading 10 px right and 5 px low.
  const CalibrationValues values = CCalibrationGeometry::Compute(kScreen.Corners(), Shifted(10, 5));
  // The centre cross is at (960, 540): (970, 545) corrects exactly onto it, (950, 545) corrects to
  // (940, 540), 20 px off, and (973, 549) corrects to (963, 544), 3 and 4 px off, so 5 px in all.
  const CentreCase cases[] = {
      {"on the cross as the panel reads it", {970, 545}, 0.0},
      {"20 px left of it", {950, 545}, 20.0},
      {"3-4-5 off", {973, 549}, 5.0},
      {"a corner's point repeated", {kScreen.Centre(3).x + 10, kScreen.Centre(3).y + 5}, -1.0},
  };
  for (const CentreCase& c : cases) {
    const double error = CCalibrationAccuracy::CentreError(kScreen, values, c.m_touch);
    // A negative expected error marks a touch repeated from a corner, which corrects far from the
    // centre, more than 500 px away.
    if (c.m_dError < 0)
      EXPECT_GT(error, 500.0) << c.m_pName;
    else
      EXPECT_NEAR(error, c.m_dError, 0.01) << c.m_pName;
  }
}

TEST(CalibrationAccuracyTest, WildValuesNeitherOverflowNorGiveNaN) {
  const CalibrationValues huge{1e300, -1e300, 0.0, 0.0};
  // A ratio of 1e300 times 100 is out of range, so the corrected point is clamped to plus or minus
  // 1000000.
  EXPECT_EQ(CCalibrationAccuracy::Corrected(huge, {100, 100}), (ScreenPoint{1000000, -1000000}));
  const CalibrationValues broken{1.0, 1.0, std::nan(""), INFINITY};
  // A NaN or infinite offset gives (0, 0) instead of an undefined conversion.
  EXPECT_EQ(CCalibrationAccuracy::Corrected(broken, {100, 100}), (ScreenPoint{0, 0}));
  EXPECT_FALSE(std::isnan(CCalibrationAccuracy::CentreError(kScreen, huge, {1, 1})));
}

constexpr const char* kKey = "SOFTWARE\\KAVRO\\Corvane\\Setting\\VT-R700A\\1920_1080";

// Every field derives from n, so each can be traced back: for example, Entry(7) has a ratio of
// 1.07, an x offset of 7, a worst of 7 and an average of 3.5.
HistoryEntry Entry(int n) {
  HistoryEntry e;
  e.m_sDate = "2026-12-0" + std::to_string(n) + " 10:00";
  e.m_values = {1.0 + n / 100.0, 1.0, static_cast<double>(n), -2.5};
  e.m_dWorstPx = n;
  e.m_dAveragePx = n / 2.0;
  return e;
}

TEST(CalibrationHistoryTest, KeepsTheLastFiveNewestFirstPerGroup) {
  test::CFakeRegistry registry;
  CCalibrationHistory history(registry, kKey);
  // Of the seven entries added to the manual group, only the last five (7 down to 3) stay, with
  // the newest at index 0.
  for (int n = 1; n <= 7; ++n) history.Add(PRESET_NONE, Entry(n));
  history.Add(PRESET_NORMAL, Entry(9));
  const auto manual = history.List(PRESET_NONE);
  ASSERT_EQ(manual.size(), 5u);
  EXPECT_EQ(manual[0].m_sDate, Entry(7).m_sDate);
  EXPECT_EQ(manual[4].m_sDate, Entry(3).m_sDate);
  EXPECT_DOUBLE_EQ(manual[0].m_values.m_dRatioX, 1.07);
  EXPECT_DOUBLE_EQ(manual[0].m_values.m_dOffsetY, -2.5);
  EXPECT_DOUBLE_EQ(manual[0].m_dAveragePx, 3.5);
  // The NORMAL entry goes to its own group, and WIDE stays empty.
  ASSERT_EQ(history.List(PRESET_NORMAL).size(), 1u);
  EXPECT_TRUE(history.List(PRESET_WIDE).empty());
  std::string stored;
  // A return of 0 means value "0" was found: the newest entry is written under the current user
  // and not under the local machine.
  EXPECT_EQ(registry.QueryString(RegistryHive::CURRENT_USER, std::string(kKey) + "\\History\\Manual", "0", &stored), 0u);
  EXPECT_NE(registry.QueryString(RegistryHive::LOCAL_MACHINE, std::string(kKey) + "\\History\\Manual", "0", &stored), 0u)
      << "the history is the user's own";
}

TEST(CalibrationHistoryTest, EntriesThatDoNotReadBackWholeAreSkipped) {
  const std::string good = CCalibrationHistory::Format(Entry(1));
  // Format's output must read back.
  ASSERT_TRUE(CCalibrationHistory::Parse(good));
  // A single trailing NUL, as a registry value may carry, is still accepted.
  ASSERT_TRUE(CCalibrationHistory::Parse(good + std::string(1, '\0'))) << "a terminator kept by the hive";
  const char* bad[] = {
      "",
      "2026-12-01 10:00;1.0;1.0;0;0;1.0",              // a field short
      "2026-12-01 10:00;1.0;1.0;0;0;1.0;0.5;9",        // one too many
      "2026-12-01 10:00;1.0x;1.0;0;0;1.0;0.5",         // trailing garbage
      "2026-12-01 10:00;;1.0;0;0;1.0;0.5",             // empty number
      "2026-12-01 10:00;0;1.0;0;0;1.0;0.5",            // a ratio no calibration gives
      "2026-12-01 10:00;1.0;nan;0;0;1.0;0.5",
      "2026-12-01 10:00;1.0;1.0;1e308;0;1.0;0.5",
      ";1.0;1.0;0;0;1.0;0.5",                          // no date
      "2026\x01-12;1.0;1.0;0;0;1.0;0.5",               // control character in the date
  };
  // Each bad text is refused as a whole instead of being read in part.
  for (const char* text : bad) EXPECT_FALSE(CCalibrationHistory::Parse(text)) << text;

  test::CFakeRegistry registry;
  CCalibrationHistory history(registry, kKey);
  const std::string group = std::string(kKey) + "\\History\\Manual";
  // A broken entry sits beside a good one in the stored group, and listing skips it.
  registry.SetString(RegistryHive::CURRENT_USER, group, "0", "broken");
  registry.SetString(RegistryHive::CURRENT_USER, group, "1", good);
  const auto listed = history.List(PRESET_NONE);
  ASSERT_EQ(listed.size(), 1u);
  // Adding rewrites the group without the broken entry.
  history.Add(PRESET_NONE, Entry(2));
  // The rewritten group holds the new entry and the good old one, 2 in all.
  EXPECT_EQ(history.List(PRESET_NONE).size(), 2u);
}

struct TrustCase {
  const char* m_pName;
  const char* m_pIni;
  bool m_bAccuracy, m_bCentre;
  int32_t m_iLimit;
  bool m_bKeep;
  int32_t m_iSeconds;
};

TEST(CalibrationTrustIniTest, SwitchesAndTheirDefaults) {
  const TrustCase cases[] = {
      {"no file", "", true, false, 15, true, 15},
      {"all off", "[Calibration]\nShowAccuracy=0\nCentreTarget=0\nKeepOrRevert=0\n", false, false, 15, false, 15},
      {"centre on, tighter", "[calibration]\ncentretarget=1\nCentreLimit=8\n", true, true, 8, true, 15},
      {"limit and countdown out of reason", "[Calibration]\nCentreLimit=0\nKeepSeconds=2\n", true, false, 15, true, 15},
      {"longer countdown", "[Calibration]\nKeepSeconds=30\n", true, false, 15, true, 30},
      {"negative limit", "[Calibration]\nCentreLimit=-5\n", true, false, 15, true, 15},
  };
  for (const TrustCase& c : cases) {
    // Each case parses its own text from scratch, so no setting carries over from one case to the
    // next.
    const CalibrationTrust t = CTabrixIni::Read(CIniFile::FromText(c.m_pIni)).Trust();
    EXPECT_EQ(t.m_bShowAccuracy, c.m_bAccuracy) << c.m_pName;
    EXPECT_EQ(t.m_bCentreTarget, c.m_bCentre) << c.m_pName;
    EXPECT_EQ(t.m_iCentreLimitPx, c.m_iLimit) << c.m_pName;
    EXPECT_EQ(t.m_bKeepOrRevert, c.m_bKeep) << c.m_pName;
    EXPECT_EQ(t.m_iKeepSeconds, c.m_iSeconds) << c.m_pName;
  }
}

}  // namespace
}  // namespace kv
