// Every text colour the screens use against what it is drawn on: banners as they are and
// as their 70 % opaque window looks over a black or a white desktop, and the service
// verdicts after the view has made them readable on their field.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "resources/StringTable.h"
#include "tabrix/firmware/FirmwareInfoText.h"
#include "tabrix/ui/GuideMessageDlg.h"
#include "tabrix/ui/StartGuideDlg.h"
#include "tabrix/ui/TextContrast.h"

namespace kv {
namespace {

TEST(TextContrastTest, RatioMatchesKnownPairs) {
  const struct {
    uint32_t m_uA, m_uB;
    double m_dRatio;
  } cases[] = {
      {0x000000, 0xFFFFFF, 21.0}, {0xFFFFFF, 0x000000, 21.0}, {0x777777, 0x777777, 1.0},
      {0xFF0000, 0xC8C8C8, 2.39}, {0x767676, 0xFFFFFF, 4.54}, {0x00FF00, 0xFFFFFF, 1.37},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(ContrastRatio(c.m_uA, c.m_uB), c.m_dRatio, 0.01) << std::hex << c.m_uA << " " << c.m_uB;
  EXPECT_EQ(BlendOver(0xFF0000, 0x000000, 70), 0xB30000u);
  EXPECT_EQ(BlendOver(0x000000, 0xFFFFFF, 70), 0x4D4D4Du);
}

TEST(TextContrastTest, EveryBannerReadsOnItsOwnAndOverAnyDesktop) {
  const CStringTable strings = CStringTable::BuiltIn("tabrix");
  std::vector<BannerLook> looks;
  for (int mode : {CStartGuideDlg::MODE_DEVICE_LOST, CStartGuideDlg::MODE_CONNECTED,
                   CStartGuideDlg::MODE_DISCONNECTED, CStartGuideDlg::MODE_TESTING})
    looks.push_back(CStartGuideDlg::LookOf(strings, mode));
  looks.push_back(CGuideMessageDlg::LookOf("x", true));
  looks.push_back(CGuideMessageDlg::LookOf("x", false));
  // The auto-set label of a preset chosen by hot key: white on navy.
  looks.push_back(BannerLook{"WIDE", BANNER_NAVY, BANNER_WHITE, 0, false});
  for (const BannerLook& look : looks) {
    SCOPED_TRACE(look.m_sText);
    EXPECT_GE(ContrastRatio(look.m_uTextColour, look.m_uBackground), CONTRAST_TEXT);
    // Banner text is large (twice the body size, extra bold).
    for (uint32_t desktop : {0x000000u, 0xFFFFFFu, 0x808080u})
      EXPECT_GE(ContrastRatio(BlendOver(look.m_uTextColour, desktop, BANNER_OPACITY_PERCENT),
                              BlendOver(look.m_uBackground, desktop, BANNER_OPACITY_PERCENT)),
                CONTRAST_LARGE_TEXT)
          << std::hex << desktop;
  }
}

TEST(TextContrastTest, ReadableKeepsTheHueAndReachesTheRatio) {
  const struct {
    uint32_t m_uText, m_uField;
  } cases[] = {
      {VERDICT_GREEN, 0xFFFFFF}, {VERDICT_RED, 0xFFFFFF}, {VERDICT_GREEN, 0x2B2B2B},
      {VERDICT_RED, 0x2B2B2B},   {VERDICT_RED, 0xF0F0F0}, {0x000000, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.m_uText << " on " << c.m_uField);
    const uint32_t shown = ReadableOn(c.m_uText, c.m_uField);
    EXPECT_GE(ContrastRatio(shown, c.m_uField), CONTRAST_TEXT);
    // The strongest channel stays the strongest: green stays green, red stays red.
    const uint32_t r = shown >> 16, g = (shown >> 8) & 0xFF, b = shown & 0xFF;
    if (c.m_uText == VERDICT_GREEN) {
      EXPECT_GT(g, std::max(r, b));
    }
    if (c.m_uText == VERDICT_RED) {
      EXPECT_GT(r, std::max(g, b));
    }
  }
  // A colour that is already readable is left as it is.
  EXPECT_EQ(ReadableOn(0x000000, 0xFFFFFF), 0x000000u);
  EXPECT_EQ(ReadableOn(0xFFFFFF, 0x000080), 0xFFFFFFu);
}

}  // namespace
}  // namespace kv
