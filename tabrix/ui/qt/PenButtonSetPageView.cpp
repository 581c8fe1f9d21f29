/*
 * Builds the pen-button operation page, a list of combo boxes followed by a click-range slider
 * row, over a CPenButtonSetPage. The constructor builds the lists first and the click range
 * second. The slider row is then appended at the grid's current row count, below the lists and the
 * touch description. Every user choice goes to the logic. Mirror then re-reads selections, locks,
 * the description and the slider state from the logic, so the logic's answer decides what is
 * finally shown.
 */
#include "tabrix/ui/qt/PenButtonSetPageView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "tabrix/ui/qt/QtText.h"
#include "tabrix/ui/qt/SliderMark.h"

namespace kv {

namespace {
using P = CPenButtonSetPage;
// String-table ids resolved through QtText; the list labels below are ids of the same kind.
constexpr uint32_t TEXT_DEFAULT = 61106;
constexpr uint32_t TEXT_NARROW = 61119, TEXT_WIDE = 61120, TEXT_RECOMMENDED = 61121;
// The label of each list, in list order (0 = none); the buttons carry a second line.
constexpr std::array<uint32_t, P::LIST_COUNT> LABELS = {61110, 61112, 61114, 61115,
                                                        61116, 61117, 61118};
// A zero entry means the list has no second label line.
constexpr std::array<uint32_t, P::LIST_COUNT> SUBLABELS = {61111, 61113, 0, 0, 0, 0, 0};

// A value the machine policy fixes: greyed, and the pointer tells who set it.
void MarkLocked(QWidget* control, const std::string& text) {
  // A locked control is disabled and its tooltip is replaced with the logic's locked text.
  control->setEnabled(false);
  control->setToolTip(QtText(text));
}
}  // namespace

CPenButtonSetPageView::CPenButtonSetPageView(CPenButtonSetPage& logic,
                                             const CStringTable& strings, QWidget* parent)
    : QWidget(parent), m_logic(logic) {
  // The grid becomes this widget's layout, which BuildLists and BuildClickRange fetch back through
  // layout().
  auto* grid = new QGridLayout(this);
  grid->setColumnStretch(1, 1);
  BuildLists(strings);
  BuildClickRange(strings);
  Mirror();
}

void CPenButtonSetPageView::BuildLists(const CStringTable& strings) {
  // The static cast holds because the constructor installed a QGridLayout as this widget's layout.
  auto* grid = static_cast<QGridLayout*>(layout());
  int row = 0;
  for (int i = 0; i < P::LIST_COUNT; ++i) {
    const auto list = static_cast<P::List>(i);
    QString label = QtText(strings, LABELS[i]);
    if (SUBLABELS[i]) label += " " + QtText(strings, SUBLABELS[i]);
    auto* text = new QLabel(label, this);
    auto* combo = new QComboBox(this);
    // Items are added in the logic's order, so a combo index and a logic item index are the same
    // number.
    for (const std::string& item : m_logic.Items(list)) combo->addItem(QString::fromStdString(item));
    combo->setToolTip(QtText(strings, P::TOOLTIP_IDS[i]));
    // The control id is stored as the object name, for example a control id of 1000 becomes the
    // name "1000".
    combo->setObjectName(QString::number(P::CONTROL_IDS[i]));
    m_lists[i] = combo;
    // activated fires only on user choice. Mirror's own setCurrentIndex therefore never reaches
    // OnSelect, even apart from the signal blocker.
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, list](int item) {
      m_logic.OnSelect(list, item);
      Mirror();
    });
    grid->addWidget(text, row, 0);
    grid->addWidget(combo, row, 1);
    ++row;
    // The description row is inserted directly under the touch list, which shifts every later list
    // down by one row.
    if (list == P::TOUCH) {
      // The descriptions break their own lines: unwrapped, the page grows to each text
      // instead of guessing a width and cutting what does not fit.
      m_pDescription = new QLabel(this);
      m_pDescription->setTextFormat(Qt::PlainText);
      // Reserving two lines keeps the page from jumping when a description changes between one and
      // two lines.
      m_pDescription->setMinimumHeight(m_pDescription->fontMetrics().lineSpacing() * 2);
      grid->addWidget(m_pDescription, row++, 1);
    }
  }
}

void CPenButtonSetPageView::BuildClickRange(const CStringTable& strings) {
  auto* grid = static_cast<QGridLayout*>(layout());
  m_pClickRange = new QWidget(this);
  m_pSlider = new QSlider(Qt::Horizontal, m_pClickRange);
  // Range and steps come from the logic. The tick interval is left to Mirror, which reads it from
  // the logic each time.
  m_pSlider->setRange(P::CLICK_MIN, P::CLICK_MAX);
  m_pSlider->setSingleStep(P::CLICK_LINE);
  m_pSlider->setPageStep(P::CLICK_PAGE);
  m_pSlider->setTickPosition(QSlider::TicksBelow);
  m_pDefault = new QPushButton(QtText(strings, TEXT_DEFAULT), m_pClickRange);
  auto* row = new QGridLayout(m_pClickRange);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QLabel(QtText(strings, TEXT_NARROW), m_pClickRange), 0, 0);
  row->addWidget(m_pSlider, 0, 1);
  row->addWidget(new QLabel(QtText(strings, TEXT_WIDE), m_pClickRange), 0, 2);
  row->addWidget(m_pDefault, 0, 3);
  // The caption is tied to the slider and marks the logic's default click value. It sits in the
  // row under the slider so it spans the slider's column.
  m_pRecommended = new CSliderMark(QtText(strings, TEXT_RECOMMENDED), m_pSlider, P::CLICK_DEFAULT,
                                   m_pClickRange);
  row->addWidget(m_pRecommended, 1, 1);
  row->setColumnStretch(1, 1);
  // Appended after all lists. The stretch row below it holds the extra height, so the content
  // stays at the top.
  grid->addWidget(m_pClickRange, grid->rowCount(), 0, 1, 2);
  grid->setRowStretch(grid->rowCount(), 1);
  // Slider moves go straight to the logic without a Mirror, since the slider already shows the
  // value.
  connect(m_pSlider, &QSlider::valueChanged, this, [this](int v) { m_logic.OnClickRange(v); });
  connect(m_pDefault, &QPushButton::clicked, this, [this] {
    m_logic.OnDefault();
    Mirror();
  });
}

void CPenButtonSetPageView::Mirror() {
  for (int i = 0; i < P::LIST_COUNT; ++i) {
    // Blocks the combo's signals while its index is set from the logic.
    const QSignalBlocker block(m_lists[i]);
    m_lists[i]->setCurrentIndex(m_logic.Selection(static_cast<P::List>(i)));
    if (m_logic.Locked(static_cast<P::List>(i))) MarkLocked(m_lists[i], m_logic.LockedText());
  }
  m_pDescription->setText(QtText(m_logic.Description()));
  const QSignalBlocker block(m_pSlider);
  m_pSlider->setValue(m_logic.ClickRange());
  m_pSlider->setTickInterval(m_logic.ClickTicks());
  // A tick interval of zero from the logic hides the ticks rather than drawing them at the default
  // spacing.
  m_pSlider->setTickPosition(m_logic.ClickTicks() ? QSlider::TicksBelow : QSlider::NoTicks);
  // Enabling the container enables or disables the slider, its labels, Default and the caption
  // together.
  m_pClickRange->setEnabled(m_logic.ClickRangeEnabled());
  if (m_logic.ClickRangeLocked()) MarkLocked(m_pClickRange, m_logic.LockedText());
}

}  // namespace kv
