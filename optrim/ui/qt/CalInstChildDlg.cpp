/*
 * Builds and refreshes the instruction panel widget from a CCalInstPanel. Mirror decides what
 * happens: type 0 hides the panel, a new type or text size calls Rebuild, which deletes the old
 * labels and buttons and lays out fresh ones, and otherwise only the label texts change through
 * SetLine. Sizes arrive in device pixels and pass through Logical, so the panel matches the
 * screen's device-pixel layout at any desktop scale.
 */
#include "optrim/ui/qt/CalInstChildDlg.h"

#include <QHBoxLayout>

namespace kv {

CCalInstChildDlg::CCalInstChildDlg(QWidget* parent, CommandSink sink)
    : QFrame(parent), m_sink(std::move(sink)), m_pLayout(new QGridLayout(this)) {
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(255, 255, 230));
  setPalette(pal);
  hide();
}

// Converts device pixels to logical ones, never below 1: at ratio 1.5, 24 becomes 16, and text / 8
// with a text size of 6 is 0, which still becomes 1.
int CCalInstChildDlg::Logical(int devicePixels) const {
  return qMax(1, qRound(devicePixels / devicePixelRatioF()));
}

QLabel* CCalInstChildDlg::MakeLabel(const PanelLine& line) {
  auto* label = new QLabel(this);
  label->setWordWrap(true);
  QFont f = label->font();
  const int text = m_iTextPixels;
  // The title is a quarter larger: with 24 px text it is 30 px.
  f.setPixelSize(Logical(line.role == LINE_TITLE ? text * 5 / 4 : text));
  f.setBold(line.role == LINE_TITLE);
  if (line.role == LINE_COORDINATES) f.setFamily("monospace");
  label->setFont(f);
  if (line.role == LINE_COUNTDOWN || line.role == LINE_DETAIL)
    label->setStyleSheet("color: #C00000;");
  return label;
}

void CCalInstChildDlg::Rebuild(const CCalInstPanel& panel) {
  const int text = m_iTextPixels;
  m_pLayout->setContentsMargins(Logical(text * 5 / 8), Logical(text / 2), Logical(text * 5 / 8),
                                Logical(text / 2));
  m_pLayout->setVerticalSpacing(Logical(text / 8));
  m_pLayout->setHorizontalSpacing(Logical(text));
  for (QLabel* l : m_labels) delete l;
  for (CMyColorButton* b : m_buttons) delete b;
  m_labels.clear();
  m_buttons.clear();
  // The title across the top, the other lines down the panel's columns: a wide, low panel
  // fits between two rows of marks.
  const auto lines = panel.Lines();
  const int columns = CCalInstPanel::Columns(panel.Type());
  // The lines after the title are spread over the columns, rounded up: 7 lines in 2 columns give
  // (6 + 1) / 2 = 3 rows per column.
  const int perColumn = lines.size() > 1 ? (static_cast<int>(lines.size()) - 1 + columns - 1) / columns : 1;
  for (const PanelLine& line : lines) {
    const int k = static_cast<int>(m_labels.size());
    m_labels.push_back(MakeLabel(line));
    if (k == 0)
      m_pLayout->addWidget(m_labels.back(), 0, 0, 1, columns);
    else
      m_pLayout->addWidget(m_labels.back(), 1 + (k - 1) % perColumn, (k - 1) / perColumn);
    // SetLine indexes m_labels, so it must come after the push_back.
    SetLine(m_labels.size() - 1, line);
    // Shown now, not later by the layout, so the panel's size below counts them.
    m_labels.back()->show();
  }
  if (panel.HasButtons()) {
    static constexpr PanelCommand COMMANDS[] = {PANEL_COMMAND_APPLY, PANEL_COMMAND_RECALIBRATE,
                                                PANEL_COMMAND_CANCEL_AFTER_SUCCESS};
    const auto captions = panel.ButtonCaptions();
    // At most three buttons, one per entry of COMMANDS; extra captions are ignored.
    for (size_t i = 0; i < captions.size() && i < 3; ++i) {
      auto* b = new CMyColorButton(QString::fromStdString(captions[i]), this);
      b->SetColors(0xC20070, 0xFFE6E0, 0xFFFFFF);
      QFont font = b->font();
      font.setPixelSize(Logical(text));
      b->setFont(font);
      b->setMinimumHeight(Logical(text * 2));
      b->setFocusPolicy(Qt::NoFocus);  // the screen keeps the keys
      const PanelCommand command = COMMANDS[i];
      connect(b, &QPushButton::clicked, this, [this, command] { m_sink(command); });
      m_buttons.push_back(b);
      // Buttons stack in rows below the line columns, each one spanning all the columns.
      m_pLayout->addWidget(b, 1 + perColumn + static_cast<int>(i), 0, 1, columns);
      b->show();
    }
  }
  // Only the width is fixed here; Mirror's adjustSize sets the height.
  setFixedWidth(Logical(CCalInstPanel::Width(panel.Type(), text)));
}

void CCalInstChildDlg::SetLine(size_t index, const PanelLine& line) {
  // Empty live lines keep their room, so the panel does not jump while it counts down.
  m_labels[index]->setText(line.text.empty() ? QStringLiteral(" ") : QString::fromStdString(line.text));
}

void CCalInstChildDlg::Mirror(const CCalInstPanel& panel, int textPixels) {
  if (panel.Type() == 0) {
    hide();
    m_iType = 0;
    return;
  }
  // m_iType starts at -1, so the first panel with a non-zero type always rebuilds.
  if (panel.Type() != m_iType || textPixels != m_iTextPixels) {
    m_iTextPixels = textPixels;
    Rebuild(panel);
    m_iType = panel.Type();
  } else {
    // Same panel: only the live texts change.
    const auto lines = panel.Lines();
    // Bounded by both counts, in case the logic's line count differs from the labels that were
    // built.
    for (size_t i = 0; i < lines.size() && i < m_labels.size(); ++i) SetLine(i, lines[i]);
  }
  adjustSize();
  show();
  raise();
}

}  // namespace kv
