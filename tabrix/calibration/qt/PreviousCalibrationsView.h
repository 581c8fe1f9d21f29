#pragma once
// The list of kept calibrations of the current resolution with Restore and Cancel.
#include <QDialog>

#include "resources/StringTable.h"
#include "tabrix/calibration/PreviousCalibrations.h"

class QListWidget;
class QPushButton;

namespace kv {

class CPreviousCalibrationsView : public QDialog {
  Q_OBJECT
 public:
  CPreviousCalibrationsView(CPreviousCalibrations& logic, const CStringTable& strings,
                            const QString& cancelText, QWidget* parent = nullptr);

 private:
  CPreviousCalibrations& m_logic;
  QListWidget* m_pList;
  QPushButton* m_pRestore;
};

}  // namespace kv
