/*
 * Declares the Qt panel window as the CalibrationPanelView of the CCalibrationPanel it owns; Logic
 * and Screen give callers that logic and the open calibration screen.
 */
#pragma once
// The calibration panel window: two calibration buttons and the flash write; it opens the
// calibration screen and mirrors CCalibrationPanel.
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <memory>

#include "optrim/device/TouchDevBase.h"
#include "optrim/ui/CalibrationPanel.h"
#include "optrim/ui/TouchDevLink.h"
#include "optrim/ui/qt/CalScreenDlg.h"
#include "optrim/ui/qt/QtMessageBoxHost.h"

namespace kv {

struct OptrimContext;

class CSettingPanelDlg : public QDialog, public CalibrationPanelView {
  Q_OBJECT
 public:
  CSettingPanelDlg(OptrimContext& context, CTouchDevBase& device, OptrimHost& host,
                   PanelPlacement* placement);
  ~CSettingPanelDlg() override;

  void Start();
  CCalibrationPanel& Logic() { return *m_pLogic; }
  CCalScreenDlg* Screen() { return m_pScreen; }

  void Changed() override;
  void OpenScreen(bool basic) override;
  void DestroyScreen() override;
  void BringToFront() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  OptrimContext& m_context;
  CTouchDevLink m_link;
  COwnedMessageBoxes m_boxes;
  CQtFlashProgress m_progress;
  // Declared after the link, boxes and progress it is given references to, so it is destroyed
  // before them.
  std::unique_ptr<CCalibrationPanel> m_pLogic;
  QPushButton* m_pPrecise;
  QPushButton* m_pBasic;
  QPushButton* m_pFlash;
  // Null while no calibration screen is open; being a QPointer, it also turns null if the screen
  // object is deleted.
  QPointer<CCalScreenDlg> m_pScreen;
  bool m_bPlaced = false;
};

}  // namespace kv
