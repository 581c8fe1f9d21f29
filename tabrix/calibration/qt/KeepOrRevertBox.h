#pragma once
// The keep-or-revert question on the desktop: a small top-most box with the countdown,
// Keep (Enter, or a touch on it) and Revert (Esc). It ticks the logic while it shows; the
// logic decides when time is up.
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "tabrix/calibration/KeepOrRevert.h"
#include "tabrix/calibration/KeepOrRevertView.h"

namespace kv {

class CKeepOrRevertBox : public QWidget, public KeepOrRevertView {
  Q_OBJECT
 public:
  static constexpr int TICK_MS = 200;

  CKeepOrRevertBox(CKeepOrRevert& logic, const QString& title, const QString& keep,
                   const QString& revert);

  void Show(const std::string& text) override;
  void SetText(const std::string& text) override;
  void Close() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void PlaceOnScreen();

  CKeepOrRevert& m_logic;
  QLabel* m_pText;
  QPushButton* m_pKeep;
  QPushButton* m_pRevert;
  QTimer m_tick;
};

}  // namespace kv
