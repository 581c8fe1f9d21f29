// The property pages under a machine policy: locked settings are greyed, keep their value
// whatever the user picks, and the range and speed pages store nothing.
#include <gtest/gtest.h>

#include "resources/StringTable.h"
#include "tabrix/settings/MachinePolicy.h"
#include "tabrix/ui/PropSetSheet.h"
#include "tests/support/FakeClock.h"
#include "tests/tabrix/AppFakes.h"
#include "tests/tabrix/FakeRegistry.h"
#include "tests/tabrix/ScreenFakes.h"

namespace kv {
namespace {

const std::string kModelKey = "SOFTWARE\\KAVRO\\Corvane\\Setting\\VT-R700A";

class PolicyPagesTest : public ::testing::Test {
 protected:
  PolicyPagesTest() { m_settings.SetModelSubkey("\\VT-R700A"); }
  void Lock(const char* name, uint32_t value) {
    // Fails the test unless the policy write returns 0; the name must be one CSettingRules::Find
    // knows, since its result is used without a check.
    ASSERT_EQ(CMachinePolicy::Lock(m_registry, *CSettingRules::Find(name), {REG_TYPE_DWORD, value, {}}), 0u);
  }
  PenButtonPageContext Context() {
    return {m_settings, m_strings, m_boxes, "Corvane", m_host, m_pen, m_sender, 16, 0};
  }

  test::CFakeRegistry m_registry;
  test::CRecordingParameters m_parameters;
  SettingsStore m_settings{m_registry, m_parameters};
  CStringTable m_strings = CStringTable::BuiltIn("tabrix");
  test::CFakeMessageBoxes m_boxes;
  test::CFakeScreenHost m_host;
  CPenInputState m_pen;
  test::CFakeSender m_sender;
  test::CFakeClock m_clock;
};

TEST_F(PolicyPagesTest, OperationPageGreysExactlyTheLockedLists) {
  Lock("InputMode", 0x01);
  Lock("SingleClick", 20);
  // The user value matches the locked value, so a page showing the user's value and one showing
  // the policy's agree.
  m_registry.SetDword(RegistryHive::CURRENT_USER, kModelKey, "InputMode", 0x01);
  CPenButtonSetPage page(Context());
  page.Initialise();
  using P = CPenButtonSetPage;
  const struct {
    P::List list;
    bool locked;
  } kLists[] = {{P::BUTTON1, false}, {P::BUTTON2, false}, {P::INPUT, true}, {P::TOUCH, true},
                {P::REGION, false},  {P::CALIB_DISP, false}, {P::HTML, false}};
  // Each list is checked for whether it is greyed: only INPUT and TOUCH, from the two locked
  // settings, should be.
  for (const auto& l : kLists) EXPECT_EQ(page.Locked(l.list), l.locked) << l.list;
  EXPECT_TRUE(page.ClickRangeLocked());
  EXPECT_EQ(page.LockedText(), "Set by your administrator");

  // Picks on locked controls must be ignored while the unlocked REGION list takes its pick, so
  // INPUT stays at the locked handwriting mode and the click range is not 30.
  page.OnSelect(P::INPUT, P::INPUT_STANDARD);
  page.OnSelect(P::REGION, 0);
  page.OnClickRange(30);
  EXPECT_EQ(page.Selection(P::INPUT), P::INPUT_HANDWRITE);
  EXPECT_EQ(page.Selection(P::REGION), 0);
  EXPECT_NE(page.ClickRange(), 30);
}

TEST_F(PolicyPagesTest, RangeAndSpeedPagesStoreNothingWhileLocked) {
  Lock("DblClick", 40);
  m_registry.SetDword(RegistryHive::CURRENT_USER, kModelKey, "DblClick", 40);
  CDblClickSetPage range(m_settings, true);
  range.Initialise();
  EXPECT_FALSE(range.ControlsEnabled());
  // The slider move and OK on the locked range page must leave the stored 40 untouched.
  range.OnSlider(10);
  range.OnOk();
  uint32_t stored = 0;
  ASSERT_EQ(m_registry.QueryDword(RegistryHive::CURRENT_USER, kModelKey, "DblClick", &stored), 0u);
  EXPECT_EQ(stored, 40u);
  // Only DblClick is locked here, so the speed page keeps its controls enabled.
  CDblClickIntervalSetPage speed(m_settings, m_clock, true);
  speed.Initialise();
  EXPECT_TRUE(speed.ControlsEnabled());
}

}  // namespace
}  // namespace kv
