/*
 * Shows the test information as a non-modal dialog over a CStatusDispDlg logic that it owns and
 * serves as the view for. The logic drives the refresh through StartTimer and StopTimer. Each
 * timer tick calls OnTimer and then Mirror, which copies the logic's field texts, address list,
 * first host name and service-button state into the widgets. The window has a fixed size and keeps
 * the debug group hidden. On first show it aligns the value column of every section registered
 * through KeepApart. The service button goes to the logic, which can call back RunServiceMode and
 * so the runner the owner supplied.
 */
#include "tabrix/ui/qt/StatusDispWindow.h"

#include <algorithm>

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "tabrix/ui/qt/QtText.h"
#include "tabrix/ui/qt/WindowDress.h"

namespace kv {

namespace {
// String-table ids. Label ids for the driver rows and for the three indicators are consecutive and
// are reached by adding an offset.
constexpr uint32_t TEXT_CAPTION = 61140, TEXT_DRIVER_INFO = 61141;
constexpr uint32_t TEXT_BUTTON_STATE = 61148, TEXT_L = 61149, TEXT_MOUSE = 61152;
constexpr uint32_t TEXT_ROTATION = 61153, TEXT_SYSTEM_INFO = 61154, TEXT_IP = 61155;
constexpr uint32_t TEXT_NAME = 61156, TEXT_SERVICE = 61157, TEXT_DEBUG = 61158;
constexpr uint32_t TEXT_DBL_D = 61159, TEXT_DBL_T = 61160, TEXT_X_POS = 61161;
constexpr uint32_t TEXT_SET = 61165, TEXT_MANUAL = 61166;
constexpr uint32_t TEXT_DRIVER_FIRST = 61142;  // Model ... Function Button 2
}  // namespace

// The logic is built with this window as its view. m_fields gets one slot per FieldIndex, which
// NewField fills in.
CStatusDispWindow::CStatusDispWindow(StatusDispContext context, ServiceModeRunner runner,
                                     QWidget* parent)
    : QDialog(parent),
      m_logic(context, *this),
      m_strings(context.m_strings),
      m_runner(std::move(runner)),
      m_fields(FIELD_COUNT, nullptr) {
  setWindowTitle(Text(TEXT_CAPTION));
  GiveProgramIcon(*this);
  // The timer only fires after the logic starts it through StartTimer.
  connect(&m_refresh, &QTimer::timeout, this, [this] {
    m_logic.OnTimer(CStatusDispDlg::REFRESH_TIMER_ID);
    Mirror();
  });
  auto* all = new QVBoxLayout(this);
  all->addWidget(BuildDriverInfo());
  all->addWidget(BuildButtonState());
  all->addWidget(BuildSystemInfo());
  m_pService = new QPushButton(Text(TEXT_SERVICE), this);
  // Not an auto-default, so Enter does not press it.
  m_pService->setAutoDefault(false);
  connect(m_pService, &QPushButton::clicked, this, [this] {
    m_logic.OnServiceMode();
    Mirror();
  });
  all->addWidget(m_pService, 0, Qt::AlignRight);
  m_pDebug = BuildDebug();
  all->addWidget(m_pDebug);
  // The window ends where "Debug" begins: the manual area stays out of sight.
  m_pDebug->hide();
  // The window takes the layout's size, so a hidden group adds nothing to its height.
  all->setSizeConstraint(QLayout::SetFixedSize);
  // The logic is initialised only after every widget exists, since it may call back into
  // StartTimer or Mirror.
  m_logic.OnInitDialog();
  Mirror();
}

QString CStatusDispWindow::Text(uint32_t id) const { return QtText(m_strings, id); }

QLabel* CStatusDispWindow::NewField(FieldIndex index, bool framed) {
  auto* label = new QLabel(this);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  if (framed) {
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    // Indicator fields are boxes just wide enough for two wide characters plus padding.
    label->setFixedWidth(label->fontMetrics().horizontalAdvance("WW") + 8);
  } else {
    // Plain fields get a minimum width from a sample text, so short values do not narrow the
    // column.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance("Pen Software Link  "));
  }
  m_fields[index] = label;
  return label;
}

QWidget* CStatusDispWindow::BuildDriverInfo() {
  auto* group = new QGroupBox(Text(TEXT_DRIVER_INFO), this);
  auto* grid = new QGridLayout(group);
  KeepApart(grid);
  // Rows follow the enum from MODEL to BUTTON2, with each row's label id found as
  // TEXT_DRIVER_FIRST plus the row index.
  for (int i = MODEL; i <= BUTTON2; ++i) {
    grid->addWidget(new QLabel(Text(TEXT_DRIVER_FIRST + static_cast<uint32_t>(i)), group), i, 0);
    grid->addWidget(NewField(static_cast<FieldIndex>(i)), i, 1);
  }
  grid->setColumnStretch(1, 1);
  return group;
}

QWidget* CStatusDispWindow::BuildButtonState() {
  auto* box = new QWidget(this);
  auto* grid = new QGridLayout(box);
  KeepApart(grid);
  // Zero margins put this section at a different inset from the group boxes, which is one reason
  // the columns need aligning.
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(new QLabel(Text(TEXT_BUTTON_STATE), box), 0, 0);
  auto* indicators = new QHBoxLayout;
  // Set here: a nested layout would take no spacing from a grid whose two spacings differ.
  indicators->setSpacing(fontMetrics().averageCharWidth());
  // Three indicators, L, B1 and B2, whose field indexes and label ids are consecutive from IND_L
  // and TEXT_L.
  for (int i = 0; i < 3; ++i) {
    indicators->addWidget(new QLabel(Text(TEXT_L + static_cast<uint32_t>(i)), box));
    indicators->addWidget(NewField(static_cast<FieldIndex>(IND_L + i), true));
  }
  indicators->addStretch(1);
  grid->addLayout(indicators, 0, 1);
  grid->addWidget(new QLabel(Text(TEXT_MOUSE), box), 1, 0);
  grid->addWidget(NewField(MOUSE), 1, 1);
  grid->addWidget(new QLabel(Text(TEXT_ROTATION), box), 2, 0);
  grid->addWidget(NewField(ROTATION), 2, 1);
  grid->setColumnStretch(1, 1);
  return box;
}

QWidget* CStatusDispWindow::BuildSystemInfo() {
  auto* group = new QGroupBox(Text(TEXT_SYSTEM_INFO), this);
  auto* grid = new QGridLayout(group);
  KeepApart(grid);
  m_pAddresses = new QComboBox(group);
  m_pAddresses->setMinimumContentsLength(16);
  m_pNames = new QListWidget(group);
  // The list is sized for two lines of text plus a small frame allowance.
  m_pNames->setFixedHeight(m_pNames->fontMetrics().lineSpacing() * 2 + 6);
  // Watched so that its selection is cleared when it loses focus.
  m_pNames->installEventFilter(this);
  grid->addWidget(new QLabel(Text(TEXT_IP), group), 0, 0);
  grid->addWidget(m_pAddresses, 0, 1);
  grid->addWidget(new QLabel(Text(TEXT_NAME), group), 1, 0);
  grid->addWidget(m_pNames, 1, 1);
  grid->setColumnStretch(1, 1);
  return group;
}

QGroupBox* CStatusDispWindow::BuildDebug() {
  auto* group = new QGroupBox(Text(TEXT_DEBUG), this);
  // This grid does not go through KeepApart, so the debug area is left out of the column
  // alignment.
  auto* grid = new QGridLayout(group);
  grid->addWidget(new QLabel(Text(TEXT_DBL_D), group), 0, 0);
  grid->addWidget(NewField(DBL_WIDTH), 0, 1);
  grid->addWidget(new QLabel(Text(TEXT_DBL_T), group), 1, 0);
  grid->addWidget(NewField(DBL_TIME), 1, 1);
  auto* manual = new QGroupBox(Text(TEXT_MANUAL), group);
  auto* row = new QGridLayout(manual);
  for (int i = 0; i < 4; ++i) {
    row->addWidget(new QLabel(Text(TEXT_X_POS + static_cast<uint32_t>(i)), manual), 0, i);
    // m_manual is filled in column order, so indices 0 to 3 follow the four label ids from
    // TEXT_X_POS.
    m_manual.push_back(new QLineEdit(manual));
    row->addWidget(m_manual.back(), 1, i);
  }
  auto* set = new QPushButton(Text(TEXT_SET), manual);
  set->setAutoDefault(false);
  // X-Pos and Y-Pos are the ratios, X-Start and Y-Start the offsets.
  connect(set, &QPushButton::clicked, this, [this] {
    m_logic.OnSet(m_manual[0]->text().toStdString(), m_manual[2]->text().toStdString(),
                  m_manual[1]->text().toStdString(), m_manual[3]->text().toStdString());
  });
  row->addWidget(set, 1, 4);
  grid->addWidget(manual, 2, 0, 1, 2);
  return group;
}

void CStatusDispWindow::Mirror() {
  const StatusFields& f = m_logic.Fields();
  const std::string dbl = f.m_sDblWidth + " x " + f.m_sDblHeight;
  // The order matches FieldIndex, so entry i goes to m_fields[i]; the two double-click sizes share
  // one field as "width x height".
  const std::string* texts[FIELD_COUNT] = {
      &f.m_sModel,       &f.m_sDriverVersion, &f.m_sInputMode,   &f.m_sTouchMode, &f.m_sButton1,
      &f.m_sButton2,     &f.m_sIndicatorL,    &f.m_sIndicatorB1, &f.m_sIndicatorB2,
      &f.m_sMouse,       &f.m_sRotation,      &dbl,              &f.m_sDblTime};
  for (int i = 0; i < FIELD_COUNT; ++i) {
    const QString text = QString::fromStdString(*texts[i]);
    // Only changed texts are written, so unchanged labels are not reset on each refresh.
    if (m_fields[i]->text() != text) m_fields[i]->setText(text);
  }
  // The combo is rebuilt only when the address list changes, which keeps an open or chosen entry
  // stable between refreshes.
  if (f.m_addresses != m_shownAddresses) {
    m_shownAddresses = f.m_addresses;
    m_pAddresses->clear();
    for (const std::string& a : f.m_addresses) m_pAddresses->addItem(QString::fromStdString(a));
    m_pAddresses->setCurrentIndex(f.m_iSelectedAddress);
  }
  const QString name = f.m_names.empty() ? QString() : QString::fromStdString(f.m_names[0]);
  // The list always holds exactly one item, the first name or an empty one, and is rewritten only
  // when that item differs.
  if (m_pNames->count() != 1 || m_pNames->item(0)->text() != name) {
    m_pNames->clear();
    m_pNames->addItem(name);
  }
  m_pService->setEnabled(f.m_bServiceEnabled);
}

// A single QTimer serves every request, so the id is ignored and a new start replaces the running
// interval.
void CStatusDispWindow::StartTimer(uint32_t, uint32_t ms) { m_refresh.start(static_cast<int>(ms)); }
void CStatusDispWindow::StopTimer(uint32_t) { m_refresh.stop(); }

void CStatusDispWindow::RunServiceMode(bool firmwareManaged) {
  // Without a runner the request does nothing.
  if (m_runner) m_runner(firmwareManaged);
}

void CStatusDispWindow::keyPressEvent(QKeyEvent* event) {
  // Enter and Esc would end a dialog; this one stays until it is closed.
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void CStatusDispWindow::closeEvent(QCloseEvent* event) {
  // The logic hears about the close before the event is accepted.
  m_logic.OnClose();
  event->accept();
}

void CStatusDispWindow::KeepApart(QGridLayout* grid) {
  // A label never runs into its value: at least an em between them.
  grid->setHorizontalSpacing(fontMetrics().height());
  m_valueGrids.push_back(grid);
}

void CStatusDispWindow::AlignValueColumns() {
  // The sections sit at different insets; widen each label column so that every value
  // starts at the same x in the window.
  layout()->activate();
  std::vector<int> starts;
  int start = 0;
  for (QGridLayout* grid : m_valueGrids) {
    // Each section's value start is read from its row 0, column 1 cell and mapped into window
    // coordinates.
    starts.push_back(grid->parentWidget()->mapTo(this, grid->cellRect(0, 1).topLeft()).x());
    start = std::max(start, starts.back());
  }
  // Only the sections left of the furthest start are widened. For example, starts of 20, 30 and 12
  // become 30 each when the first and third label columns grow by 10 and 18.
  for (size_t i = 0; i < m_valueGrids.size(); ++i)
    if (starts[i] < start)
      m_valueGrids[i]->setColumnMinimumWidth(0, m_valueGrids[i]->cellRect(0, 0).width() + start - starts[i]);
  // A second activation applies the new minimum widths.
  layout()->activate();
}

void CStatusDispWindow::showEvent(QShowEvent* event) {
  // Alignment runs after the base show, when the layout has its final fonts and geometry.
  QDialog::showEvent(event);
  AlignValueColumns();
  m_logic.OnShow();
  Mirror();
}

bool CStatusDispWindow::eventFilter(QObject* watched, QEvent* event) {
  // Clearing on focus loss keeps a stale highlight out of the names list. The event still passes
  // on to the dialog.
  if (watched == m_pNames && event->type() == QEvent::FocusOut) m_pNames->clearSelection();
  return QDialog::eventFilter(watched, event);
}

}  // namespace kv
