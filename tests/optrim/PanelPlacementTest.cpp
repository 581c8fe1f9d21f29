// The calibration screen's layout in device pixels at desktop scale 1 and 2: every mark
// whole on the screen, the instruction panel on the screen and clear of every mark for
// each mark it follows, and texts large enough to read at arm's length.
#include <gtest/gtest.h>

#include "optrim/ui/CalInstPanel.h"
#include "optrim/ui/MarkLayout.h"

namespace kv {
namespace {

struct Desktop {
  const char* name;
  int logicalWidth, logicalHeight, scale;  // what Qt reports; device = logical * scale
};

constexpr Desktop DESKTOPS[] = {
    {"1920x1080 at scale 1", 1920, 1080, 1},
    {"1920x1080 at scale 2", 960, 540, 2},
    {"3840x2160 at scale 2", 1920, 1080, 2},
    {"1280x800 at scale 1", 1280, 800, 1},
    {"1280x800 at scale 2", 640, 400, 2},
};

// The panel as the view lays it out (measured on the screen): the title and four lines
// below it (two columns for the collecting panels), with margins.
int PanelHeight(int text) { return text * 11; }

TEST(PanelPlacementTest, MarksStayWholeAndThePanelCoversNoneAtScaleOneAndTwo) {
  const CalMargins defaults{2185, 2185, 2185, 2185};
  for (const Desktop& d : DESKTOPS) {
    const int w = d.logicalWidth * d.scale, h = d.logicalHeight * d.scale;
    const int text = CCalInstPanel::TextPixels(h);
    for (int perRow : {2, 5}) {
      for (int rotation = 0; rotation < 4; ++rotation) {
        const auto marks = MarkPositions(w, h, defaults, rotation, perRow, perRow);
        for (const ScreenPoint& m : marks) {
          EXPECT_GE(m.x - CCalInstPanel::MARK_HALF, 0) << d.name;
          EXPECT_GE(m.y - CCalInstPanel::MARK_HALF, 0) << d.name;
          EXPECT_LT(m.x + CCalInstPanel::MARK_HALF, w) << d.name;
          EXPECT_LT(m.y + CCalInstPanel::MARK_HALF, h) << d.name;
        }
        for (int type : {1, 2, 7, 8, 9}) {
          const int pw = CCalInstPanel::Width(type, text), ph = PanelHeight(text);
          for (int anchor = 0; anchor < static_cast<int>(marks.size()); ++anchor) {
            const ScreenPoint p = CCalInstPanel::Place(type, anchor, marks, pw, ph, w, h);
            SCOPED_TRACE(std::string(d.name) + " grid " + std::to_string(perRow) + " rotation " +
                         std::to_string(rotation) + " type " + std::to_string(type) +
                         " mark " + std::to_string(anchor));
            EXPECT_GE(p.x, 0);
            EXPECT_GE(p.y, 0);
            EXPECT_LE(p.x + pw, w);
            EXPECT_LE(p.y + ph, h);
            EXPECT_EQ(CCalInstPanel::CoveredMarks(p, pw, ph, marks), 0);
          }
        }
      }
    }
  }
}

TEST(PanelPlacementTest, TextGrowsWithTheScreenNotWithTheDesktopScale) {
  // About 12 points (16 pixels at 96 dpi) on 1080 lines, the same device pixels at either
  // scale of one screen, twice as many on a screen of twice the lines.
  EXPECT_GE(CCalInstPanel::TextPixels(1080), 16);
  EXPECT_GE(CCalInstPanel::TextPixels(800), 12);
  EXPECT_EQ(CCalInstPanel::TextPixels(2160), 2 * CCalInstPanel::TextPixels(1080));
  EXPECT_GT(CCalInstPanel::TitlePixels(1080), CCalInstPanel::TextPixels(1080));
}

TEST(PanelPlacementTest, PanelStaysAtItsPlaceWhenClearAndMovesOffAMarkOtherwise) {
  const std::vector<ScreenPoint> marks = {{100, 100}, {100, 700}, {900, 700}, {900, 100}, {500, 400}};
  // Up and left of the mark at (900, 700), clear of the others: where the rule puts it.
  EXPECT_EQ(CCalInstPanel::Place(1, 0, {marks[2]}, 300, 200, 1000, 800),
            CCalInstPanel::Position(1, marks[2], 300, 200, 1000, 800));
  // Centred it would cover the middle mark: it moves, as little as it must.
  const ScreenPoint moved = CCalInstPanel::Place(7, 0, marks, 300, 200, 1000, 800);
  EXPECT_EQ(CCalInstPanel::CoveredMarks(moved, 300, 200, marks), 0);
  EXPECT_EQ(CCalInstPanel::CoveredMarks({350, 300}, 300, 200, marks), 1);
  // No clear place on a screen full of marks: the fewest covered, and never off the screen.
  std::vector<ScreenPoint> dense;
  for (int y = 30; y < 800; y += 60)
    for (int x = 30; x < 1000; x += 60) dense.push_back({x, y});
  const ScreenPoint crowded = CCalInstPanel::Place(1, 0, dense, 300, 200, 1000, 800);
  EXPECT_GE(crowded.x, 0);
  EXPECT_GE(crowded.y, 0);
  EXPECT_LE(crowded.x + 300, 1000);
  EXPECT_LE(crowded.y + 200, 800);
  EXPECT_LT(CCalInstPanel::CoveredMarks(crowded, 300, 200, dense), static_cast<int>(dense.size()));
}

}  // namespace
}  // namespace kv
