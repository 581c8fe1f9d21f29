// The views of the calibration checks, offscreen: the list of kept calibrations shows what
// the hive holds and a restore the driver refuses leaves it open; the keep-or-revert box
// answers with its keys.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "tabrix/calibration/KeepOrRevert.h"
#include "tabrix/calibration/qt/KeepOrRevertBox.h"
#include "tabrix/calibration/qt/PreviousCalibrationsView.h"
#include "tests/tabrix/ProgramUnderTest.h"

namespace kv {
namespace {

class CalibrationTrustGuiTest : public ::testing::Test {
 protected:
  // m_prefix is declared before m_program, so the temporary prefix exists when the program's
  // directory is made inside it; m_keep comes last because it binds to the program's shell.
  CalibrationTrustGuiTest() : m_program(m_prefix, MakeDir(m_prefix.Dir() + "/program")) {}
  static std::string MakeDir(const std::string& dir) {
    // When the directory already exists, mkdir fails and its result is ignored, so the path is
    // returned either way.
    mkdir(dir.c_str(), 0755);
    return dir;
  }
  CCalibrationHistory History() {
    // Each call builds a new history over the same registry and the 1920x1080 resolution key, so
    // entries added through one call are seen by the next.
    return CCalibrationHistory(m_program.registry, m_program.shell->Calibration().ResolutionKey(1920, 1080));
  }
  QPushButton* Button(QWidget& w, uint32_t id) {
    // Buttons are found by caption, compared with the shell's text for the id; the first match
    // wins, and nullptr means no button shows that text.
    for (QPushButton* b : w.findChildren<QPushButton*>())
      if (b->text().toStdString() == m_program.shell->Text(id)) return b;
    return nullptr;
  }

  test::CTempPrefix m_prefix;
  test::ProgramUnderTest m_program;
  CKeepOrRevert m_keep{*m_program.shell};
};

TEST_F(CalibrationTrustGuiTest, ListShowsTheKeptCalibrationsAndStaysOpenWhenTheDriverRefuses) {
  HistoryEntry e;
  e.m_sDate = "2026-12-01 10:00";
  e.m_values = {1.0, 1.0, 4.0, 2.0};
  e.m_dWorstPx = 2.14;
  e.m_dAveragePx = 0.86;
  History().Add(PRESET_NONE, e);
  e.m_sDate = "2026-12-02 11:00";
  History().Add(PRESET_NORMAL, e);
  CPreviousCalibrations logic(*m_program.shell, m_keep);
  CPreviousCalibrationsView view(logic, m_program.shell->Strings(), "Cancel");
  auto* list = view.findChild<QListWidget*>();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  // A worst of 2.14 and an average of 0.86 are shown to one decimal, as 2.1 and 0.9; the entry
  // added first under no preset is the first row.
  EXPECT_EQ(list->item(0)->text().toStdString(), "2026-12-01 10:00   worst 2.1 px, average 0.9 px");
  EXPECT_NE(list->item(1)->text().toStdString().find("NORMAL"), std::string::npos);
  // No service behind this program: the restore fails and changes nothing.
  const CalibrationValues before = m_program.shell->Calibration().Current();
  QPushButton* restore = Button(view, CPreviousCalibrations::RESTORE_ID);
  ASSERT_NE(restore, nullptr);
  // The view is shown before the click so that isVisible afterwards tells whether the restore
  // closed it.
  view.show();
  restore->click();
  EXPECT_TRUE(view.isVisible());
  // A result of 0 means the failed restore did not accept the dialog.
  EXPECT_EQ(view.result(), 0);
  EXPECT_DOUBLE_EQ(m_program.shell->Calibration().Current().m_dOffsetX, before.m_dOffsetX);
  // A refused restore must not start the keep-or-revert countdown either.
  EXPECT_FALSE(m_keep.Counting());
}

TEST_F(CalibrationTrustGuiTest, EmptyListSaysSoAndOffersNoRestore) {
  CPreviousCalibrations logic(*m_program.shell, m_keep);
  CPreviousCalibrationsView view(logic, m_program.shell->Strings(), "Cancel");
  bool said = false;
  for (QLabel* l : view.findChildren<QLabel*>())
    said |= l->text().toStdString() == m_program.shell->Text(CPreviousCalibrations::EMPTY_ID);
  EXPECT_TRUE(said);
  // Nothing was added to this fixture's history, so no row exists for a restore to act on.
  EXPECT_FALSE(Button(view, CPreviousCalibrations::RESTORE_ID)->isEnabled());
}

TEST_F(CalibrationTrustGuiTest, BoxKeysAnswerAndItsCloseIsNoKeep) {
  struct Case {
    const char* m_pName;
    int m_iKey;  // 0: the close box
    // Whether the keep callback has run by the end of the case.
    bool m_bRemembered;
  };
  const Case cases[] = {{"Enter keeps", Qt::Key_Return, true},
                        {"Esc reverts", Qt::Key_Escape, false},
                        {"closed unanswered reverts", 0, false}};
  for (const Case& c : cases) {
    // Each case gets a fresh box, attached as the view before Start so that Start can show it.
    CKeepOrRevertBox box(m_keep, "Keep Calibration", "Keep", "Revert");
    m_keep.SetView(&box);
    bool kept = false;
    // The callback runs only when the new values are kept, so kept records whether the case ended
    // as a keep.
    m_keep.Start(m_program.shell->Calibration().Snapshot(), [&kept] { kept = true; });
    EXPECT_TRUE(box.isVisible()) << c.m_pName;
    if (c.m_iKey != 0) {
      QKeyEvent press(QEvent::KeyPress, c.m_iKey, Qt::NoModifier);
      // The key is sent straight to the box as an event and does not depend on window focus.
      QApplication::sendEvent(&box, &press);
    } else {
      box.close();
    }
    EXPECT_FALSE(m_keep.Counting()) << c.m_pName;
    EXPECT_EQ(kept, c.m_bRemembered) << c.m_pName;
    EXPECT_FALSE(box.isVisible()) << c.m_pName;
    // The box is detached before it is destroyed at the end of the iteration.
    m_keep.SetView(nullptr);
  }
}

}  // namespace
}  // namespace kv

int main(int argc, char** argv) {
  // The offscreen platform is used unless the caller chose one, so the tests need no display;
  // QApplication must exist before any widget is made.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
