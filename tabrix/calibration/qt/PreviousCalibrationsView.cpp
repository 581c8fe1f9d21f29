/*
 * Builds the dialog that lists kept calibrations and lets the user restore one. The constructor
 * calls the logic's Open, then fills the list with each item's label. Restore and a double-click
 * on a row share one handler that passes the current row to the logic's Restore and accepts the
 * dialog only when Restore reports success. Cancel rejects.
 */
#include "tabrix/calibration/qt/PreviousCalibrationsView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "tabrix/ui/qt/QtText.h"

namespace kv {

CPreviousCalibrationsView::CPreviousCalibrationsView(CPreviousCalibrations& logic,
                                                     const CStringTable& strings,
                                                     const QString& cancelText, QWidget* parent)
    : QDialog(parent),
      m_logic(logic),
      m_pList(new QListWidget(this)),
      m_pRestore(new QPushButton(QtText(strings, CPreviousCalibrations::RESTORE_ID), this)) {
  setWindowTitle(QtText(strings, CPreviousCalibrations::TITLE_ID));
  setObjectName("PreviousCalibrations");
  // Open runs before Items is read; the list, the empty notice and Restore's enabled state below
  // all come from Items after it.
  m_logic.Open();
  for (const CPreviousCalibrations::Item& item : m_logic.Items())
    m_pList->addItem(QString::fromStdString(item.m_sLabel));
  auto* all = new QVBoxLayout(this);
  // With no items, a notice takes the list's place: the list is still added to the layout but
  // hidden, and Restore is disabled further down.
  if (m_logic.Items().empty()) {
    all->addWidget(new QLabel(QtText(strings, CPreviousCalibrations::EMPTY_ID), this));
    m_pList->hide();
  } else {
    m_pList->setCurrentRow(0);
    // Wide enough for the longest label plus 40 pixels, so that labels are not cut off.
    m_pList->setMinimumWidth(m_pList->sizeHintForColumn(0) + 40);
  }
  all->addWidget(m_pList);
  auto* cancel = new QPushButton(cancelText, this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_pRestore);
  buttons->addWidget(cancel);
  all->addLayout(buttons);
  m_pRestore->setEnabled(!m_logic.Items().empty());
  m_pRestore->setDefault(true);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto restore = [this] {
    const int row = m_pList->currentRow();
    // currentRow is -1 when no row is current. A refused Restore leaves the dialog open, so
    // another row can be tried.
    if (row >= 0 && m_logic.Restore(static_cast<size_t>(row))) accept();
  };
  connect(m_pRestore, &QPushButton::clicked, this, restore);
  connect(m_pList, &QListWidget::itemDoubleClicked, this, restore);
}

}  // namespace kv
