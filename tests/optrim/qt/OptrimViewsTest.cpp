// Offscreen smoke tests of the sensor tool's windows: they mirror their logic, carry the
// verbatim captions, and hand keys and buttons to the logic.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include "optrim/device/BroadCaster.h"
#include "optrim/ui/qt/CalInstChildDlg.h"
#include "optrim/ui/qt/CalScreenDlg.h"
#include "optrim/ui/qt/MyColorButton.h"
#include "optrim/ui/OptrimContext.h"
#include "optrim/ui/qt/TevraDlg.h"
#include "tests/optrim/OptrimUiFakes.h"

// fontconfig keeps its caches for the life of the process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace kv {
namespace {

// Every enumeration and open returns a fixed code that the window reads as no sensor, which is
// what the log line below asserts.
class CNoHidBus : public HidBus {
 public:
  uint32_t EnumerateInterface(uint32_t, std::string*) override { return 259; }
  uint32_t Open(const std::string&, bool, std::unique_ptr<HidDevice>*) override { return 2; }
};

class OptrimViewsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The platform must be chosen before the QApplication exists. argc and argv are static because
    // QApplication keeps references to them for its whole life.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "optrim_views_test";
    static char* argv[] = {name, nullptr};
    // Lives to the process's end: destroyed among the exit handlers it would outlive
    // Qt's own statics and crash there.
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  CStringTable m_strings = CStringTable::BuiltIn("optrim");
  test::CFakeClock m_clock;
  CNoHidBus m_bus;
  CBroadCaster m_broadcaster;
  test::CFakeBoxes m_boxes;
  test::CFakeHost m_host;
  CRunOutcome m_outcome;
  // Built from members declared above it, so declaration order is what makes them ready first.
  OptrimContext m_context{m_strings, m_clock, m_bus, m_broadcaster, m_boxes, "", 0,
                          "/nonexistent/Optrim.ini", " キャリブレーション", {}, m_outcome, "", ""};
};

TEST_F(OptrimViewsTest, SensorWindowCarriesItsCaptionsAndLogsTheOutcome) {
  CTevraDlg dlg(m_context, m_host);
  // Children are found by their numeric object names. The full-width spaces are part of the
  // expected captions.
  const std::pair<const char*, const char*> buttons[] = {
      {"1015", "接続"},       {"1008", "切　断"},     {"1013", "キャリブレーション"},
      {"1010", "センサー調整"}, {"1006", "表示クリア"}, {"1004", "終　了"}};
  for (const auto& [id, caption] : buttons) {
    auto* b = dlg.findChild<QPushButton*>(id);
    ASSERT_NE(b, nullptr) << id;
    EXPECT_EQ(b->text().toStdString(), caption);
  }
  auto* autoExit = dlg.findChild<QCheckBox*>("1060");
  ASSERT_NE(autoExit, nullptr);
  dlg.Start();
  EXPECT_FALSE(autoExit->isVisible());
  // Fires the start timer by hand instead of waiting on a real one; with CNoHidBus it logs exactly
  // one line.
  dlg.Logic().OnTimer(CSensorWindow::TIMER_START);  // no sensor on this bus
  auto* log = dlg.findChild<QListWidget*>("1005");
  ASSERT_EQ(log->count(), 1);
  EXPECT_EQ(log->item(0)->text().toStdString(), "Touch Sensor could not be found.");
  EXPECT_TRUE(dlg.isEnabled());
  // The clear button empties the log.
  dlg.findChild<QPushButton*>("1006")->click();
  EXPECT_EQ(log->count(), 0);
}

TEST_F(OptrimViewsTest, CalibrationScreenTakesKeysAndButtonsThroughItsLogic) {
  test::CFakeSensorLink link(m_clock);
  int closed = 0;
  // Owned by hand and deleted at the end; the close callback only counts how often it runs.
  auto* screen = new CCalScreenDlg(CCalScreenDlg::SetupForScreen(true, 0), link, m_boxes,
                                   m_clock, m_strings, &m_broadcaster, [&closed] { ++closed; },
                                   {});
  EXPECT_EQ(screen->Logic().State(), CAL_STATE_COLLECTING);
  EXPECT_EQ(screen->Logic().Marks().size(), 4u);
  EXPECT_TRUE(screen->isVisible());
  auto* marker = screen->findChild<CCalTouchPointChildDlg*>();
  ASSERT_NE(marker, nullptr);
  EXPECT_TRUE(marker->isVisible());
  EXPECT_EQ(marker->State(), 1);
  // A quick tap between two polls still counts.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(screen, &press);
  QApplication::sendEvent(screen, &release);
  // Press and release both arrive before this poll, and the logic must still see the key.
  screen->Logic().OnTimer();
  EXPECT_TRUE(screen->Logic().Closed());
  // Pending events run before the callback count is checked.
  QApplication::processEvents();
  EXPECT_EQ(closed, 1);
  // Closing also turns the link's input off.
  EXPECT_FALSE(link.m_bInput);
  delete screen;
}

TEST_F(OptrimViewsTest, ColourButtonPaintsItsFaceAndText) {
  CMyColorButton button("Y");
  button.resize(120, 40);
  button.SetColors(0xC20070, 0xFFE6E0, 0xFFFFFF);
  const QImage image = button.grab().toImage();
  EXPECT_EQ(image.pixelColor(20, 20), QColor(255, 255, 255));
  // COLORREF keeps red in the low byte: 0xC20070 becomes red 0x70, green 0, blue 0xC2.
  EXPECT_EQ(CMyColorButton::FromColorRef(0xC20070), QColor(0x70, 0x00, 0xC2));
  bool textColour = false;
  // Scans the middle of the button for a pixel near 0xC20070 (blue 194, green 0) and stops at the
  // first hit.
  for (int x = 40; x < 80 && !textColour; ++x)
    for (int y = 10; y < 30 && !textColour; ++y)
      textColour = image.pixelColor(x, y).blue() > 150 && image.pixelColor(x, y).green() < 100;
  EXPECT_TRUE(textColour) << "the caption is drawn in the text colour";
}

// Every button's caption and every panel line fits the room it has, and each window carries
// the program's icon, in both languages.
TEST_F(OptrimViewsTest, WindowsCarryTheIconAndFitTheirTextsInBothLanguages) {
  for (const char* table : {"optrim", "optrim_en"}) {
    SCOPED_TRACE(table);
    const CStringTable strings = CStringTable::BuiltIn(table);
    // Each language gets its own context, so its captions size the widgets.
    OptrimContext context{strings, m_clock, m_bus, m_broadcaster, m_boxes, "", 0,
                          "/nonexistent/Optrim.ini", " ", {}, m_outcome, "", ""};
    CTevraDlg dlg(context, m_host);
    dlg.Start();
    EXPECT_FALSE(dlg.windowIcon().isNull());
    for (QPushButton* b : dlg.findChildren<QPushButton*>()) {
      EXPECT_LE(b->sizeHint().width(), b->width()) << b->text().toStdString();
      EXPECT_LE(b->sizeHint().height(), b->height()) << b->text().toStdString();
    }
    test::CFakeSensorLink link(m_clock);
    auto* screen = new CCalScreenDlg(CCalScreenDlg::SetupForScreen(false, 0), link, m_boxes,
                                     m_clock, strings, &m_broadcaster, [] {}, {});
    EXPECT_FALSE(screen->windowIcon().isNull());
    // SetupForScreen(false, 0) must show the instruction panel.
    auto* panel = screen->findChild<CCalInstChildDlg*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    // The panel's geometry is in screen coordinates and each label's in panel coordinates, so both
    // checks compare rectangles in the same frame.
    EXPECT_TRUE(screen->rect().contains(panel->geometry())) << "the panel leaves the screen";
    for (QLabel* l : panel->findChildren<QLabel*>()) {
      // heightForWidth at the label's actual width catches wrapped text that would be cut off at
      // the bottom.
      EXPECT_LE(l->heightForWidth(l->width()), l->height()) << l->text().toStdString();
      EXPECT_TRUE(panel->rect().contains(l->geometry())) << l->text().toStdString();
    }
    delete screen;
  }
}

}  // namespace
}  // namespace kv
