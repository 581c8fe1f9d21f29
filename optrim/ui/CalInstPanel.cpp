/*
 * Decides what the calibration instruction panel shows and where it sits. Show sets the panel
 * type, which Lines, KeyCommand and Width all switch on. Types 1 to 4 are the point-collecting
 * panels placed beside a mark, and types 7 to 9 are centered. Place starts from Position and moves
 * the panel to a spot that covers the fewest marks, using CoveredMarks.
 */
#include "optrim/ui/CalInstPanel.h"

#include <algorithm>

#include "optrim/ui/Format.h"
#include "optrim/ui/OptrimStrings.h"

namespace kv {

namespace {

// One row per panel type, giving the command for each of the Y, R, Esc and Delete keys.
struct KeyRow {
  int type;
  PanelCommand y, r, esc, del;
};

// Which key does what on which panel; types not listed take no keys.
constexpr KeyRow KEY_TABLE[] = {
    {1, PANEL_COMMAND_NONE, PANEL_COMMAND_NONE, PANEL_COMMAND_CANCEL, PANEL_COMMAND_DELETE},
    {2, PANEL_COMMAND_NONE, PANEL_COMMAND_NONE, PANEL_COMMAND_CANCEL, PANEL_COMMAND_DELETE},
    {3, PANEL_COMMAND_NONE, PANEL_COMMAND_NONE, PANEL_COMMAND_CANCEL, PANEL_COMMAND_DELETE},
    {4, PANEL_COMMAND_NONE, PANEL_COMMAND_NONE, PANEL_COMMAND_CANCEL, PANEL_COMMAND_DELETE},
    {7, PANEL_COMMAND_APPLY, PANEL_COMMAND_RECALIBRATE, PANEL_COMMAND_CANCEL_AFTER_SUCCESS,
     PANEL_COMMAND_NONE},
    {8, PANEL_COMMAND_NONE, PANEL_COMMAND_RESTART, PANEL_COMMAND_CANCEL, PANEL_COMMAND_NONE},
    {9, PANEL_COMMAND_NONE, PANEL_COMMAND_RESTART, PANEL_COMMAND_CANCEL, PANEL_COMMAND_NONE},
};

}  // namespace

// The row for the type decides; an unlisted type gives NONE.
PanelCommand CCalInstPanel::KeyCommand(int type, PanelKey key) {
  for (const KeyRow& row : KEY_TABLE) {
    if (row.type != type) continue;
    switch (key) {
      case PANEL_KEY_Y: return row.y;
      case PANEL_KEY_R: return row.r;
      case PANEL_KEY_ESC: return row.esc;
      case PANEL_KEY_DELETE: return row.del;
    }
  }
  return PANEL_COMMAND_NONE;
}

// For example, a screen 1080 pixels high gives 16-pixel text; below 792 pixels the 12-pixel floor
// applies.
int CCalInstPanel::TextPixels(int screenHeight) { return std::max(12, screenHeight / 66); }

// For example, type 1 with 16-pixel text is 1024 pixels wide; unlisted types are 0 wide.
int CCalInstPanel::Width(int type, int textPixels) {
  // In text heights: room for the longest line of each panel's texts in either language.
  switch (type) {
    case 1: case 2: case 3: case 4: return textPixels * 64;
    case 7: return textPixels * 34;
    case 8: return textPixels * 60;
    case 9: return textPixels * 30;
    default: return 0;
  }
}

// A mark counts when the square of half-side MARK_HALF + MARK_GAP around it overlaps the panel.
// The strict comparisons let the panel touch that square's edge without covering it.
int CCalInstPanel::CoveredMarks(const ScreenPoint& p, int panelWidth, int panelHeight,
                                const std::vector<ScreenPoint>& marks) {
  constexpr int reach = MARK_HALF + MARK_GAP;
  int covered = 0;
  for (const ScreenPoint& m : marks) {
    if (m.x + reach > p.x && m.x - reach < p.x + panelWidth && m.y + reach > p.y &&
        m.y - reach < p.y + panelHeight)
      ++covered;
  }
  return covered;
}

ScreenPoint CCalInstPanel::Place(int type, int anchor, const std::vector<ScreenPoint>& marks,
                                 int panelWidth, int panelHeight, int screenWidth,
                                 int screenHeight) {
  // An anchor outside the marks places the panel as if the mark were at the default ScreenPoint.
  const ScreenPoint mark = anchor >= 0 && static_cast<size_t>(anchor) < marks.size()
                               ? marks[static_cast<size_t>(anchor)] : ScreenPoint{};
  const ScreenPoint want = Position(type, mark, panelWidth, panelHeight, screenWidth, screenHeight);
  // A panel larger than the screen has 0 as its only position on that axis.
  const int maxX = std::max(0, screenWidth - panelWidth), maxY = std::max(0, screenHeight - panelHeight);
  ScreenPoint best{std::clamp(want.x, 0, maxX), std::clamp(want.y, 0, maxY)};
  int bestCovered = CoveredMarks(best, panelWidth, panelHeight, marks);
  if (bestCovered == 0) return best;
  // The nearest clear place lies, on each axis, at the wanted place, a screen edge or just
  // beside a mark: try those, fewest covered marks first, then the nearest to the wanted.
  constexpr int reach = MARK_HALF + MARK_GAP;
  // Every pair of candidates is tried, so the work grows with the square of the mark count.
  std::vector<int> xs{best.x, 0, maxX}, ys{best.y, 0, maxY};
  for (const ScreenPoint& m : marks) {
    xs.insert(xs.end(), {m.x + reach, m.x - reach - panelWidth});
    ys.insert(ys.end(), {m.y + reach, m.y - reach - panelHeight});
  }
  const ScreenPoint start = best;
  int64_t bestDistance = 0;
  for (int y : ys) {
    for (int x : xs) {
      // Off-screen candidates are skipped; if no candidate covers fewer marks, the clamped wanted
      // place stays.
      if (x < 0 || x > maxX || y < 0 || y > maxY) continue;
      const ScreenPoint p{x, y};
      const int covered = CoveredMarks(p, panelWidth, panelHeight, marks);
      const int64_t dx = p.x - start.x, dy = p.y - start.y;
      const int64_t distance = dx * dx + dy * dy;
      // The starting place has distance 0, so another place covering the same number of marks can
      // never replace it; only one covering fewer can.
      if (covered < bestCovered || (covered == bestCovered && distance < bestDistance)) {
        best = p;
        bestCovered = covered;
        bestDistance = distance;
      }
    }
  }
  return best;
}

ScreenPoint CCalInstPanel::Position(int type, const ScreenPoint& mark, int panelWidth,
                                    int panelHeight, int screenWidth, int screenHeight) {
  if (type >= 7) return {(screenWidth - panelWidth) / 2, (screenHeight - panelHeight) / 2};
  // Collecting panels sit above and to the left of the mark, switching to the right of or below it
  // on an axis where they would go past the screen's edge.
  ScreenPoint p{mark.x - PANEL_OFFSET - panelWidth, mark.y - PANEL_OFFSET - panelHeight};
  if (p.x < 0) p.x = mark.x + PANEL_OFFSET;
  if (p.y < 0) p.y = mark.y + PANEL_OFFSET;
  return p;
}

void CCalInstPanel::Show(int type, int total) {
  m_iType = type;
  m_iTotal = total;
  m_sCountdown.clear();
  // The countdown is always cleared. The coordinates are cleared only for the collecting panels,
  // so panels 7 to 9 keep the last ones.
  if (type >= 1 && type <= 4) m_sCoordinates.clear();
}

void CCalInstPanel::SetCoordinates(int x, int y) {
  m_sCoordinates = FormatText(m_strings.Get(optrim_str::COORDINATES), x, y);
}

void CCalInstPanel::CollectingLines(std::vector<PanelLine>* lines) const {
  using namespace optrim_str;
  // Types 2 and 4 are precise and put the total in their title.
  const bool precise = m_iType == 2 || m_iType == 4;
  lines->push_back({LINE_TITLE, precise ? FormatText(m_strings.Get(TITLE_PRECISE), m_iTotal)
                                        : m_strings.Get(TITLE_BASIC)});
  // Types 1 and 2 ask for a touch; types 3 and 4 report that the point was accepted.
  if (m_iType <= 2) {
    lines->push_back({LINE_TEXT, m_strings.Get(TOUCH_AND_ENTER)});
    lines->push_back({LINE_TEXT, m_strings.Get(CHECK_COORDINATES)});
  } else {
    lines->push_back({LINE_TEXT, m_strings.Get(ACCEPTED_RELEASE)});
  }
  lines->push_back({LINE_TEXT, m_strings.Get(COORDINATE_VALUE)});
  lines->push_back({LINE_COORDINATES, m_sCoordinates});
  lines->push_back({LINE_COUNTDOWN, m_sCountdown});
  lines->push_back({LINE_TEXT, m_strings.Get(ESC_CANCELS)});
  lines->push_back({LINE_TEXT, m_strings.Get(DELETE_CANCELS)});
}

std::vector<PanelLine> CCalInstPanel::Lines() const {
  using namespace optrim_str;
  std::vector<PanelLine> lines;
  switch (m_iType) {
    case 1: case 2: case 3: case 4:
      CollectingLines(&lines);
      break;
    case 7:
      lines = {{LINE_TITLE, m_strings.Get(RANGE_TITLE)}, {LINE_TEXT, m_strings.Get(RANGE_QUESTION)}};
      break;
    case 8:
      lines = {{LINE_TITLE, m_strings.Get(POINT_CHECK_ERROR)},
               {LINE_TEXT, m_strings.Get(POINTS_TOO_FAR)},
               {LINE_TEXT, m_strings.Get(TOUCH_CLOSER)},
               {LINE_DETAIL, m_sDetail},
               {LINE_TEXT, m_strings.Get(R_RECALIBRATES)},
               {LINE_TEXT, m_strings.Get(ESC_CANCELS)}};
      break;
    case 9:
      lines = {{LINE_TITLE, m_strings.Get(CALCULATION_ERROR)},
               {LINE_DETAIL, m_sDetail},
               {LINE_TEXT, m_strings.Get(R_RECALIBRATES)},
               {LINE_TEXT, m_strings.Get(ESC_CANCELS)}};
      break;
    default:
      break;
  }
  return lines;
}

std::vector<std::string> CCalInstPanel::ButtonCaptions() const {
  using namespace optrim_str;
  // Every panel type gets the same three captions.
  return {m_strings.Get(BUTTON_APPLY), m_strings.Get(BUTTON_RETRY), m_strings.Get(BUTTON_CANCEL)};
}

}  // namespace kv
