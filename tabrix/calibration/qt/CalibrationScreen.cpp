/*
 * A full-screen, frameless, top-most Qt window that draws the calibration crosses and the message
 * panel for CCalibrationSurface. The logic works in device pixels. Painting scales down by the
 * device pixel ratio so that it draws in those pixels, while widget placement and repaint areas
 * are converted to logical pixels by ToLogical. A left-button release and the Escape key are
 * passed to the logic. An application-wide event filter moves any message box that would cover the
 * panel to below it. The filter and the hidden cursor are both undone in the destructor.
 */
#include "tabrix/calibration/qt/CalibrationScreen.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QScreen>

namespace kv {

CCalibrationScreen::CCalibrationScreen(CCalibrationSurface& logic, const QString& fontName,
                                       const QString& title)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_logic(logic),
      m_pPanel(new QLabel(this)) {
  setWindowTitle(title);
  setObjectName("CalibrationScreen");
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
  m_pPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  m_pPanel->setWordWrap(true);
  m_pPanel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_pPanel->setMargin(8);
  m_pPanel->setFont(QFont(fontName, CCalibrationSurface::FONT_POINTS));
  // Touches on the panel are touches on the screen.
  m_pPanel->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Installed on the whole application, so message boxes from anywhere pass through eventFilter.
  // The destructor removes it.
  qApp->installEventFilter(this);
}

CCalibrationScreen::~CCalibrationScreen() {
  qApp->removeEventFilter(this);
  // Lets go of a blank override cursor still pushed when the window is destroyed.
  SetCursorHidden(false);
}

// Physical width in millimetres divided by width in device pixels, for example 344 mm over 1920 px
// gives about 0.179. Returns 0 when there is no screen or either value is unknown.
double CCalibrationScreen::MillimetresPerPixel() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 0.0;
  const double pixels = screen->geometry().width() * screen->devicePixelRatio();
  const double millimetres = screen->physicalSize().width();
  return pixels > 0.0 && millimetres > 0.0 ? millimetres / pixels : 0.0;
}

bool CCalibrationScreen::eventFilter(QObject* watched, QEvent* event) {
  // Only while the surface itself is visible; message boxes at other times are left alone.
  if (event->type() == QEvent::Show && isVisible()) {
    // After the box has placed and sized itself.
    if (auto* box = qobject_cast<QMessageBox*>(watched)) {
      // The box may be destroyed before the deferred call runs, so the QPointer becomes null and
      // the move is skipped.
      QPointer<QMessageBox> question(box);
      QTimer::singleShot(0, this, [this, question] {
        if (question) MoveBelowPanel(question);
      });
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CCalibrationScreen::MoveBelowPanel(QWidget* question) {
  // The panel's rectangle in screen coordinates, the same coordinates as the box's frame.
  const QRect panel = m_pPanel->geometry().translated(geometry().topLeft());
  const QRect box = question->frameGeometry();
  // A box clear of the panel's 8-pixel surround stays where it opened.
  if (!box.intersects(panel.adjusted(-8, -8, 8, 8))) return;
  // Centred under the panel with a gap; the crosses sit at the corners, clear of it.
  const QSize size = question->frameGeometry().size();
  question->move(panel.center().x() - size.width() / 2, panel.bottom() + 24);
}

QRect CCalibrationScreen::ToLogical(const ScreenRect& r) const {
  // Left and top round down and right and bottom round up, so the logical rectangle covers the
  // whole device area. For example, at ratio 1.5 a left of 3 becomes 2 and a right of 10 becomes
  // 7.
  const qreal ratio = devicePixelRatioF();
  return QRect(QPoint(qFloor(r.left / ratio), qFloor(r.top / ratio)),
               QPoint(qCeil(r.right / ratio), qCeil(r.bottom / ratio)));
}

void CCalibrationScreen::PlacePanel() {
  m_pPanel->setGeometry(ToLogical(m_logic.Geometry().MessagePanel()));
}

void CCalibrationScreen::ShowMaximized() {
  // Covers the primary screen before the panel is placed, so the panel's position matches the
  // full-screen window.
  if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->geometry());
  PlacePanel();
  showFullScreen();
  raise();
  activateWindow();
  setFocus();
}

void CCalibrationScreen::Hide() { hide(); }

void CCalibrationScreen::Invalidate(const ScreenRect& area) { update(ToLogical(area)); }

void CCalibrationScreen::InvalidateAll() { update(); }

void CCalibrationScreen::SetCursorHidden(bool hidden) {
  // The flag keeps override-cursor pushes and restores paired, as repeated calls with the same
  // value do nothing.
  if (hidden == m_bCursorHidden) return;
  m_bCursorHidden = hidden;
  if (hidden)
    QGuiApplication::setOverrideCursor(Qt::BlankCursor);
  else
    QGuiApplication::restoreOverrideCursor();
}

void CCalibrationScreen::SetMessage(const std::string& text) {
  // Windows line breaks become plain newlines for the label.
  m_pPanel->setText(QString::fromStdString(text).replace("\r\n", "\n"));
}

void CCalibrationScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The panel's position comes from the logic's geometry, so it is recomputed whenever the
  // window's size changes.
  PlacePanel();
}

void CCalibrationScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Drawing is then in device pixels, the same units as the logic's geometry.
  painter.scale(1.0 / devicePixelRatioF(), 1.0 / devicePixelRatioF());
  const CCalibrationGeometry geometry = m_logic.Geometry();
  const auto corners = geometry.Corners();
  // The logic's state is compared against each target index, and the cross at that index is drawn
  // red.
  const int due = m_logic.State();
  for (int i = 0; i < CCalibrationGeometry::TARGET_COUNT; ++i)
    DrawCross(painter, corners[static_cast<size_t>(i)], i == due);
  // In the centre state an extra red cross is drawn at the centre position.
  if (due == CCalibrationSurface::TARGET_CENTRE) DrawCross(painter, geometry.CentreCorner(), true);
  if (m_logic.AccuracyShown()) DrawAccuracyMarks(painter, geometry);
}

void CCalibrationScreen::DrawCross(QPainter& painter, ScreenPoint c, bool due) {
  constexpr int32_t box = CCalibrationGeometry::BOX, half = CCalibrationGeometry::BOX_HALF;
  // Red marks the cross to touch next, and black marks the others.
  painter.setPen(QPen(due ? QColor(255, 0, 0) : QColor(0, 0, 0), CCalibrationGeometry::PEN_WIDTH));
  // A horizontal and a vertical line through the middle of the BOX-sized square whose top-left
  // corner is c.
  painter.drawLine(c.x, c.y + half, c.x + box, c.y + half);
  painter.drawLine(c.x + half, c.y, c.x + half, c.y + box);
}

// Where each touch lands with the new values: a small blue ring, joined to its cross's
// centre when it is off by more than the ring, so that the direction shows too.
void CCalibrationScreen::DrawAccuracyMarks(QPainter& painter, const CCalibrationGeometry& geometry) {
  constexpr int ring = 5;
  const AccuracyReport& report = m_logic.Accuracy();
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (int i = 0; i < CCalibrationGeometry::TARGET_COUNT; ++i) {
    const ScreenPoint landed = report.m_corrected[static_cast<size_t>(i)];
    const ScreenPoint centre = geometry.Centre(i);
    painter.setPen(QPen(QColor(0, 0, 200), 2));
    painter.drawEllipse(QPoint(landed.x, landed.y), ring, ring);
    // Touches that land within the ring's radius get no line, because the ring already covers the
    // cross's centre.
    if (CCalibrationAccuracy::Distance(landed, centre) > ring)
      painter.drawLine(centre.x, centre.y, landed.x, landed.y);
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
}

void CCalibrationScreen::mouseReleaseEvent(QMouseEvent* event) {
  // A touch counts on release, and only for the left button.
  if (event->button() == Qt::LeftButton) m_logic.OnLeftButtonUp();
}

void CCalibrationScreen::keyPressEvent(QKeyEvent* event) {
  // Only Escape reaches the logic; other keys are ignored.
  if (event->key() == Qt::Key_Escape) m_logic.OnChar(CCalibrationSurface::ESCAPE);
}

}  // namespace kv
