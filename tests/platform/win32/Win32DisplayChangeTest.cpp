// A person changing the resolution: the display settings ask for another mode and every
// top-level window hears of it. The test display offers 1280x720 beside its own size (the
// fixture adds the mode before Wine's desktop starts; Wine reads the modes once).
#include <gtest/gtest.h>

#include <windows.h>

#include <utility>
#include <vector>

#include "platform/win32/MessageWindow.h"
#include "platform/win32/Win32Display.h"

namespace kv {
namespace {

constexpr int WAIT_MS = 10000;

TEST(Win32DisplayChangeTest, AnotherModeReachesTheWatchAndTheSizes) {
  CWin32Display display;
  uint32_t width = 0, height = 0;
  display.PrimaryScreenSize(&width, &height);
  CMessageWindow window(CMessageWindow::Kind::HIDDEN_TOP_LEVEL);
  std::vector<std::pair<uint32_t, uint32_t>> seen;
  display.Watch(window, [&](uint32_t w, uint32_t h) { seen.emplace_back(w, h); });
  auto sawLast = [&](uint32_t w, uint32_t h) { return !seen.empty() && seen.back() == std::make_pair(w, h); };

  struct Restore {
    ~Restore() { ChangeDisplaySettingsA(nullptr, 0); }
  } restore;
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmPelsWidth = 1280;
  mode.dmPelsHeight = 720;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  ASSERT_EQ(ChangeDisplaySettingsA(&mode, 0), DISP_CHANGE_SUCCESSFUL) << "the display offers no 1280x720";
  ASSERT_TRUE(CMessageWindow::PumpUntil([&] { return sawLast(1280, 720); }, WAIT_MS));
  uint32_t w = 0, h = 0;
  display.PrimaryScreenSize(&w, &h);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(1280u, 720u));
  EXPECT_EQ(display.CurrentMode().m_uWidth, 1280u);

  ASSERT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  ASSERT_TRUE(CMessageWindow::PumpUntil([&] { return sawLast(width, height); }, WAIT_MS));
  display.PrimaryScreenSize(&w, &h);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(width, height));
}

}  // namespace
}  // namespace kv
