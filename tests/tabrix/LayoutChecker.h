#pragma once
// Looks over a shown window as a person would: every text has the room it asks for, no
// title or tab is cut, no two controls lie on one another, and the window stays on its
// screen. One line per fault, naming the control.
#include <QStringList>

class QWidget;

namespace kv::test {

class CLayoutChecker {
 public:
  // The faults of the window and its visible children; empty when it looks right.
  static QStringList Faults(QWidget& window);

 private:
  static void CheckTexts(QWidget& window, QStringList* faults);
  static void CheckControl(QWidget& control, QStringList* faults);
  static void CheckOverlaps(QWidget& window, QStringList* faults);
  static void CheckFrame(QWidget& window, QStringList* faults);
};

}  // namespace kv::test
