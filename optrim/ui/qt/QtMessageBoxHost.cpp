#include "optrim/ui/qt/QtMessageBoxHost.h"

#include <QAbstractButton>
#include <QTimer>

#include "optrim/ui/qt/OptrimIcon.h"

namespace kv {

MsgAnswer CQtMessageBoxHost::Show(const std::string& caption, const std::string& text,
                                  MsgIcon icon, MsgButtons buttons) {
  return ShowOver(m_pParent, caption, text, icon, buttons);
}

MsgAnswer CQtMessageBoxHost::ShowOwned(uintptr_t owner, const std::string& caption,
                                       const std::string& text, MsgIcon icon,
                                       MsgButtons buttons) {
  QWidget* window = reinterpret_cast<QWidget*>(owner);
  return ShowOver(window ? window : m_pParent, caption, text, icon, buttons);
}

MsgAnswer CQtMessageBoxHost::ShowOver(QWidget* owner, const std::string& caption,
                                      const std::string& text, MsgIcon icon,
                                      MsgButtons buttons) {
  QMessageBox::Icon qicon = QMessageBox::Information;
  switch (icon) {
    case MSG_ICON_INFORMATION: qicon = QMessageBox::Information; break;
    case MSG_ICON_WARNING: qicon = QMessageBox::Warning; break;
    case MSG_ICON_ERROR: qicon = QMessageBox::Critical; break;
    case MSG_ICON_QUESTION: qicon = QMessageBox::Question; break;
  }
  const bool yesNo = buttons == MSG_BUTTONS_YES_NO;
  QMessageBox box(qicon, QString::fromStdString(caption), QString::fromStdString(text),
                  yesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, owner);
  box.setWindowIcon(OptrimIcon());
  // A window manager keeps an always-on-top owner above its ordinary transients; the box
  // joins its owner's layer so that the question is seen.
  if (owner && owner->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
  // Like a Windows box: the first button is the default, so Enter answers Yes.
  if (yesNo) box.setDefaultButton(QMessageBox::Yes);
  QTimer::singleShot(0, &box, [this, &box] { TraceButtons(box); });
  const int rc = box.exec();
  if (!yesNo) return MSG_ANSWER_OK;
  return rc == QMessageBox::Yes ? MSG_ANSWER_YES : MSG_ANSWER_NO;
}

void CQtMessageBoxHost::TraceButtons(const QMessageBox& box) const {
  // Where each button is inside the box, in device pixels: what a person (or a test)
  // clicks once the box is on the screen.
  if (!m_trace) return;
  const qreal ratio = box.devicePixelRatioF();
  for (QAbstractButton* b : box.buttons()) {
    const QPoint c = b->mapTo(&box, b->rect().center());
    m_trace("box \"" + box.windowTitle().toStdString() + "\" button \"" +
            b->text().toStdString() + "\" at " + std::to_string(static_cast<int>(c.x() * ratio)) +
            " " + std::to_string(static_cast<int>(c.y() * ratio)));
  }
}

}  // namespace kv
