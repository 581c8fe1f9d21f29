/*
 * The Qt sensor window: a log list, six buttons two per row and a hidden checkbox, all forwarding
 * to a CSensorWindow that the constructor creates with a factory for touch devices. The logic
 * drives the window back through SensorWindowView: Changed appends new log lines and mirrors the
 * enabled state and the wait cursor, StartTimer and StopTimer run one QTimer per id, and
 * PostDisconnect queues a call for later. The buttons that open or close the calibration panel or
 * end the program post to the main dialog through OptrimHost instead of acting here.
 */
#include "optrim/ui/qt/TevraDlg.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QMenu>
#include <QMessageBox>

#include "optrim/device/TouchDevFactory.h"
#include "optrim/ui/Format.h"
#include "optrim/ui/OptrimStrings.h"
#include "optrim/ui/OptrimContext.h"
#include "optrim/ui/qt/OptrimIcon.h"

#ifndef KV_VERSION
// The version shown in the about box when the build defines none.
#define KV_VERSION "1.0.0"
#endif

namespace kv {

namespace {

// Control ids of the sensor window, kept as the buttons' object names.
struct ButtonSpec {
  int id;
  uint32_t caption;
};
// The order sets the grid: entry n goes to row 1 + n / 2, column n % 2, so connect and disconnect
// share row 1, calibration and adjust row 2, clear and exit row 3.
constexpr ButtonSpec BUTTONS[] = {
    {1015, optrim_str::BUTTON_CONNECT},     {1008, optrim_str::BUTTON_DISCONNECT},
    {1013, optrim_str::BUTTON_CALIBRATION}, {1010, optrim_str::BUTTON_ADJUST},
    {1006, optrim_str::BUTTON_CLEAR},       {1004, optrim_str::BUTTON_EXIT},
};

}  // namespace

CTevraDlg::CTevraDlg(OptrimContext& context, OptrimHost& host)
    : QDialog(nullptr), m_context(context), m_host(host),
      m_boxes(context.boxes, CQtMessageBoxHost::Handle(this)) {
  setWindowTitle(QString::fromStdString(context.strings.Get(optrim_str::SENSOR_WINDOW_TITLE)));
  setWindowIcon(OptrimIcon());
  // Each device made gets the settings path; a null result is handed back to the logic as it is.
  auto factory = [&context](int type) {
    std::unique_ptr<CTouchDevBase> dev =
        CreateTouchDev(type, context.bus, context.clock, &context.broadcaster);
    if (dev) dev->SetSettingsPath(context.settingsPath);
    return dev;
  };
  m_pLogic = std::make_unique<CSensorWindow>(factory, *this, host, m_boxes, context.clock,
                                             context.strings, context.failureCaption,
                                             &context.broadcaster, context.trace);
  m_pLogic->SetOutcome(&context.outcome);
  m_pLog = new QListWidget(this);
  m_pLog->setObjectName("1005");
  m_pAutoExitOff =
      new QCheckBox(QString::fromStdString(context.strings.Get(optrim_str::AUTO_EXIT_OFF)), this);
  m_pAutoExitOff->setObjectName("1060");
  m_pAutoExitOff->hide();  // a debug control, like 3, 4 and 1155, which have no use here
  connect(m_pAutoExitOff, &QCheckBox::toggled, this,
          [this](bool on) { m_pLogic->SetAutoExitOff(on); });
  BuildButtons();
  resize(285, 330);  // narrow enough to leave the calibration panel (x = 300) uncovered
}

CTevraDlg::~CTevraDlg() {
  // The timers are children of this window and are freed only after the members, m_pLogic
  // included; stopping them first keeps a timeout from reaching the logic.
  for (auto& [id, timer] : m_timers) timer->stop();
  // The override cursor is global to the application, so a wait cursor set by Changed is taken
  // back here and does not outlive the window.
  if (m_bWaitCursor) QApplication::restoreOverrideCursor();
}

void CTevraDlg::BuildButtons() {
  auto* grid = new QGridLayout(this);
  // The log spans both columns of row 0; the buttons fill rows 1 to 3 and the checkbox row 4.
  grid->addWidget(m_pLog, 0, 0, 1, 2);
  int n = 0;
  for (const ButtonSpec& button : BUTTONS) {
    auto* b = new QPushButton(QString::fromStdString(m_context.strings.Get(button.caption)), this);
    b->setObjectName(QString::number(button.id));
    b->setAutoDefault(false);
    b->setMinimumHeight(32);
    grid->addWidget(b, 1 + n / 2, n % 2);
    ++n;
    // The id is copied so the lambda captures a value that stays valid after the loop moves on.
    const int id = button.id;
    connect(b, &QPushButton::clicked, this, [this, id] {
      switch (id) {
        case 1015:
          // Whether Shift is held at the click reaches Connect as its flag.
          m_pLogic->Connect(QApplication::keyboardModifiers() & Qt::ShiftModifier);
          break;
        case 1008: m_pLogic->Disconnect(); break;
        case 1013:
          // The panel opens only once a device exists; the device pointer travels with the posted
          // message.
          if (m_pLogic->Device()) m_host.PostToMain(MAIN_MSG_OPEN_PANEL, 7, m_pLogic->Device());
          break;
        case 1010: m_host.PostToMain(MAIN_MSG_CLOSE_PANEL, 7, nullptr); break;
        case 1006: m_pLogic->ClearLog(); break;
        case 1004: m_host.PostToMain(MAIN_MSG_END_PROGRAM, 0, nullptr); break;
        default: break;
      }
    });
  }
  grid->addWidget(m_pAutoExitOff, 4, 0, 1, 2);
}

void CTevraDlg::Start() {
  move(7, 7);
  show();
  m_pLogic->Open();
}

void CTevraDlg::Changed() {
  const auto& log = m_pLogic->Log();
  // A log shorter than what is shown has been cleared or replaced, so the list starts again: 10
  // items shown and a log of 2 lines clears the list and then adds those 2.
  if (log.size() < m_uShownLines) {
    m_pLog->clear();
    m_uShownLines = 0;
  }
  for (; m_uShownLines < log.size(); ++m_uShownLines)
    m_pLog->addItem(QString::fromStdString(log[m_uShownLines]));
  m_pLog->scrollToBottom();
  setEnabled(m_pLogic->Enabled());
  // The cursor is set or restored only on a change, so each set is matched by exactly one restore.
  if (m_pLogic->WaitCursor() != m_bWaitCursor) {
    m_bWaitCursor = m_pLogic->WaitCursor();
    if (m_bWaitCursor)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  }
}

void CTevraDlg::StartTimer(int id, uint32_t ms) {
  // operator[] inserts null for a new id, so the first call for an id creates and connects its
  // timer; later calls restart the same timer with the new interval.
  QTimer*& timer = m_timers[id];
  if (!timer) {
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, id] { m_pLogic->OnTimer(id); });
  }
  timer->start(static_cast<int>(ms));
}

void CTevraDlg::StopTimer(int id) {
  auto it = m_timers.find(id);
  // An id that never started a timer is ignored.
  if (it != m_timers.end()) it->second->stop();
}

void CTevraDlg::PostDisconnect() {
  // Queued, so OnDisconnectMessage runs from the event loop after the current call has returned,
  // not inside it.
  QMetaObject::invokeMethod(this, [this] { m_pLogic->OnDisconnectMessage(); },
                            Qt::QueuedConnection);
}

void CTevraDlg::contextMenuEvent(QContextMenuEvent* event) {
  // X11 gives a program no system menu of its own window; the about entry lives here.
  QMenu menu(this);
  menu.addAction(QString::fromStdString(m_context.strings.Get(optrim_str::ABOUT_ENTRY)), this,
                 [this] { ShowAbout(); });
  // exec blocks until the menu closes, so a menu on the stack is enough.
  menu.exec(event->globalPos());
}

void CTevraDlg::ShowAbout() {
  const CStringTable& s = m_context.strings;
  QMessageBox::about(this, QString::fromStdString(s.Get(optrim_str::PROGRAM_NAME)),
                     QString::fromStdString(FormatText(s.Get(optrim_str::ABOUT_VERSION), KV_VERSION)));
}

// QDialog::reject is not called, so the window is not hidden here.
void CTevraDlg::reject() {
  // Escape or the close box ends the program, as the exit button does.
  m_host.PostToMain(MAIN_MSG_END_PROGRAM, 0, nullptr);
}

}  // namespace kv
