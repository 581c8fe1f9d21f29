/*
 * Builds the properties dialog from a CPropSetSheet. Tabs are created in the order the logic's
 * Pages list gives, and only pages in that list appear. OK calls the logic's OnOk before the
 * dialog accepts. Cancel, or closing the window, rejects the dialog without calling the logic.
 * Each time the current tab changes, and once at the end of construction, the range or speed page
 * shown gets its Activate call.
 */
#include "tabrix/ui/qt/PropSetSheetView.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "tabrix/ui/qt/DblClickIntervalSetPageView.h"
#include "tabrix/ui/qt/DblClickSetPageView.h"
#include "tabrix/ui/qt/PenButtonSetPageView.h"
#include "tabrix/ui/qt/QtText.h"
#include "tabrix/ui/qt/WindowDress.h"

namespace kv {

namespace {
// String-table ids for the two button captions.
constexpr uint32_t TEXT_OK = 61210;
constexpr uint32_t TEXT_CANCEL = 61108;
}  // namespace

CPropSetSheetView::CPropSetSheetView(CPropSetSheet& logic, const CStringTable& strings,
                                     QWidget* parent)
    : QDialog(parent), m_logic(logic), m_pTabs(new QTabWidget(this)) {
  // The caption and each tab title are read from ids that the logic classes publish.
  setWindowTitle(QtText(strings, CPropSetSheet::CAPTION_ID));
  GiveProgramIcon(*this);
  for (CPropSetSheet::Page page : logic.Pages()) {
    switch (page) {
      case CPropSetSheet::RANGE_PAGE:
        // Each page view works on the logic's own page object and is parented to the tab widget,
        // which owns and deletes it.
        m_pRange = new CDblClickSetPageView(*logic.RangePage(), strings, m_pTabs);
        m_pTabs->addTab(m_pRange, QtText(strings, CDblClickSetPage::CAPTION_ID));
        break;
      case CPropSetSheet::SPEED_PAGE:
        m_pSpeed = new CDblClickIntervalSetPageView(*logic.SpeedPage(), strings, m_pTabs);
        m_pTabs->addTab(m_pSpeed, QtText(strings, CDblClickIntervalSetPage::CAPTION_ID));
        break;
      case CPropSetSheet::OPERATION_PAGE:
        m_pOperation = new CPenButtonSetPageView(logic.OperationPage(), strings, m_pTabs);
        m_pTabs->addTab(m_pOperation, QtText(strings, CPenButtonSetPage::CAPTION_ID));
        break;
    }
  }
  // Every page's caption stays whole: the sheet grows to its tabs instead of scrolling them.
  m_pTabs->setUsesScrollButtons(false);
  // Without elision, long tab captions widen the tab bar and with it the dialog.
  m_pTabs->setElideMode(Qt::ElideNone);
  auto* buttons = new QDialogButtonBox(this);
  m_pOk = buttons->addButton(QtText(strings, TEXT_OK), QDialogButtonBox::AcceptRole);
  m_pCancel = buttons->addButton(QtText(strings, TEXT_CANCEL), QDialogButtonBox::RejectRole);
  // The Cancel button is always created but is shown only in the OK-and-Cancel layout.
  m_pCancel->setVisible(logic.Layout() == CPropSetSheet::OK_AND_CANCEL);
  m_pOk->setDefault(true);
  // OnOk runs before accept, so the logic's changes are in place when exec returns Accepted.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    m_logic.OnOk();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_pTabs, &QTabWidget::currentChanged, this, [this] { ActivateCurrent(); });
  auto* all = new QVBoxLayout(this);
  all->addWidget(m_pTabs);
  all->addWidget(buttons);
  ActivateCurrent();
}

// The operation page has no Activate. A current tab that is neither the range page nor the speed
// page therefore does nothing.
void CPropSetSheetView::ActivateCurrent() {
  QWidget* current = m_pTabs->currentWidget();
  if (current && current == m_pRange) m_pRange->Activate();
  if (current && current == m_pSpeed) m_pSpeed->Activate();
}

}  // namespace kv
