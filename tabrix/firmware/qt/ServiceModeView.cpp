/*
 * Shows the panel's self-test results and firmware information as text prepared by
 * CServiceModeDlg, and runs the self test on request. Mirror copies the logic's current state into
 * the widgets; the constructor calls it once, and RunSelfTest calls it after each test.
 * RunSelfTest tells the logic a test begins, then fetches the check records from the
 * ServiceModePort on its own thread. Meanwhile a local event loop keeps the window drawing. It
 * then hands the outcome to the logic and mirrors again.
 */
#include "tabrix/firmware/qt/ServiceModeView.h"

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <thread>

#include "tabrix/ui/qt/BannerDialog.h"
#include "tabrix/ui/qt/QtText.h"
#include "tabrix/ui/qt/ReadableColour.h"
#include "tabrix/ui/qt/WindowDress.h"

namespace kv {

namespace {
// String table ids for the caption, the labels and the two notes an empty table can show.
constexpr uint32_t TEXT_CAPTION = 61214, TEXT_SERVICE_INFO = 61215, TEXT_LED = 61216;
constexpr uint32_t TEXT_SENSOR = 61217, TEXT_FIRMWARE_INFO = 61218, TEXT_VERSION = 61219;
constexpr uint32_t TEXT_CHECKSUM = 61220, TEXT_USE_MOUSE = 61221, TEXT_SELF_TEST = 61222;
constexpr uint32_t TEXT_NOT_RUN = 61224, TEXT_NO_FAULTS = 61225;

// An empty table says why it is empty instead of staying a blank box.
void SayEmpty(QTreeWidget* list, const QString& why) {
  // The note goes only into a list with no rows, so it is added after AddRows and never sits among
  // real rows.
  if (list->topLevelItemCount() > 0) return;
  auto* item = new QTreeWidgetItem(list);
  item->setText(0, why);
  // Enabled, so it is drawn in the readable text colour, but not to be selected.
  item->setFlags(Qt::ItemIsEnabled);
  // Spanning all columns lets the note run across the whole row instead of being cut at the first
  // column's width.
  item->setFirstColumnSpanned(true);
}

template <size_t N>
void AddRows(QTreeWidget* list, const std::vector<std::array<std::string, N>>& rows) {
  // Clearing first also drops a note SayEmpty added earlier, so repeated Mirror calls never pile
  // up rows.
  list->clear();
  for (const auto& row : rows) {
    auto* item = new QTreeWidgetItem(list);
    for (size_t i = 0; i < N; ++i) {
      item->setText(static_cast<int>(i), QString::fromStdString(row[i]));
      item->setTextAlignment(static_cast<int>(i), Qt::AlignCenter);
    }
  }
}

}  // namespace

CServiceModeView::CServiceModeView(CServiceModeDlg& logic, ServiceModePort& port,
                                   const CStringTable& strings, BannerLook guide, QWidget* parent)
    : QDialog(parent),
      m_logic(logic),
      m_port(port),
      m_guide(std::move(guide)),
      m_pBoards(NewList(logic.BoardColumns(), CServiceModeDlg::BOARD_COLUMN_WIDTH)),
      m_pPoints(NewList(logic.PointColumns(), CServiceModeDlg::POINT_COLUMN_WIDTH)) {
  setWindowTitle(QtText(strings, TEXT_CAPTION));
  m_sNotRun = QtText(strings, TEXT_NOT_RUN);
  m_sNoFaults = QtText(strings, TEXT_NO_FAULTS);
  auto* group = new QGroupBox(QtText(strings, TEXT_SERVICE_INFO), this);
  auto* grid = new QGridLayout(group);
  grid->addWidget(new QLabel(QtText(strings, TEXT_LED), group), 0, 0, Qt::AlignHCenter);
  grid->addWidget(new QLabel(QtText(strings, TEXT_SENSOR), group), 0, 1, Qt::AlignHCenter);
  grid->addWidget(m_pBoards, 1, 0, 1, 2);
  grid->addWidget(m_pPoints, 2, 0, 1, 2);
  grid->addWidget(BuildFirmwareInfo(strings), 3, 0, 1, 2);
  m_pSelfTest = new QPushButton(QtText(strings, TEXT_SELF_TEST), this);
  m_pSelfTest->setAutoDefault(false);
  connect(m_pSelfTest, &QPushButton::clicked, this, &CServiceModeView::RunSelfTest);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QtText(strings, TEXT_USE_MOUSE), this), 1);
  bottom->addWidget(m_pSelfTest);
  auto* all = new QVBoxLayout(this);
  all->addWidget(group);
  all->addLayout(bottom);
  Mirror();
  DressWindow(*this);
}

// Column titles come from the logic, and every column gets the same width; the minimum width is
// all columns plus 24 pixels, so 4 columns of width 60 give 264.
QTreeWidget* CServiceModeView::NewList(const std::vector<std::string>& columns, int width) {
  auto* list = new QTreeWidget(this);
  list->setRootIsDecorated(false);
  list->setColumnCount(static_cast<int>(columns.size()));
  QStringList titles;
  for (const std::string& c : columns) titles << QString::fromStdString(c);
  list->setHeaderLabels(titles);
  list->header()->setDefaultAlignment(Qt::AlignCenter);
  // The columns keep the resource's width; the last one runs to the list's edge.
  list->header()->setStretchLastSection(true);
  for (int i = 0; i < list->columnCount(); ++i) list->setColumnWidth(i, width);
  list->setMinimumWidth(width * list->columnCount() + 24);
  return list;
}

QWidget* CServiceModeView::BuildFirmwareInfo(const CStringTable& strings) {
  auto* group = new QGroupBox(QtText(strings, TEXT_FIRMWARE_INFO), this);
  auto* row = new QHBoxLayout(group);
  m_pVersion = new QLineEdit(group);
  m_pVerdict = new QLineEdit(group);
  m_pChecksum = new QLineEdit(group);
  for (QLineEdit* e : {m_pVersion, m_pVerdict, m_pChecksum}) {
    e->setReadOnly(true);
    // Six W's plus 8 pixels gives each field room for a short value whatever the font.
    e->setFixedWidth(e->fontMetrics().horizontalAdvance("WWWWWW") + 8);
  }
  row->addWidget(new QLabel(QtText(strings, TEXT_VERSION), group));
  row->addWidget(m_pVersion);
  row->addWidget(new QLabel(QtText(strings, TEXT_CHECKSUM), group));
  row->addWidget(m_pVerdict);
  row->addWidget(m_pChecksum);
  return group;
}

void CServiceModeView::Mirror() {
  const FirmwareInfoText& info = m_logic.Info();
  m_pVersion->setText(QString::fromStdString(info.m_sVersion));
  m_pVerdict->setText(QString::fromStdString(info.m_sVerdict));
  QPalette palette = m_pVerdict->palette();
  // An invalid info takes the dialog's own text colour. That also clears a colour left over from
  // an earlier valid result.
  palette.setColor(QPalette::Text, info.m_bValid ? ReadableFieldColour(info.VerdictColour(), *m_pVerdict)
                                                 : this->palette().color(QPalette::Text));
  m_pVerdict->setPalette(palette);
  m_pChecksum->setText(QString::fromStdString(info.m_sChecksum));
  AddRows(m_pBoards, m_logic.Boards());
  AddRows(m_pPoints, m_logic.Points());
  // Boards are listed by every self test that got its data; without them none has run.
  const bool tested = !m_logic.Boards().empty();
  SayEmpty(m_pBoards, m_sNotRun);
  // With boards but no point rows, the test ran and found nothing, so the point list says no
  // faults. With no boards, both lists say the test has not run.
  SayEmpty(m_pPoints, tested ? m_sNoFaults : m_sNotRun);
}

void CServiceModeView::RunSelfTest() {
  // The logic is told a test has begun before the port is asked for anything.
  m_logic.BeginSelfTest();
  CBannerDialog guide(m_guide);
  guide.show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The wait cursor and the disabled dialog hold off a second test while this one runs. Both are
  // undone only after the thread has joined.
  setEnabled(false);
  // The firmware link blocks its caller until the last record came in; the screen must
  // keep drawing meanwhile.
  std::vector<CheckRecord> records;
  bool received = false;
  size_t unread = 0;
  QEventLoop wait;
  // The lambda captures locals by reference; they stay valid because join() waits for the thread
  // before they go out of scope. The queued quit is carried out on the loop's thread, and one
  // posted before exec() starts is still delivered once the loop runs.
  std::thread worker([&] {
    received = m_port.GetCheckData(&records, &unread);
    QMetaObject::invokeMethod(&wait, "quit", Qt::QueuedConnection);
  });
  // User input is held back, while paint and other events still run, so the dialog and the banner
  // keep drawing.
  wait.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  guide.close();
  QApplication::restoreOverrideCursor();
  setEnabled(true);
  // received, records and unread are read only after join(), when the thread has finished writing
  // them.
  m_logic.FinishSelfTest(received, records, unread);
  // Mirror shows what FinishSelfTest made of the outcome, including a failed or partial read.
  Mirror();
}

}  // namespace kv
