// The tray program's decisions that need no system: the menu table, which devices are
// ours, the button watch's messages, the command window's answers, the Pen Software Link
// posts and the udev identity parser.
#include <gtest/gtest.h>

#include "platform/posix/UdevDeviceWatch.h"
#include "resources/StringTable.h"
#include "tabrix/app/ButtonWatchThread.h"
#include "platform/x11/X11HotKeys.h"
#include "tabrix/app/CommandWindow.h"
#include "tabrix/app/DeviceNotificationQueue.h"
#include "tabrix/app/ServiceComeback.h"
#include "tabrix/app/HotKeyDispatcher.h"
#include "tabrix/app/PenSoftwareLinkPoster.h"
#include "tabrix/app/TrayMenu.h"
#include "tests/support/FakeClock.h"
#include "tests/tabrix/AppFakes.h"

namespace kv {
namespace {

// A depth-first search through nested submenus; it returns the first item with the id, or nullptr,
// which the callers assert against before they dereference.
const TrayMenuItem* Find(const std::vector<TrayMenuItem>& items, uint32_t id) {
  for (const auto& item : items) {
    if (item.m_uId == id) return &item;
    if (const TrayMenuItem* inner = Find(item.m_children, id)) return inner;
  }
  return nullptr;
}

// From the cases: driver off greys Calibration, Properties and Rotate; busy leaves only Hardware
// and Test display on; busy with the test display open greys all eight; type 4 greys Calibration,
// Properties, Rotate and Driver off, while type 3 keeps them. Driver off is checked only while the
// driver is off.
TEST(TrayMenuTest, EnabledAndCheckedByState) {
  const CStringTable strings = CStringTable::BuiltIn("tabrix");
  struct Case {
    const char* m_pszWhat;
    TrayMenuState m_state;
    // Calibration, Properties, Hardware, Test display, Rotate, Driver off, Version, Exit.
    bool m_enabled[8];
    bool m_bDriverOffChecked;
  };
  const Case cases[] = {
      {"driver on", {true, false, false, 1, 0, {}}, {1, 1, 1, 1, 1, 1, 1, 1}, false},
      {"driver off", {false, false, false, 1, 0, {}}, {0, 0, 1, 1, 0, 1, 1, 1}, true},
      {"busy", {true, true, false, 1, 0, {}}, {0, 0, 1, 1, 0, 0, 0, 0}, false},
      {"busy with test display", {true, true, true, 1, 0, {}}, {0, 0, 0, 0, 0, 0, 0, 0}, false},
      {"type 4 greys the driver functions", {true, false, false, 4, 0, {}}, {0, 0, 1, 1, 0, 0, 1, 1}, false},
      {"type 3 keeps them", {true, false, false, 3, 0, {}}, {1, 1, 1, 1, 1, 1, 1, 1}, false},
  };
  // The menu ids, in the same order as the m_enabled flags.
  const uint32_t ids[8] = {57401, 57402, 57403, 57404, 57406, 57411, 57413, 57414};
  for (const Case& c : cases) {
    auto menu = CTrayMenu::Build(c.m_state, strings);
    for (int i = 0; i < 8; ++i) {
      ASSERT_NE(Find(menu, ids[i]), nullptr) << ids[i];
      EXPECT_EQ(Find(menu, ids[i])->m_bEnabled, c.m_enabled[i]) << c.m_pszWhat << " " << ids[i];
    }
    EXPECT_EQ(Find(menu, 57411)->m_bChecked, c.m_bDriverOffChecked) << c.m_pszWhat;
  }
}

// A stored rotation of 0, 90, 180 or 270 checks its own item; 45 and 360 fall back to the 0 item.
// ResolutionText adds two spaces, " X " and "@<rate>Hz", leaving the rate out when it is 0.
// AngleOf maps a rotation id back to its angle and gives -1 for any other id.
TEST(TrayMenuTest, StoredRotationIsCheckedAndResolutionLineShowsTheMode) {
  const CStringTable strings = CStringTable::BuiltIn("tabrix");
  const uint32_t stored[][2] = {{0, 57407}, {90, 57408}, {180, 57409}, {270, 57410}, {45, 57407}, {360, 57407}};
  for (const auto& c : stored) {
    TrayMenuState s;
    s.m_uStoredRotation = c[0];
    auto menu = CTrayMenu::Build(s, strings);
    for (uint32_t id = 57407; id <= 57410; ++id)
      EXPECT_EQ(Find(menu, id)->m_bChecked, id == c[1]) << c[0] << " " << id;
  }
  EXPECT_EQ(CTrayMenu::ResolutionText("Current Screen Resolution", {1920, 1080, 60}),
            "Current Screen Resolution  1920 X 1080 @60Hz");
  EXPECT_EQ(CTrayMenu::ResolutionText("R", {800, 600, 0}), "R  800 X 600");
  EXPECT_EQ(CTrayMenu::AngleOf(57409), 180);
  EXPECT_EQ(CTrayMenu::AngleOf(57411), -1);
}

// Only the pen-button value 0x0100 gives a message: bit 0x10 gives 0, 0x20 alone gives 1, both
// bits together give 0, and no bits or any other pen-button value gives -1.
TEST(ButtonWatchTest, OnlyALinkedButtonTwoIsTold) {
  const struct {
    uint32_t m_uBits, m_uPenButon;
    int m_iMessage;
  } cases[] = {{0x10, 0x0100, 0}, {0x20, 0x0100, 1},  {0x30, 0x0100, 0},
               {0x10, 0x0200, -1}, {0x10, 0x0000, -1}, {0x00, 0x0100, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(CButtonWatchThread::MessageFor(c.m_uBits, c.m_uPenButon), c.m_iMessage);
}

// The answer depends on the mode value and the flag: 0 with true gives 1, 1 gives 0, 2 gives 1,
// and 3 has no answer, so it gives -1.
TEST(CommandWindowTest, PenModeAnswerByInputMode) {
  EXPECT_EQ(CCommandWindow::PenModeAnswer(0, true), 1);
  EXPECT_EQ(CCommandWindow::PenModeAnswer(0x20, false), 0);  // touch mode bits do not count
  EXPECT_EQ(CCommandWindow::PenModeAnswer(1, true), 0);
  EXPECT_EQ(CCommandWindow::PenModeAnswer(2, false), 1);
  EXPECT_EQ(CCommandWindow::PenModeAnswer(3, false), -1);
}

// Send's first argument picks one of a link's three messages: index 2 posts the default 302 above
// WINDOW_MESSAGE_USER. Only "Board" is found, so exactly one post goes to window 9. "Missing" and
// the nameless link get none.
TEST(PenSoftwareLinkTest, PostsToEveryLinkedWindowThatExists) {
  test::CFakeWindowSystem windows;
  test::CFakeClock clock;
  CMemoryLog log(clock);
  log.Start(4096);
  std::vector<PenSoftwareLink> links(3);
  links[0].m_sWindowName = "Board";
  links[0].m_bUseWindow = 1;
  links[1].m_sWindowName = "Missing";
  links[1].m_bUseWindow = 1;
  // links[2] names neither class nor window: it must not reach an arbitrary window.
  windows.m_byName["Board"] = 9;
  CPenSoftwareLinkPoster poster(windows, links, log);
  EXPECT_TRUE(poster.Send(2, 0, 1));
  ASSERT_EQ(windows.m_posted.size(), 1u);
  EXPECT_EQ(windows.m_posted[0], (std::pair<WindowId, uint32_t>{9, WINDOW_MESSAGE_USER + 302}));
  EXPECT_NE(log.Contents().find("PB 302,0,1"), std::string::npos);
  EXPECT_NE(log.Contents().find("PA(1)"), std::string::npos);
  // Index 3 lies past the three messages, so Send fails and posts nothing.
  EXPECT_FALSE(poster.Send(3, 0, 0));
  EXPECT_EQ(windows.m_posted.size(), 1u);
}

// Key codes 112 to 123 are named F01 to F12, and letters stand as themselves. KeysymOf lowers
// letters, keeps digits, maps 112 to the X keysym for F1 (0xFFBE) and gives 0 for keys it does not
// map.
TEST(HotKeyTest, KeyNamesAndKeysyms) {
  EXPECT_EQ(CHotKeyDispatcher::KeyName(112), "F01");
  EXPECT_EQ(CHotKeyDispatcher::KeyName(123), "F12");
  EXPECT_EQ(CHotKeyDispatcher::KeyName('C'), "C");
  EXPECT_EQ(CX11HotKeys::KeysymOf('C'), static_cast<uint32_t>('c'));
  EXPECT_EQ(CX11HotKeys::KeysymOf('7'), static_cast<uint32_t>('7'));
  EXPECT_EQ(CX11HotKeys::KeysymOf(112), 0xFFBEu);
  EXPECT_EQ(CX11HotKeys::KeysymOf('#'), 0u);
}

// Exactly three colon-separated hex fields are accepted, the last two being the vendor and product
// ids. A field above 16 bits, too few or too many fields, non-hex text, an empty string and
// nullptr all fail.
TEST(UdevDeviceWatchTest, HidIdParsing) {
  uint16_t vid = 0, pid = 0;
  EXPECT_TRUE(CUdevDeviceWatch::ParseHidId("0003:00002F11:00005A01", &vid, &pid));
  EXPECT_EQ(vid, 0x2F11);
  EXPECT_EQ(pid, 0x5A01);
  for (const char* bad : {"", "0003:2F11", "0003:00012F11:0001", "x:y:z", "0003:2F11:5A01:7"})
    EXPECT_FALSE(CUdevDeviceWatch::ParseHidId(bad, &vid, &pid)) << bad;
  EXPECT_FALSE(CUdevDeviceWatch::ParseHidId(nullptr, &vid, &pid));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// NoteDriverOn records the serving instance, and Poll gives only WAIT until Arm. After Arm, a
// running service with another pid comes back once, and a start pending or an unknown service
// waits. With no pid recorded, only a stop followed by a run counts. The same pid still running is
// retried at growing intervals. A later NoteDriverOn disarms.
TEST(ServiceComebackTest, ARestartedServiceComesBackAtOnceTheSameOneIsRetriedSlowly) {
  struct Step {
    uint32_t m_uAdvanceMs;
    uint32_t m_uState, m_uPid, m_uError;
    CServiceComeback::Verdict m_expected;
  };
  using V = CServiceComeback::Verdict;
  constexpr uint32_t RUN = SERVICE_STATE_RUNNING, STOP = SERVICE_STATE_STOPPED;
  struct Case {
    const char* m_pszWhat;
    uint32_t m_uServingPid;  // the instance when the driver was last on
    std::vector<Step> m_steps;
  };
  const Case cases[] = {
      {"killed, restarted later", 100,
       {{1000, STOP, 0, 0, V::WAIT}, {1000, STOP, 0, 0, V::WAIT}, {1000, RUN, 200, 0, V::COMEBACK},
        {1000, RUN, 200, 0, V::WAIT}}},
      {"restarted before the first look", 100, {{1000, RUN, 300, 0, V::COMEBACK}}},
      {"a start pending is not back yet", 100,
       {{1000, 2, 300, 0, V::WAIT}, {1000, RUN, 300, 0, V::COMEBACK}}},
      {"unknown to the manager for a while", 100,
       {{1000, 0, 0, 2, V::WAIT}, {1000, RUN, 100, 0, V::COMEBACK}}},
      {"no instance told: only a stop and a start count", 0,
       {{1000, RUN, 0, 0, V::WAIT}, {1000, STOP, 0, 0, V::WAIT}, {1000, RUN, 0, 0, V::COMEBACK}}},
      {"the same instance: retried after 2, 4, 8 s", 100,
       {{1000, RUN, 100, 0, V::WAIT}, {1000, RUN, 100, 0, V::RETRY}, {3000, RUN, 100, 0, V::WAIT},
        {1000, RUN, 100, 0, V::RETRY}, {7000, RUN, 100, 0, V::WAIT}, {1000, RUN, 100, 0, V::RETRY}}},
  };
  for (const Case& c : cases) {
    test::CFakeClock clock;
    test::CFakeServiceWatch watch;
    // The snapshot in place when NoteDriverOn runs supplies the serving pid, 0 meaning none is
    // known.
    watch.m_snapshot = {RUN, c.m_uServingPid};
    CServiceComeback comeback(&watch, clock, "Pansvc");
    comeback.NoteDriverOn();
    EXPECT_EQ(comeback.Poll(), V::WAIT) << c.m_pszWhat << ": watched before the loss";
    comeback.Arm();
    for (size_t i = 0; i < c.m_steps.size(); ++i) {
      const Step& s = c.m_steps[i];
      clock.Advance(s.m_uAdvanceMs);
      watch.m_snapshot = {s.m_uState, s.m_uPid};
      watch.m_uError = s.m_uError;
      EXPECT_STREQ(CServiceComeback::ToString(comeback.Poll()),
                   CServiceComeback::ToString(s.m_expected))
          << c.m_pszWhat << ", step " << i;
    }
    comeback.NoteDriverOn();
    EXPECT_FALSE(comeback.Armed()) << c.m_pszWhat;
  }
}

// With the fake watch left as constructed, retries come 2, 4, 8 and 16 s apart, then stay at the
// 30 s ceiling. A null watch never arms and always waits.
TEST(ServiceComebackTest, RetriesSlowDownToHalfAMinuteAndNoWatchWatchesNothing) {
  test::CFakeClock clock;
  test::CFakeServiceWatch watch;
  CServiceComeback comeback(&watch, clock, "Pansvc");
  comeback.NoteDriverOn();
  comeback.Arm();
  std::vector<uint32_t> gaps;
  uint32_t last = 0;
  for (uint32_t t = 1; t <= 200; ++t) {
    clock.Advance(1000);
    if (comeback.Poll() == CServiceComeback::Verdict::RETRY) {
      gaps.push_back(t - last);
      last = t;
    }
  }
  ASSERT_GE(gaps.size(), 6u);
  EXPECT_EQ(std::vector<uint32_t>(gaps.begin(), gaps.begin() + 6),
            (std::vector<uint32_t>{2, 4, 8, 16, 30, 30}));

  CServiceComeback none(nullptr, clock, "Pansvc");
  none.Arm();
  EXPECT_FALSE(none.Armed());
  EXPECT_EQ(none.Poll(), CServiceComeback::Verdict::WAIT);
}

// Puts of a kind already queued merge into one entry that keeps its place and takes the newest
// value: the 200 DEVICE puts end as true (i = 199 is odd), and POWER keeps second place with true.
// Merged counts the 199 folded devices plus the one folded power, 200 in all. Take fails on an
// empty queue.
TEST(DeviceNotificationQueueTest, TheLastOfAKindWinsInTheOrderTheKindsCame) {
  using K = DeviceNotification::Kind;
  CDeviceNotificationQueue queue;
  DeviceNotification n;
  EXPECT_FALSE(queue.Take(&n));
  for (int i = 0; i < 200; ++i) queue.Put({K::DEVICE, i % 2 == 1, nullptr});
  queue.Put({K::POWER, false, nullptr});
  queue.Put({K::CONSOLE, true, nullptr});
  queue.Put({K::POWER, true, nullptr});
  EXPECT_EQ(queue.Merged(), 200u);
  const std::pair<K, bool> expected[] = {{K::DEVICE, true}, {K::POWER, true}, {K::CONSOLE, true}};
  for (const auto& e : expected) {
    ASSERT_TRUE(queue.Take(&n));
    EXPECT_EQ(n.m_kind, e.first);
    EXPECT_EQ(n.m_bOn, e.second);
  }
  EXPECT_TRUE(queue.Empty());
  // Taken, a kind queues anew behind the others.
  queue.Put({K::LOGON, false, nullptr});
  queue.Put({K::DEVICE, false, nullptr});
  ASSERT_TRUE(queue.Take(&n));
  EXPECT_EQ(n.m_kind, K::LOGON);
}

}  // namespace
}  // namespace kv
