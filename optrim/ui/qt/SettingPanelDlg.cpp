/*
 * Builds the Qt calibration panel: three buttons in a vertical layout whose clicks go to a
 * CCalibrationPanel made in the constructor, and the logic calls back through this object's
 * CalibrationPanelView overrides. Changed copies the logic's captions and enabled state onto the
 * window and moves it to the logic's X and Y once. OpenScreen makes a CCalScreenDlg whose close
 * callback reaches the logic only while this panel still exists. Closing, by close event or by the
 * destructor, reports the window position to the logic before the screen is shut down.
 */
#include "optrim/ui/qt/SettingPanelDlg.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "optrim/ui/OptrimStrings.h"
#include "optrim/ui/OptrimContext.h"
#include "optrim/ui/qt/OptrimIcon.h"

namespace kv {

// The initialisers follow declaration order: m_link, m_boxes and m_progress are declared before
// m_pLogic, so they exist when the logic receives references to them below. m_boxes gets this
// window's handle, so the boxes it shows are owned by the panel.
CSettingPanelDlg::CSettingPanelDlg(OptrimContext& context, CTouchDevBase& device,
                                   OptrimHost& host, PanelPlacement* placement)
    : QDialog(nullptr), m_context(context), m_link(device),
      m_boxes(context.boxes, CQtMessageBoxHost::Handle(this)),
      m_progress(this, context.strings) {
  const CStringTable& s = context.strings;
  setWindowTitle(QString::fromStdString(s.Get(optrim_str::PANEL_TITLE)));
  setWindowIcon(OptrimIcon());
  m_pPrecise = new QPushButton(QString::fromStdString(s.Get(optrim_str::BUTTON_PRECISE)), this);
  m_pBasic = new QPushButton(QString::fromStdString(s.Get(optrim_str::BUTTON_BASIC)), this);
  m_pFlash = new QPushButton(QString::fromStdString(s.Get(optrim_str::BUTTON_FLASH)), this);
  auto* layout = new QVBoxLayout(this);
  for (QPushButton* b : {m_pPrecise, m_pBasic, m_pFlash}) {
    b->setMinimumHeight(36);
    // With auto-default off, Enter does not press whichever of the three buttons has focus.
    b->setAutoDefault(false);
    layout->addWidget(b);
  }
  setMinimumWidth(320);
  // The logic receives the same device twice: wrapped in m_link, and its address as an integer id.
  m_pLogic = std::make_unique<CCalibrationPanel>(
      m_link, reinterpret_cast<uintptr_t>(&device), *this, host, m_boxes, context.clock,
      s, context.startSwitch, placement, &context.broadcaster);
  m_pLogic->SetFlashSafety(LoadFlashSafety(context.settingsPath, context.backupFolder));
  m_pLogic->SetFlashProgress(&m_progress);
  m_pLogic->SetRestore(context.restorePath, &context.outcome);
  // Precise passes false and basic passes true to StartCalibration.
  connect(m_pPrecise, &QPushButton::clicked, this, [this] { m_pLogic->StartCalibration(false); });
  connect(m_pBasic, &QPushButton::clicked, this, [this] { m_pLogic->StartCalibration(true); });
  connect(m_pFlash, &QPushButton::clicked, this, [this] { m_pLogic->WriteFlash(); });
}

CSettingPanelDlg::~CSettingPanelDlg() {
  // Repeats closeEvent's steps, so a panel deleted without a close event still reports its
  // position and shuts its screen down.
  m_pLogic->OnClose(x(), y());
  DestroyScreen();
}

void CSettingPanelDlg::Start() {
  // The primary screen's available area, without task bars, is read before the window is shown;
  // its top and height go to Open.
  const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
  show();
  m_pLogic->Open(avail.top(), avail.height());
}

void CSettingPanelDlg::Changed() {
  m_pPrecise->setText(QString::fromStdString(m_pLogic->PreciseCaption()));
  m_pBasic->setText(QString::fromStdString(m_pLogic->BasicCaption()));
  setEnabled(m_pLogic->Enabled());
  // m_bPlaced limits the move to the first Changed, so later updates do not pull the panel back
  // after it has been moved.
  if (!m_bPlaced) {
    move(m_pLogic->X(), m_pLogic->Y());
    m_bPlaced = true;
  }
}

void CSettingPanelDlg::OpenScreen(bool basic) {
  // The QPointer becomes null when the panel is deleted, so a screen that closes after its panel
  // calls nothing on a destroyed logic.
  auto onClosed = [panel = QPointer<CSettingPanelDlg>(this)] {
    if (panel) panel->m_pLogic->OnScreenClosed();
  };
  m_pScreen = new CCalScreenDlg(CCalScreenDlg::SetupForScreen(basic, m_context.rotation), m_link,
                                m_context.boxes, m_context.clock, m_context.strings,
                                &m_context.broadcaster, onClosed, m_context.trace);
  m_pScreen->Logic().SetOutcome(&m_context.outcome);
  // The flash safety settings are loaded afresh for the screen, from the same settings path and
  // backup folder as the panel's.
  m_pScreen->Logic().SetFlashSafety(LoadFlashSafety(m_context.settingsPath, m_context.backupFolder));
}

void CSettingPanelDlg::DestroyScreen() {
  // Returning on null makes a second call harmless, as when closeEvent is followed by the
  // destructor.
  if (!m_pScreen) return;
  m_pScreen->Shutdown();
  // deleteLater frees the screen once control is back in the event loop, after Shutdown has run.
  m_pScreen->deleteLater();
  m_pScreen = nullptr;
}

void CSettingPanelDlg::BringToFront() {
  raise();
  activateWindow();
}

void CSettingPanelDlg::closeEvent(QCloseEvent* event) {
  m_pLogic->OnClose(x(), y());
  DestroyScreen();
  QDialog::closeEvent(event);
}

}  // namespace kv
