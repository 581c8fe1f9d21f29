/*
 * Shows the service information of a firmware-managed model in four read-only fields, with texts
 * CServiceMode2Dlg has already formatted. The view queries nothing itself. Labels and the caption
 * come from the string table by id, and OK only accepts.
 */
#include "tabrix/firmware/qt/ServiceMode2View.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "tabrix/ui/qt/QtText.h"
#include "tabrix/ui/qt/ReadableColour.h"
#include "tabrix/ui/qt/WindowDress.h"

namespace kv {

namespace {
// The caption, service-info, version and checksum ids are the same ones CServiceModeView uses.
constexpr uint32_t TEXT_CAPTION = 61214, TEXT_SERVICE_INFO = 61215, TEXT_VERSION = 61219;
constexpr uint32_t TEXT_CHECKSUM = 61220, TEXT_USB = 61223, TEXT_OK = 61210;
}  // namespace

CServiceMode2View::CServiceMode2View(const CServiceMode2Dlg& logic, const CStringTable& strings,
                                     QWidget* parent)
    : QDialog(parent),
      m_pUsb(new QLineEdit(QString::fromStdString(logic.Usb()), this)),
      m_pVersion(new QLineEdit(QString::fromStdString(logic.Version()), this)),
      m_pVerdict(new QLineEdit(QString::fromStdString(logic.Verdict()), this)),
      m_pChecksum(new QLineEdit(QString::fromStdString(logic.Checksum()), this)) {
  setWindowTitle(QtText(strings, TEXT_CAPTION));
  GiveProgramIcon(*this);
  for (QLineEdit* e : {m_pUsb, m_pVersion, m_pVerdict, m_pChecksum}) {
    e->setReadOnly(true);
    // Each field is at least as wide as the text "Touch panel" plus 16 pixels, so a value of that
    // length shows whole.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance("Touch panel") + 16);
  }
  // Only a verdict the logic marks as coloured gets its own text colour. Otherwise the field keeps
  // the default palette.
  if (logic.VerdictColoured()) {
    QPalette palette = m_pVerdict->palette();
    palette.setColor(QPalette::Text, ReadableFieldColour(logic.VerdictColour(), *m_pVerdict));
    m_pVerdict->setPalette(palette);
  }
  auto* group = new QGroupBox(QtText(strings, TEXT_SERVICE_INFO), this);
  auto* grid = new QGridLayout(group);
  grid->addWidget(new QLabel(QtText(strings, TEXT_USB), group), 0, 0);
  grid->addWidget(m_pUsb, 0, 1);
  grid->addWidget(new QLabel(QtText(strings, TEXT_VERSION), group), 1, 0);
  grid->addWidget(m_pVersion, 1, 1);
  grid->addWidget(new QLabel(QtText(strings, TEXT_CHECKSUM), group), 2, 0);
  // The verdict and checksum share row 2 in columns 1 and 2, so the grid has three columns and the
  // other rows leave column 2 empty.
  grid->addWidget(m_pVerdict, 2, 1);
  grid->addWidget(m_pChecksum, 2, 2);
  auto* ok = new QPushButton(QtText(strings, TEXT_OK), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* all = new QVBoxLayout(this);
  all->addWidget(group);
  all->addWidget(ok, 0, Qt::AlignRight);
}

}  // namespace kv
