/*
 * The Qt shell around CCalScreen, acting as the logic's CalScreenView: it forwards timer ticks,
 * posted messages and polled keys to the logic, and whenever the logic reports Changed it
 * re-places the marker and panel and repaints. Marks, panel placement and the screen size are all
 * in device pixels; the widget converts to logical pixels only where Qt positions its children.
 * Closing goes through the logic, which reports back through the queued onClosed callback.
 */
#include "optrim/ui/qt/CalScreenDlg.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QtMath>

#include "optrim/ui/OptrimStrings.h"
#include "optrim/ui/qt/AccuracyPlot.h"
#include "optrim/ui/qt/OptrimIcon.h"

namespace kv {

CCalScreenDlg::CCalScreenDlg(const CalScreenSetup& setup, SensorLink& device,
                             MessageBoxHost& boxes, Clock& clock, const CStringTable& strings,
                             CBroadCaster* broadcaster, std::function<void()> onClosed,
                             CCalScreen::Trace trace)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_boxes(boxes, CQtMessageBoxHost::Handle(this)),
      m_progress(this, strings),
      m_strings(strings),
      m_pMarker(new CCalTouchPointChildDlg(this)),
      m_pPanel(new CCalInstChildDlg(this, [this](PanelCommand c) {
        // Panel buttons post their command rather than calling the logic directly, so the command
        // reaches the logic after the click handler has returned.
        PostToScreen(CAL_MSG_COMMAND, c);
      })) {
  setWindowTitle(QString::fromStdString(strings.Get(optrim_str::SCREEN_TITLE)));
  setWindowIcon(OptrimIcon());
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setFocusPolicy(Qt::StrongFocus);
  // The marker and the panel already exist from the initializer list, so PlaceChildren can use
  // them whenever the logic reports a change.
  m_pLogic = std::make_unique<CCalScreen>(setup, device, *this, m_boxes, clock, strings,
                                          broadcaster, std::move(trace));
  m_pLogic->SetFlashProgress(&m_progress);
  m_pLogic->SetOnClosed([this, onClosed = std::move(onClosed)] {
    // Queued, so onClosed never runs inside the logic's own call.
    QMetaObject::invokeMethod(this, onClosed, Qt::QueuedConnection);
  });
  QScreen* screen = QGuiApplication::primaryScreen();
  setGeometry(screen->geometry());
  connect(&m_timer, &QTimer::timeout, this, [this] { m_pLogic->OnTimer(); });
  m_timer.start(CCalScreen::TIMER_MS);
  show();
  raise();
  activateWindow();
  setFocus();
  // Open comes last, once the window is shown and the timer is running.
  m_pLogic->Open();
}

CCalScreenDlg::~CCalScreenDlg() {
  Shutdown();
  // Balances a setOverrideCursor still in force from Changed; Qt stacks override cursors, so each
  // set needs exactly one restore.
  if (m_bCursorHidden) QGuiApplication::restoreOverrideCursor();
}

CalScreenSetup CCalScreenDlg::SetupForScreen(bool basic, int rotation) {
  QScreen* screen = QGuiApplication::primaryScreen();
  const qreal dpr = screen->devicePixelRatio();
  // In device pixels: a 1920 by 1080 logical screen at ratio 1.25 gives 2400 by 1350.
  return {basic, rotation, static_cast<int>(screen->geometry().width() * dpr),
          static_cast<int>(screen->geometry().height() * dpr)};
}

void CCalScreenDlg::Shutdown() {
  m_timer.stop();
  // Closes the logic only if it has not closed already, so calling this from the destructor after
  // a normal close does nothing.
  if (m_pLogic && !m_pLogic->Closed()) m_pLogic->Close();
}

QPoint CCalScreenDlg::ToLogical(const ScreenPoint& p) const {
  const qreal dpr = devicePixelRatioF();
  return QPoint(static_cast<int>(p.x / dpr), static_cast<int>(p.y / dpr));
}

void CCalScreenDlg::Changed() {
  // The override cursor is set or restored only when the state changes, which keeps Qt's cursor
  // stack balanced.
  if (m_pLogic->CursorHidden() != m_bCursorHidden) {
    m_bCursorHidden = m_pLogic->CursorHidden();
    if (m_bCursorHidden)
      QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    else
      QGuiApplication::restoreOverrideCursor();
  }
  PlaceChildren();
  update();
}

void CCalScreenDlg::PlaceChildren() {
  const CCalScreen& s = *m_pLogic;
  const int marker = s.MarkerIndex();
  if (marker >= 0 && static_cast<size_t>(marker) < s.Marks().size()) {
    const ScreenPoint at = s.Marks()[static_cast<size_t>(marker)];
    // With SIZE 41, half is 20, so the marker's centre pixel sits on the mark.
    constexpr int half = CCalTouchPointChildDlg::SIZE / 2;
    m_pMarker->move(ToLogical({at.x - half, at.y - half}));
    m_pMarker->SetState(1);
    m_pMarker->show();
  } else {
    m_pMarker->SetState(0);
    m_pMarker->hide();
  }
  m_pPanel->Mirror(s.Panel(), CCalInstPanel::TextPixels(DeviceHeight()));
  // The panel is not moved while it is hidden or while there are no marks to place it among.
  if (s.Panel().Type() == 0 || s.Marks().empty()) return;
  // Placed in device pixels among the marks, like the marks themselves.
  const qreal ratio = devicePixelRatioF();
  // The panel's size is converted to device pixels and rounded up, so placement never treats the
  // panel as smaller than it is.
  const ScreenPoint pos = CCalInstPanel::Place(
      s.Panel().Type(), s.PanelAnchor(), s.Marks(), qCeil(m_pPanel->width() * ratio),
      qCeil(m_pPanel->height() * ratio), DeviceWidth(), DeviceHeight());
  m_pPanel->move(ToLogical(pos));
}

void CCalScreenDlg::PostToScreen(uint32_t message, int wParam) {
  QMetaObject::invokeMethod(
      this, [this, message, wParam] { m_pLogic->OnMessage(message, wParam); },
      Qt::QueuedConnection);
}

int CCalScreenDlg::KeyIndex(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Return: case Qt::Key_Enter: return SCREEN_KEY_ENTER;
    case Qt::Key_Y: return SCREEN_KEY_Y;
    case Qt::Key_R: return SCREEN_KEY_R;
    case Qt::Key_Escape: return SCREEN_KEY_ESC;
    case Qt::Key_Delete: return SCREEN_KEY_DELETE;
    case Qt::Key_S: return SCREEN_KEY_SAVE;
    default: return -1;
  }
}

void CCalScreenDlg::keyPressEvent(QKeyEvent* event) {
  const int k = KeyIndex(event->key());
  if (k < 0) return QWidget::keyPressEvent(event);
  m_down[static_cast<size_t>(k)] = true;
  // m_pressed latches the press, so a tap that begins and ends between two polls is still seen;
  // m_down tracks a key that is held.
  m_pressed[static_cast<size_t>(k)] = true;
}

void CCalScreenDlg::keyReleaseEvent(QKeyEvent* event) {
  const int k = KeyIndex(event->key());
  // Auto-repeat releases are ignored, so a held key stays down between repeats.
  if (k < 0 || event->isAutoRepeat()) return QWidget::keyReleaseEvent(event);
  m_down[static_cast<size_t>(k)] = false;
}

bool CCalScreenDlg::TakeKey(ScreenKey key) {
  const size_t k = static_cast<size_t>(key);
  // True while the key is held or if it was pressed since the last take; the latch is cleared each
  // time.
  const bool taken = m_down[k] || m_pressed[k];
  m_pressed[k] = false;
  return taken;
}

void CCalScreenDlg::CloseWindow() {
  m_timer.stop();
  hide();
}

bool CCalScreenDlg::SavePicture(const std::string& path) {
  return CAccuracyPlot(m_pLogic->Accuracy(), m_strings, m_pLogic->PictureNote())
      .SavePng(path, DeviceWidth(), DeviceHeight());
}

void CCalScreenDlg::closeEvent(QCloseEvent* event) {
  // Alt+F4 closes the run like the cancel key.
  event->ignore();
  if (!m_pLogic->Closed()) m_pLogic->OnPanelButton(PANEL_COMMAND_CANCEL);
}

void CCalScreenDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Scaled so that all mark coordinates below are in device pixels.
  p.scale(1.0 / devicePixelRatioF(), 1.0 / devicePixelRatioF());  // marks in device pixels
  const CCalScreen& s = *m_pLogic;
  // Once the run is done and there are points, the accuracy plot replaces the marks.
  if (s.State() == CAL_STATE_DONE && !s.Accuracy().points.empty()) {
    // Before the flash question: how well the new tables fit, in place of the marks.
    CAccuracyPlot(s.Accuracy(), m_strings, s.PictureNote())
        .Paint(p, QRect(0, 0, DeviceWidth(), DeviceHeight()));
    return;
  }
  for (size_t i = 0; i < s.Marks().size() && i < s.MarkPaints().size(); ++i) {
    // The marker's own mark is skipped because the marker child draws it.
    if (static_cast<int>(i) == s.MarkerIndex() || s.MarkPaints()[i] == MARK_NONE) continue;
    const ScreenPoint at = s.Marks()[i];
    CCalTouchPointChildDlg::PaintMark(p, s.MarkPaints()[i], 0, at.x, at.y);
  }
}

}  // namespace kv
