/*
 * Lays out the CAskReleasePasswordDlg question as a Qt dialog from texts the logic supplies, and
 * passes each button press to that logic. The code the logic returns becomes the dialog's result.
 * The widgets are children of the dialog and go with it.
 */
#include "tabrix/firmware/qt/AskReleasePasswordView.h"
#include "tabrix/ui/qt/WindowDress.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kv {

CAskReleasePasswordView::CAskReleasePasswordView(CAskReleasePasswordDlg& logic, QWidget* parent)
    : QDialog(parent), m_logic(logic) {
  setWindowTitle(QString::fromStdString(logic.Caption()));
  GiveProgramIcon(*this);
  // Every visible string comes from logic.Text by id, so the view holds no text of its own.
  auto text = [&](uint32_t id) { return QString::fromStdString(logic.Text(id)); };
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  auto* lines = new QVBoxLayout;
  lines->addWidget(new QLabel(text(CAskReleasePasswordDlg::FIRST_LINE_ID), this));
  lines->addWidget(new QLabel(text(CAskReleasePasswordDlg::SECOND_LINE_ID), this));
  // The check box is kept as a member because both button handlers read its state when clicked.
  m_pCheck = new QCheckBox(text(CAskReleasePasswordDlg::CHECK_BOX_ID), this);
  lines->addSpacing(8);
  lines->addWidget(m_pCheck);
  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addLayout(lines, 1);
  auto* yes = new QPushButton(text(CAskReleasePasswordDlg::YES_ID), this);
  auto* no = new QPushButton(text(CAskReleasePasswordDlg::NO_ID), this);
  // Yes is the default button, so Enter answers yes.
  yes->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(yes);
  buttons->addWidget(no);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addLayout(buttons);
  // Press gets the choice and the current check box state and returns the code given to done(),
  // which closes the dialog with that result.
  connect(yes, &QPushButton::clicked, this,
          [this] { done(m_logic.Press(true, m_pCheck->isChecked())); });
  connect(no, &QPushButton::clicked, this,
          [this] { done(m_logic.Press(false, m_pCheck->isChecked())); });
}

}  // namespace kv
