/*
 * Shows flash progress in a QProgressDialog that is created on the first Show, updated on each
 * later call, and deleted by Hide or by the destructor.
 */
#include "optrim/ui/qt/QtFlashProgress.h"

#include <QCoreApplication>

#include "optrim/ui/OptrimStrings.h"

namespace kv {

CQtFlashProgress::CQtFlashProgress(QWidget* owner, const CStringTable& strings)
    : m_pOwner(owner),
      m_sText(QString::fromStdString(strings.Get(optrim_str::FLASH_PROGRESS))),
      m_sTitle(QString::fromStdString(strings.Get(optrim_str::APP_CAPTION))) {}

CQtFlashProgress::~CQtFlashProgress() { Hide(); }

void CQtFlashProgress::Show(uint32_t doneMs, uint32_t totalMs) {
  if (!m_pDialog) {
    // The empty cancel text means no cancel button. The range 0..totalMs is set only when the
    // dialog is created, so totals passed later are ignored.
    m_pDialog = new QProgressDialog(m_sText, QString(), 0, static_cast<int>(totalMs), m_pOwner);
    m_pDialog->setWindowTitle(m_sTitle);
    // Above the full-screen calibration window, which itself stays on top.
    m_pDialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    m_pDialog->setWindowModality(Qt::ApplicationModal);
    m_pDialog->setMinimumDuration(0);
    m_pDialog->setAutoClose(false);
    m_pDialog->setAutoReset(false);
    m_pDialog->setMinimumWidth(420);
    m_pDialog->show();
  }
  m_pDialog->setValue(static_cast<int>(doneMs));
  // Lets the dialog repaint while the caller blocks, without passing user input on to any window.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CQtFlashProgress::Hide() {
  if (!m_pDialog) return;
  m_pDialog->hide();
  delete m_pDialog;
  m_pDialog = nullptr;
}

}  // namespace kv
