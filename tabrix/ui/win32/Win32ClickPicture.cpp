/*
 * Draws the double-click speed page's owner-drawn pictures with GDI. Draw fills and frames the
 * area, insets it by PICTURE_OFFSET, then draws the mouse for BITMAP_AUTO and otherwise a box that
 * is open only for BITMAP_TEST_OPEN. Every shape goes through a scoped CShapeTools, so its pen and
 * brush are selected for that shape alone and restored before the next.
 */
#include "tabrix/ui/win32/Win32ClickPicture.h"

#include "tabrix/ui/DblClickIntervalSetPage.h"

namespace kv {

namespace {

// Selects a pen and a brush for one shape and puts the old ones back after it.
class CShapeTools {
 public:
  // Members are initialised in declaration order: the pen and brush are created before they are
  // selected, and the old objects are captured as they are replaced. With filled false, the stock
  // hollow brush is selected, so shapes are drawn as outlines and no brush is created.
  CShapeTools(HDC dc, COLORREF line, COLORREF fill, bool filled = true)
      : m_dc(dc),
        m_pen(CreatePen(PS_SOLID, 2, line)),
        m_brush(filled ? CreateSolidBrush(fill) : nullptr),
        m_oldPen(SelectObject(dc, m_pen)),
        m_oldBrush(SelectObject(dc, m_brush ? m_brush : GetStockObject(NULL_BRUSH))) {}
  // The previous objects are put back before deleting, since GDI objects that are still selected
  // into a DC must not be deleted.
  ~CShapeTools() {
    SelectObject(m_dc, m_oldPen);
    SelectObject(m_dc, m_oldBrush);
    DeleteObject(m_pen);
    if (m_brush) DeleteObject(m_brush);
  }
  CShapeTools(const CShapeTools&) = delete;
  CShapeTools& operator=(const CShapeTools&) = delete;

 private:
  HDC m_dc;
  HPEN m_pen;
  HBRUSH m_brush;
  HGDIOBJ m_oldPen, m_oldBrush;
};

}  // namespace

void CWin32ClickPicture::Draw(HDC dc, const RECT& area, uint32_t picture) {
  FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
  FrameRect(dc, &area, GetSysColorBrush(COLOR_BTNSHADOW));
  const int o = CDblClickIntervalSetPage::PICTURE_OFFSET;
  const RECT r{area.left + o, area.top + o, area.right - o, area.bottom - o};
  // Any value other than BITMAP_AUTO draws the box, closed unless the value is BITMAP_TEST_OPEN.
  if (picture == CDblClickIntervalSetPage::BITMAP_AUTO)
    DrawMouse(dc, r);
  else
    DrawBox(dc, r, picture == CDblClickIntervalSetPage::BITMAP_TEST_OPEN);
}

void CWin32ClickPicture::DrawMouse(HDC dc, const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  // The body sits low and right so that the click arcs off its top-left corner stay inside.
  const RECT body{r.left + w * 3 / 10, r.top + h * 3 / 10, r.right - w / 8, r.bottom - 2};
  // The corner ellipse is 90 % of the body's width, so the body is drawn almost as an oval.
  const int round = (body.right - body.left) * 9 / 10;
  {
    CShapeTools tools(dc, RGB(0, 0, 0), RGB(230, 230, 230));
    RoundRect(dc, body.left, body.top, body.right, body.bottom, round, round);
  }
  const int midX = (body.left + body.right) / 2, buttonY = body.top + (body.bottom - body.top) * 2 / 5;
  {
    CShapeTools tools(dc, RGB(0, 0, 0), RGB(0, 120, 215));
    // The bounding box spans from body.left to twice midX, and from body.top to twice buttonY. Pie
    // runs anticlockwise from the top point (midX, top) to the left point (left, buttonY), so it
    // fills the top-left quarter as a blue button. With the body above, midX is 59 and buttonY is
    // 30 + 68*2/5 = 57.
    Pie(dc, body.left, body.top, body.left + 2 * (midX - body.left), body.top + 2 * (buttonY - body.top),
        midX, body.top, body.left, buttonY);
  }
  // Blue outline only, for the click marks.
  CShapeTools tools(dc, RGB(0, 120, 215), 0, false);
  for (int i = 1; i <= 2; ++i) {
    // Two quarter arcs centred on the body's top-left corner, with radii of w/8 and w/4 (12 and 25
    // when w is 100). Each runs anticlockwise from straight above the corner to straight left of
    // it.
    const int d = w * i / 8;
    Arc(dc, body.left - d, body.top - d, body.left + d, body.top + d, body.left, body.top - d,
        body.left - d, body.top);
  }
}

void CWin32ClickPicture::DrawBox(HDC dc, const RECT& r, bool open) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  // The box spans 15–85 % of the width and 45–90 % of the height.
  const RECT box{r.left + w * 15 / 100, r.top + h * 45 / 100, r.left + w * 85 / 100, r.top + h * 90 / 100};
  {
    CShapeTools tools(dc, RGB(0, 0, 0), RGB(214, 160, 80));
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
  }
  CShapeTools tools(dc, RGB(0, 0, 0), RGB(235, 190, 110));
  if (open) {
    // The open lid is a slanted quadrilateral rising up and to the left from the box's top-left
    // corner.
    const POINT lid[] = {{box.left, box.top}, {box.left - w / 10, r.top + h / 10},
                         {box.left + w / 5, r.top + h / 20}, {box.left + (box.right - box.left) * 35 / 100, box.top}};
    Polygon(dc, lid, 4);
    // The star's tools are destroyed before the lid's, so the objects are restored in reverse
    // order of selection.
    CShapeTools star(dc, RGB(0, 0, 0), RGB(255, 215, 0));
    // A gold disc of radius w/10, centred above the box by h/8.
    const int cx = (box.left + box.right) / 2, cy = box.top - h / 8, rad = w / 10;
    Ellipse(dc, cx - rad, cy - rad, cx + rad, cy + rad);
  } else {
    const int bw = box.right - box.left;
    // The closed lid is a trapezoid h/8 tall, narrowed at the top by a tenth of the box's width on
    // each side.
    const POINT lid[] = {{box.left, box.top}, {box.left + bw / 10, box.top - h / 8},
                         {box.right - bw / 10, box.top - h / 8}, {box.right, box.top}};
    Polygon(dc, lid, 4);
  }
}

}  // namespace kv
