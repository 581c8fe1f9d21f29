// optrim.exe's Win32 views in this process, on the Wine display: the instruction panel's
// buttons and size, and the message boxes' flags, answers and owner.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "optrim/ui/OptrimLanguage.h"
#include "optrim/ui/OptrimStrings.h"
#include "optrim/ui/win32/OptrimResourceIds.h"
#include "optrim/ui/win32/Win32CalInstChildDlg.h"
#include "optrim/ui/win32/Win32MessageBoxHost.h"
#include "platform/win32/Utf8Text.h"

namespace kv {
namespace {

// A top-level window to carry the children, as the calibration screen does.
class CParent {
 public:
  CParent() {
    m_hWnd = CreateWindowExW(0, L"STATIC", L"optrim view test", WS_POPUP | WS_VISIBLE, 0, 0, 1920, 1080, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~CParent() { DestroyWindow(m_hWnd); }
  HWND m_hWnd;
};

TEST(OptrimInstructionPanel, SuccessPanelButtonsSendTheirCommandsAndTheOthersHaveNone) {
  const CStringTable strings = OptrimStrings("en", 0x0409);
  CParent parent;
  ASSERT_NE(parent.m_hWnd, nullptr);
  std::vector<PanelCommand> sent;
  CWin32CalInstChildDlg view([&sent](PanelCommand c) { sent.push_back(c); });
  ASSERT_TRUE(view.Create(parent.m_hWnd));
  CCalInstPanel panel(strings);
  const int text = CCalInstPanel::TextPixels(1080);

  panel.Show(7, 25);
  view.Mirror(panel, text);
  EXPECT_TRUE(IsWindowVisible(view.Handle()));
  const struct {
    int id;
    PanelCommand command;
  } buttons[] = {{IDC_PANEL_APPLY, PANEL_COMMAND_APPLY},
                 {IDC_PANEL_RETRY, PANEL_COMMAND_RECALIBRATE},
                 {IDC_PANEL_CANCEL, PANEL_COMMAND_CANCEL_AFTER_SUCCESS}};
  const auto captions = panel.ButtonCaptions();
  for (size_t i = 0; i < 3; ++i) {
    HWND b = GetDlgItem(view.Handle(), buttons[i].id);
    ASSERT_TRUE(IsWindowVisible(b)) << i;
    EXPECT_EQ(WindowTextUtf8(b), captions[i]);
    sent.clear();
    SendMessageW(b, BM_CLICK, 0, 0);
    EXPECT_EQ(sent, std::vector<PanelCommand>{buttons[i].command}) << i;
  }
  // Every button lies inside the panel: none is cut off.
  RECT panelRect{}, last{};
  GetWindowRect(view.Handle(), &panelRect);
  GetWindowRect(GetDlgItem(view.Handle(), IDC_PANEL_CANCEL), &last);
  EXPECT_LE(last.bottom, panelRect.bottom);

  // A collecting panel has no buttons, and is as wide as its type asks.
  panel.Show(2, 25);
  view.Mirror(panel, text);
  for (const auto& b : buttons) EXPECT_FALSE(IsWindowVisible(GetDlgItem(view.Handle(), b.id)));
  EXPECT_EQ(view.Size().cx, CCalInstPanel::Width(2, text));
  EXPECT_GE(view.Size().cy, static_cast<LONG>(text * 4)) << "title and three rows of lines";

  panel.Hide();
  view.Mirror(panel, text);
  EXPECT_FALSE(IsWindowVisible(view.Handle()));
}

// Records what the system box would have been given.
class CRecordingBoxes final : public MessageBoxes {
 public:
  int Show(const std::string& text, const std::string& caption, uint32_t flags) override {
    m_text = text;
    m_caption = caption;
    m_flags = flags;
    return m_answer;
  }
  std::string m_text, m_caption;
  uint32_t m_flags = 0;
  int m_answer = MBR_OK;
};

TEST(OptrimMessageBoxes, FlagsAnswersAndOwner) {
  CRecordingBoxes boxes;
  std::vector<HWND> owners;
  CWin32MessageBoxHost host(boxes, [&owners](HWND owner) { owners.push_back(owner); });
  const struct {
    MsgIcon icon;
    MsgButtons buttons;
    int answer;
    uint32_t flags;
    MsgAnswer expected;
  } cases[] = {
      {MSG_ICON_WARNING, MSG_BUTTONS_YES_NO, MBR_YES, MBF_YES_NO | MBF_ICON_EXCLAMATION, MSG_ANSWER_YES},
      {MSG_ICON_WARNING, MSG_BUTTONS_YES_NO, MBR_NO, MBF_YES_NO | MBF_ICON_EXCLAMATION, MSG_ANSWER_NO},
      // No box could be shown: nothing is written on a question nobody saw.
      {MSG_ICON_QUESTION, MSG_BUTTONS_YES_NO, MBR_NONE, MBF_YES_NO | MBF_ICON_QUESTION, MSG_ANSWER_NO},
      {MSG_ICON_INFORMATION, MSG_BUTTONS_OK, MBR_OK, MBF_OK | MBF_ICON_ASTERISK, MSG_ANSWER_OK},
      {MSG_ICON_ERROR, MSG_BUTTONS_OK, MBR_NONE, MBF_OK | MBF_ICON_HAND, MSG_ANSWER_OK},
  };
  CParent owner;
  for (const auto& c : cases) {
    boxes.m_answer = c.answer;
    owners.clear();
    EXPECT_EQ(host.ShowOwned(reinterpret_cast<uintptr_t>(owner.m_hWnd), " Set Manually (25 Points)", "Writing Complete.",
                             c.icon, c.buttons),
              c.expected);
    EXPECT_EQ(boxes.m_flags & 0xFFFF, c.flags);
    EXPECT_EQ(boxes.m_caption, " Set Manually (25 Points)");
    // Owned while shown, then given back.
    EXPECT_EQ(owners, (std::vector<HWND>{owner.m_hWnd, nullptr}));
  }
  // A window that has gone owns nothing.
  HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  owners.clear();
  host.ShowOwned(reinterpret_cast<uintptr_t>(gone), "c", "t", MSG_ICON_WARNING, MSG_BUTTONS_OK);
  EXPECT_EQ(owners, (std::vector<HWND>{nullptr, nullptr}));
}

TEST(OptrimText, Utf8RoundTripAndBrokenBytes) {
  const std::string japanese = "\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xAA\xE3\x83\x96";  // キャリブ
  EXPECT_EQ(Narrow(Widen(japanese)), japanese);
  EXPECT_EQ(Widen(japanese).size(), 4u);
  // A cut sequence does not read past the text.
  EXPECT_LE(Widen(std::string("ab\xE3\x82", 4)).size(), 4u);
  EXPECT_EQ(Widen(""), L"");
}

}  // namespace
}  // namespace kv
