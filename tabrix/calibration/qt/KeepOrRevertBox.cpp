#include "tabrix/calibration/qt/KeepOrRevertBox.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace kv {

CKeepOrRevertBox::CKeepOrRevertBox(CKeepOrRevert& logic, const QString& title, const QString& keep,
                                   const QString& revert)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint),
      m_logic(logic),
      m_pText(new QLabel(this)),
      m_pKeep(new QPushButton(keep, this)),
      m_pRevert(new QPushButton(revert, this)) {
  setWindowTitle(title);
  setObjectName("KeepOrRevertBox");
  // The answer comes first: another dialog open beneath (the selection) waits for it.
  setWindowModality(Qt::ApplicationModal);
  QFont large = font();
  large.setPointSizeF(large.pointSizeF() * 1.3);
  m_pText->setFont(large);
  m_pText->setAlignment(Qt::AlignCenter);
  // Big targets: a pen that lands off must still hit one.
  for (QPushButton* b : {m_pKeep, m_pRevert}) b->setMinimumSize(140, 48);
  m_pKeep->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_pKeep);
  buttons->addWidget(m_pRevert);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(16);
  layout->addWidget(m_pText);
  layout->addLayout(buttons);
  connect(m_pKeep, &QPushButton::clicked, this, [this] { m_logic.Keep(); });
  connect(m_pRevert, &QPushButton::clicked, this, [this] { m_logic.Revert(); });
  connect(&m_tick, &QTimer::timeout, this, [this] { m_logic.OnTick(); });
}

void CKeepOrRevertBox::PlaceOnScreen() {
  adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.center() - rect().center());
  }
}

void CKeepOrRevertBox::Show(const std::string& text) {
  SetText(text);
  PlaceOnScreen();
  show();
  raise();
  activateWindow();
  m_pKeep->setFocus();
  m_tick.start(TICK_MS);
}

void CKeepOrRevertBox::SetText(const std::string& text) {
  m_pText->setText(QString::fromStdString(text).replace("\r\n", "\n"));
}

void CKeepOrRevertBox::Close() {
  m_tick.stop();
  hide();
}

void CKeepOrRevertBox::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      m_logic.Keep();
      return;
    case Qt::Key_Escape:
      m_logic.Revert();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void CKeepOrRevertBox::closeEvent(QCloseEvent* event) {
  // Closed unanswered (the close box, the program ending): not kept. Never refused, or the
  // program could not end while the box is up.
  m_logic.Revert();
  QWidget::closeEvent(event);
}

}  // namespace kv
