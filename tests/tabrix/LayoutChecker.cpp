/*
 * Runs three checks on one window, frame first, then texts, then overlaps, and gathers every fault
 * line into one list. The text check walks all descendant widgets. It measures each tab of a shown
 * tab bar itself and hands every other shown widget to CheckControl, which picks the size the
 * widget needs by its kind. The overlap check compares the shown direct children of each shown
 * parent pair by pair. Name labels each line with the class name and up to 40 characters of the
 * widget's text.
 */
#include "tests/tabrix/LayoutChecker.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QWidget>

#include "tabrix/ui/qt/WindowDress.h"

namespace kv::test {

namespace {

// A widget of none of these kinds keeps an empty text and prints as its class name with empty
// quotes, e.g. QWidget "".
QString Name(const QWidget& w) {
  QString text;
  if (auto* label = qobject_cast<const QLabel*>(&w)) text = label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(&w)) text = button->text();
  if (auto* group = qobject_cast<const QGroupBox*>(&w)) text = group->title();
  if (auto* edit = qobject_cast<const QLineEdit*>(&w)) text = edit->text();
  if (auto* combo = qobject_cast<const QComboBox*>(&w)) text = combo->currentText();
  return QString("%1 \"%2\"").arg(w.metaObject()->className(), text.left(40));
}

QString Size(const QSize& s) { return QString("%1x%2").arg(s.width()).arg(s.height()); }

// Shown to the user: visible, inside a shown window, not a window of its own.
bool Shown(const QWidget& w) { return w.isVisible() && !w.isWindow() && !w.size().isEmpty(); }

// Qt's compound controls lay out their own parts (a combo's list, a scroll area's bars).
bool ArrangesItsOwnParts(const QWidget& w) {
  // A widget matched here is skipped as a parent in CheckOverlaps, so its inner parts are never
  // compared with each other.
  return qobject_cast<const QAbstractScrollArea*>(&w) || qobject_cast<const QComboBox*>(&w) ||
         qobject_cast<const QAbstractSlider*>(&w) || w.inherits("QAbstractSpinBox");
}

}  // namespace

QStringList CLayoutChecker::Faults(QWidget& window) {
  QStringList faults;
  CheckFrame(window, &faults);
  CheckTexts(window, &faults);
  CheckOverlaps(window, &faults);
  return faults;
}

void CLayoutChecker::CheckFrame(QWidget& window, QStringList* faults) {
  // The icon and title-width checks apply only when the window is not frameless.
  const bool titled = !(window.windowFlags() & Qt::FramelessWindowHint);
  if (titled && window.windowIcon().isNull()) *faults << "the window has no icon";
  if (titled && TitleRoom(window) > window.width())
    *faults << QString("title \"%1\" needs %2 pixels, the window is %3")
                   .arg(window.windowTitle())
                   .arg(TitleRoom(window))
                   .arg(window.width());
  // The window must lie wholly inside its screen's geometry; with no screen this check is skipped.
  if (QScreen* screen = window.screen(); screen && !screen->geometry().contains(window.geometry()))
    *faults << QString("window %1 at %2,%3 leaves the %4 screen")
                   .arg(Size(window.size()))
                   .arg(window.x())
                   .arg(window.y())
                   .arg(Size(screen->geometry().size()));
}

void CLayoutChecker::CheckTexts(QWidget& window, QStringList* faults) {
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (!Shown(*w)) continue;
    if (auto* tabs = qobject_cast<QTabBar*>(w)) {
      for (int i = 0; i < tabs->count(); ++i) {
        const QRect tab = tabs->tabRect(i);
        // A tab needs its text width plus the style's horizontal tab spacing.
        const int need = tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)) +
                         tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
        // A tab that is wide enough but reaches past the bar's own rect also counts as cut.
        if (tab.width() < need || !tabs->rect().contains(tab))
          *faults << QString("tab \"%1\" is cut").arg(tabs->tabText(i));
      }
      continue;
    }
    CheckControl(*w, faults);
  }
}

void CLayoutChecker::CheckControl(QWidget& w, QStringList* faults) {
  QSize need;
  if (auto* label = qobject_cast<QLabel*>(&w)) {
    // A wrapped label is judged only on height at its current width: its needed width is 0, so the
    // fault reads "needs 0xH".
    need = label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : label->sizeHint();
  } else if (qobject_cast<QAbstractButton*>(&w) || qobject_cast<QComboBox*>(&w)) {
    need = w.sizeHint();
  } else if (qobject_cast<QGroupBox*>(&w)) {
    need = w.minimumSizeHint();
  } else if (auto* edit = qobject_cast<QLineEdit*>(&w); edit && edit->isReadOnly()) {
    // A value field: its text, the frame and Qt's two-pixel margins each side.
    need = QSize(edit->fontMetrics().horizontalAdvance(edit->text()) + 8, 0);
  } else if (auto* header = qobject_cast<QHeaderView*>(&w)) {
    auto* list = qobject_cast<QAbstractScrollArea*>(header->parentWidget());
    // Only a horizontal header inside a scroll area is checked, and it must span the whole
    // viewport width.
    if (list && header->orientation() == Qt::Horizontal && header->length() < list->viewport()->width())
      *faults << QString("list header stops at %1 of %2 pixels")
                     .arg(header->length())
                     .arg(list->viewport()->width());
    return;
  } else {
    return;
  }
  // A fault is reported when either the needed width or the needed height exceeds the widget's.
  if (need.width() > w.width() || need.height() > w.height())
    *faults << QString("%1 needs %2, has %3").arg(Name(w), Size(need), Size(w.size()));
}

void CLayoutChecker::CheckOverlaps(QWidget& window, QStringList* faults) {
  QList<QWidget*> parents = window.findChildren<QWidget*>();
  // The window is added by hand because Shown rejects windows, and the check on the next line lets
  // it through so its direct children are still compared.
  parents.prepend(&window);
  for (QWidget* parent : parents) {
    if (parent != &window && !Shown(*parent)) continue;
    if (ArrangesItsOwnParts(*parent)) continue;
    QList<QWidget*> children;
    for (QObject* o : parent->children())
      if (auto* w = qobject_cast<QWidget*>(o); w && Shown(*w)) children << w;
    // Starting j at i + 1 compares each pair once, so an overlap yields one line.
    for (int i = 0; i < children.size(); ++i)
      for (int j = i + 1; j < children.size(); ++j)
        if (children[i]->geometry().intersects(children[j]->geometry()))
          *faults << QString("%1 and %2 overlap").arg(Name(*children[i]), Name(*children[j]));
  }
}

}  // namespace kv::test
