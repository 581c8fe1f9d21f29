// The settings screens' views on the offscreen platform: the controls show what the logic
// holds, typing and clicking reach the logic, and the test display ignores Enter and Esc.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "tabrix/ui/TextContrast.h"
#include "tabrix/ui/qt/ClickPicture.h"
#include "tabrix/ui/qt/DblClickIntervalSetPageView.h"
#include "tabrix/ui/qt/DblClickSetPageView.h"
#include "tabrix/ui/qt/PenButtonSetPageView.h"
#include "tabrix/ui/qt/PropSetSheetView.h"
#include "tabrix/ui/qt/SliderMark.h"
#include "tabrix/firmware/qt/ServiceMode2View.h"
#include "tabrix/firmware/qt/ServiceModeView.h"
#include "tabrix/ui/qt/StatusDispWindow.h"
#include "tests/support/FakeClock.h"
#include "tests/tabrix/AppFakes.h"
#include "tests/tabrix/FakeRegistry.h"
#include "tests/tabrix/ScreenFakes.h"

namespace kv {
namespace {

// The key ends in the same model name the fixture passes to SetModelSubkey, so values written by
// Store are the ones the pages load and save.
const std::string kModelKey = "SOFTWARE\\KAVRO\\Corvane\\Setting\\VT-R700A";

// With KV_SCREENSHOT_DIR set (a person checking the layouts under a real X server), each
// view is also saved as a picture there.
void Shoot(QWidget& widget, const char* name) {
  // Without the variable nothing is shown or saved, so ordinary runs never display a window.
  const QByteArray dir = qgetenv("KV_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  widget.show();
  widget.adjustSize();
  QTest::qWait(300);  // the range preview draws 200 ms after the page shows
  widget.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

class ScreensGuiTest : public ::testing::Test {
 protected:
  // The model key is created before any test stores into it or builds a page.
  ScreensGuiTest() {
    m_settings.SetModelSubkey("\\VT-R700A");
    m_registry.CreateKey(RegistryHive::CURRENT_USER, kModelKey);
  }
  void Store(const std::string& name, uint32_t value) {
    m_registry.SetDword(RegistryHive::CURRENT_USER, kModelKey, name, value);
  }
  uint32_t Stored(const std::string& name) {
    RegistryValue v;
    // 999 is returned for a missing value, which no test expects, so a write that never happened
    // fails the check instead of matching by chance.
    return m_registry.Peek(RegistryHive::CURRENT_USER, kModelKey, name, &v) ? v.m_uDword : 999;
  }
  PenButtonPageContext Context() {
    // Every page and sheet in these tests gets the fixture's own objects, so whatever they write
    // can be checked through m_registry, m_host or m_sender.
    return {m_settings, m_strings, m_boxes, "Corvane", m_host, m_pen, m_sender, 16, 0};
  }
  test::CFakeRegistry m_registry;
  test::CRecordingParameters m_parameters;
  // Members are built in declaration order, so m_settings is constructed only after m_registry and
  // m_parameters. Moving it above them would hand it objects not yet built.
  SettingsStore m_settings{m_registry, m_parameters};
  CStringTable m_strings = CStringTable::BuiltIn("tabrix");
  test::CFakeMessageBoxes m_boxes;
  test::CFakeScreenHost m_host;
  CPenInputState m_pen;
  test::CFakeSender m_sender;
  test::CFakeClock m_clock;
};

TEST_F(ScreensGuiTest, SheetShowsItsPagesAndTheirControlsFollowTheLogic) {
  Store("DblClick", 40);
  Store("InputMode", 0x01);
  CPropSetSheet sheet(Context(), m_clock, 0);
  // Initialise runs before the view is built, and the view's controls already show the stored 40
  // as soon as it exists.
  sheet.Initialise();
  CPropSetSheetView view(sheet, m_strings);
  EXPECT_EQ(view.windowTitle(), "Property Settings");
  ASSERT_EQ(view.Tabs()->count(), 3);
  EXPECT_EQ(view.Tabs()->tabText(0), "Double Click Range Setting");
  EXPECT_EQ(view.Tabs()->tabText(2), "Operation Setting");
  EXPECT_TRUE(view.CancelButton()->isVisibleTo(&view));

  CDblClickSetPageView* range = view.RangeView();
  EXPECT_EQ(range->Edit()->text(), "40");
  EXPECT_EQ(range->Slider()->value(), 40);
  range->Edit()->selectAll();
  // Typing 70 over the selection is clamped to 64, the top of the DblClick range (8..64 in the
  // settings rules), and the slider follows the edit.
  QTest::keyClicks(range->Edit(), "70");
  EXPECT_EQ(range->Edit()->text(), "64");
  EXPECT_EQ(range->Slider()->value(), 64);
  // The other direction: moving the slider rewrites the edit.
  range->Slider()->setValue(12);
  EXPECT_EQ(range->Edit()->text(), "12");
  Shoot(view, "sheet-range");

  view.Tabs()->setCurrentIndex(1);
  CDblClickIntervalSetPageView* speed = view.SpeedView();
  EXPECT_EQ(speed->Slider()->value(), 800);
  // Both clicks land on the same point at the centre, back to back, so they fall within any
  // double-click interval.
  const QPoint inside = speed->TestArea()->rect().center();
  QTest::mouseClick(speed->TestArea(), Qt::LeftButton, {}, inside);
  QTest::mouseClick(speed->TestArea(), Qt::LeftButton, {}, inside);
  EXPECT_EQ(speed->TestArea()->Picture(), 253u) << "two quick clicks flip the picture";
  Shoot(view, "sheet-speed");
  view.Tabs()->setCurrentIndex(2);
  Shoot(view, "sheet-operation");

  CPenButtonSetPageView* operation = view.OperationView();
  QComboBox* input = operation->List(CPenButtonSetPage::INPUT);
  EXPECT_EQ(input->currentText(), "HandWrite");
  EXPECT_EQ(operation->List(CPenButtonSetPage::TOUCH)->count(), 2);
  EXPECT_EQ(operation->Description()->text(),
            "Single touch operation.\nWindows touch will not be available.");
  EXPECT_FALSE(operation->ClickSlider()->isEnabled());

  // OK accepts the sheet and saves. DblClick becomes 12, the value from the slider move, not the
  // 40 that was loaded.
  QTest::mouseClick(view.OkButton(), Qt::LeftButton);
  EXPECT_EQ(view.result(), QDialog::Accepted);
  EXPECT_EQ(Stored("DblClick"), 12u);
  EXPECT_EQ(Stored("DblClickInterval"), 500u);
}

// "(Recommended)" stands under the handle as it sits at the default, not mid-slider.
TEST_F(ScreensGuiTest, RecommendedCaptionSitsUnderTheDefaultPosition) {
  Store("SingleClickType", 1);
  CPropSetSheet sheet(Context(), m_clock, 0);
  sheet.Initialise();
  CPropSetSheetView view(sheet, m_strings);
  view.Tabs()->setCurrentIndex(2);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // The first pass measures at the shown size and the second after widening by 400. processEvents
  // lets the layout settle before each measurement.
  for (int width : {0, 400}) {
    if (width) view.resize(view.width() + width, view.height());
    QApplication::processEvents();
    QSlider* slider = view.OperationView()->ClickSlider();
    CSliderMark* mark = view.OperationView()->Recommended();
    // The handle's centre is found the way the style places it. The handle travels over the slider
    // width minus its own length. sliderPositionFromValue maps CLICK_DEFAULT onto that travel, and
    // half the handle length is added to reach its centre.
    const int handle = slider->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, slider);
    const int at = QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), CPenButtonSetPage::CLICK_DEFAULT,
                                                   slider->width() - handle);
    // Both positions are compared in global coordinates, because the mark and the slider are
    // separate widgets with their own origins.
    const int expected = slider->mapToGlobal(QPoint(at + handle / 2, 0)).x();
    EXPECT_NEAR(mark->mapToGlobal(mark->TextRect().center()).x(), expected, 3) << "wider by " << width;
  }
}

// The pictures draw inside their frame: nothing of them touches the band just within it.
TEST_F(ScreensGuiTest, ClickPicturesStayInsideTheirFrame) {
  // Every one of the three picture ids is checked.
  for (uint32_t picture : {CDblClickIntervalSetPage::BITMAP_AUTO, CDblClickIntervalSetPage::BITMAP_TEST_CLOSED,
                           CDblClickIntervalSetPage::BITMAP_TEST_OPEN}) {
    CClickPicture view(picture);
    // Drawn at its minimum size, the tightest the picture ever gets.
    view.resize(view.minimumSize());
    const QImage image = view.grab().toImage();
    // The pixel at (1,1) is taken as the background. Only the ring at rows 1 and height-2 and
    // columns 1 and width-2 is scanned, so the outermost pixels are not counted.
    const QColor background = image.pixelColor(1, 1);
    int touching = 0;
    // Each ring pixel that differs from the background adds one, so a single stray pixel fails the
    // picture.
    for (int x = 1; x < image.width() - 1; ++x)
      for (int y : {1, image.height() - 2}) touching += image.pixelColor(x, y) != background;
    for (int y = 1; y < image.height() - 1; ++y)
      for (int x : {1, image.width() - 2}) touching += image.pixelColor(x, y) != background;
    EXPECT_EQ(touching, 0) << picture;
  }
}

TEST_F(ScreensGuiTest, DualTouchSheetHasTheOperationPageOnly) {
  // The sheet is built with 2 and OK_ONLY, and only the operation page exists.
  CPropSetSheet sheet(Context(), m_clock, 2, CPropSetSheet::OK_ONLY);
  sheet.Initialise();
  CPropSetSheetView view(sheet, m_strings);
  ASSERT_EQ(view.Tabs()->count(), 1);
  // No view exists for a page the sheet lacks, so RangeView is null rather than hidden.
  EXPECT_EQ(view.RangeView(), nullptr);
  EXPECT_FALSE(view.CancelButton()->isVisibleTo(&view));
}

TEST_F(ScreensGuiTest, DeclinedQuestionPutsTheListBack) {
  Store("InputMode", 0x20);  // Standard, Dual
  CPenButtonSetPage page(Context());
  page.Initialise();
  CPenButtonSetPageView view(page, m_strings);
  QComboBox* input = view.List(CPenButtonSetPage::INPUT);
  // The emitted signal stands for a user choice, without opening the popup. With the answer NO,
  // the list returns to the entry it held before, index 0.
  m_boxes.m_answers = {MBR_NO};
  emit input->activated(2);
  EXPECT_EQ(input->currentIndex(), 0);
  // With YES the new choice stays, and the touch list moves to its first entry.
  m_boxes.m_answers = {MBR_YES};
  emit input->activated(2);
  EXPECT_EQ(input->currentIndex(), 2);
  EXPECT_EQ(view.List(CPenButtonSetPage::TOUCH)->currentIndex(), 0);
}

TEST_F(ScreensGuiTest, TestDisplayMirrorsItsFieldsAndIgnoresEnterAndEsc) {
  test::CFakePointer pointer;
  pointer.m_sample = {12, 34, true, false, false};
  // The test keeps its own shared_ptr to the names, so it can still call Release after handing
  // them to the cache.
  auto names = std::make_shared<test::CFakeHostNames>();
  CHostAddressCache cache(names, m_clock);
  test::CFakeStatusActions actions;
  ModelEntry model;
  model.m_uModelType = MODEL_TYPE_DRIVER;
  actions.m_pModel = &model;
  bool ran = false;
  // The callback only records that it was called. Clicking the service button later must reach it.
  CStatusDispWindow window({m_settings, m_parameters, m_pen, m_clock, pointer, cache, m_strings,
                            m_boxes, "Corvane", m_host, actions, 0},
                           [&](bool) { ran = true; });
  // The refresh is already running at construction, before the window is shown, and the debug area
  // starts hidden.
  EXPECT_TRUE(window.RefreshRunning());
  EXPECT_FALSE(window.DebugArea()->isVisibleTo(&window));
  window.show();
  // Refresh makes the logic gather its values and Mirror copies them into the fields. The field
  // checks come only after both.
  window.Logic().Refresh();
  window.Mirror();
  using W = CStatusDispWindow;
  EXPECT_EQ(window.Field(W::MOUSE)->text(), "x=12, y=34");
  EXPECT_EQ(window.Field(W::IND_L)->text(), "o");
  EXPECT_EQ(window.Field(W::DRIVER_VERSION)->text(), "7.1.0.3");
  EXPECT_EQ(window.Field(W::BUTTON1)->text(), "RightClick");
  // "host" is the fake's default computer name.
  EXPECT_EQ(window.Names()->item(0)->text(), "host");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Each section's values start at one x, well clear of the longest label.
  const auto left = [&](QWidget* w) { return w->mapTo(&window, QPoint(0, 0)).x(); };
  // The MODEL field sets the column, and fields from the other sections must start at the same x.
  const int valueX = left(window.Field(W::MODEL));
  for (QWidget* value : {static_cast<QWidget*>(window.Field(W::BUTTON2)), static_cast<QWidget*>(window.Field(W::MOUSE)),
                         static_cast<QWidget*>(window.Field(W::ROTATION)), static_cast<QWidget*>(window.Names())})
    EXPECT_EQ(left(value), valueX) << value->metaObject()->className();
  for (QLabel* label : window.findChildren<QLabel*>()) {
    if (label->text() != "Function Button 1" && label->text() != "Mouse Coordinates") continue;
    EXPECT_GE(label->width(), label->sizeHint().width());
    // The label is at least as wide as its text needs, and one average character width separates
    // the text's natural end from the value column.
    EXPECT_GE(valueX - (left(label) + label->sizeHint().width()), label->fontMetrics().averageCharWidth())
        << label->text().toStdString();
  }
  EXPECT_FALSE(window.windowIcon().isNull());
  Shoot(window, "test-display");
  // Each key is sent in turn, and the window must still be visible after each one.
  for (int key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Enter}) {
    QTest::keyClick(&window, static_cast<Qt::Key>(key));
    EXPECT_TRUE(window.isVisible()) << key;
  }
  EXPECT_TRUE(window.ServiceButton()->isEnabled());
  QTest::mouseClick(window.ServiceButton(), Qt::LeftButton);
  EXPECT_TRUE(ran);
  // Closing clears the host's test-display request, which started true.
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(m_host.m_bRequested);
  // Release lets any lookup still waiting inside the fake return while the test ends.
  names->Release();
}

TEST_F(ScreensGuiTest, ServiceModeListsAndVerdictColour) {
  test::CFakeServicePort port;
  ModelEntry model;
  model.m_sVerticalPcb = 1;
  model.m_sHorizontalPcb = 1;
  model.m_aSensors[0] = 2;
  model.m_aSensors[1] = 2;
  SetFixedText(model.m_szPcbList, "X|Y|X|Y");
  // Board 1 sensor 1 carries bits 0x10 and board 2 sensor 1 none, so exactly one point fails.
  port.m_records = {CheckRecord{1, 2, 1, 1, 0, 0, 0x10, 0, 0, 0}, CheckRecord{1, 2, 2, 1, 0, 0, 0, 0, 0, 0}};
  CServiceModeDlg logic({port, m_strings, m_boxes, "Corvane", &model});
  // OnInitDialog reads the firmware info from the port before any view is built.
  logic.OnInitDialog();
  {
    // Before any self test both tables say so; neither is a blank box.
    CServiceModeView fresh(logic, port, m_strings, BannerLook{});
    for (QTreeWidget* list : {fresh.BoardList(), fresh.PointList()}) {
      ASSERT_EQ(list->topLevelItemCount(), 1);
      EXPECT_EQ(list->topLevelItem(0)->text(0), "Not run yet");
      EXPECT_TRUE(list->topLevelItem(0)->isFirstColumnSpanned());
      // The placeholder row is enabled but has no other flags, so it cannot be selected.
      EXPECT_EQ(list->topLevelItem(0)->flags(), Qt::ItemIsEnabled);
    }
    Shoot(fresh, "service-mode-not-run");
  }
  logic.RunSelfTest();
  CServiceModeView view(logic, port, m_strings, BannerLook{});
  // The version text comes from the fake port's default version word.
  EXPECT_EQ(view.VersionField()->text(), " 1.02A");
  EXPECT_EQ(view.VerdictField()->text(), "OK");
  // Green, and readable on the field.
  const auto readable = [](QLineEdit* field) {
    const QPalette p = field->palette();
    // QRgb carries alpha in its top byte, and the mask keeps only the RGB part for ContrastRatio.
    return ContrastRatio(p.color(QPalette::Text).rgb() & 0xFFFFFF, p.color(QPalette::Base).rgb() & 0xFFFFFF);
  };
  const QColor ok = view.VerdictField()->palette().color(QPalette::Text);
  // The green channel must be more than twice both red and blue.
  EXPECT_GT(ok.green(), 2 * std::max(ok.red(), ok.blue()));
  EXPECT_GE(readable(view.VerdictField()), CONTRAST_TEXT);
  ASSERT_EQ(view.BoardList()->topLevelItemCount(), 2);
  EXPECT_EQ(view.BoardList()->topLevelItem(0)->text(1), "Check");
  EXPECT_EQ(view.BoardList()->columnWidth(0), 78);
  ASSERT_EQ(view.PointList()->topLevelItemCount(), 1);
  EXPECT_EQ(view.PointList()->topLevelItem(0)->text(2), "E01");
  // The header runs the list's full width.
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  for (QTreeWidget* list : {view.BoardList(), view.PointList()})
    EXPECT_GE(list->header()->length(), list->viewport()->width());
  // A self test without a failing point says so.
  port.m_records = {CheckRecord{1, 2, 1, 1, 0, 0, 0, 0, 0, 0}, CheckRecord{1, 2, 2, 1, 0, 0, 0, 0, 0, 0}};
  logic.RunSelfTest();
  CServiceModeView clean(logic, port, m_strings, BannerLook{});
  ASSERT_EQ(clean.PointList()->topLevelItemCount(), 1);
  EXPECT_EQ(clean.PointList()->topLevelItem(0)->text(0), "No faults");
  EXPECT_GT(clean.BoardList()->topLevelItemCount(), 0);
  EXPECT_NE(clean.BoardList()->topLevelItem(0)->text(0), "Not run yet");
  Shoot(clean, "service-mode-no-faults");
  Shoot(view, "service-mode");

  // The dialog is built first, but it reads the port only in OnInitDialog, so the flag set to 0 on
  // the next line still gives the NG verdict.
  CServiceMode2Dlg firmware(port, m_strings, MODEL_TYPE_FIRMWARE_4);
  port.m_uFlag = 0;
  firmware.OnInitDialog();
  CServiceMode2View view2(firmware, m_strings);
  EXPECT_EQ(view2.UsbField()->text(), "Button");
  const QColor ng = view2.VerdictField()->palette().color(QPalette::Text);
  EXPECT_GT(ng.red(), 2 * std::max(ng.green(), ng.blue()));
  EXPECT_GE(readable(view2.VerdictField()), CONTRAST_TEXT);
  for (QWidget* w : {static_cast<QWidget*>(&view), static_cast<QWidget*>(&view2)})
    EXPECT_FALSE(w->windowIcon().isNull()) << w->windowTitle().toStdString();
  Shoot(view2, "service-mode2");
}

}  // namespace
}  // namespace kv

int main(int argc, char** argv) {
  // Offscreen is chosen only when no platform is set, so a run under a real X server, as the
  // screenshot comment describes, keeps its display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
