// Every tray-program window laid out offscreen on the screen KV_LAYOUT_SCREEN names
// ("1920x1080", "1280x800", or "1920x1080@2" for Qt scale 2), in the built-in texts and in a
// translation whose texts run a third longer: no text, tab or title needs more room than it
// got, no two controls overlap, no window leaves the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTabWidget>
#include <QTest>

#include "resources/TextFormat.h"
#include "tabrix/app/qt/QtAppViews.h"
#include "tabrix/app/qt/TrayIconPainter.h"
#include "tabrix/calibration/CalibAutoSetDlg.h"
#include "tabrix/calibration/CalibSelHotkeySetDlg.h"
#include "tabrix/calibration/CalibSelectDlg.h"
#include "tabrix/calibration/ChangeDisplayDlg.h"
#include "tabrix/calibration/qt/CalibSelHotkeySetView.h"
#include "tabrix/calibration/qt/CalibSelectView.h"
#include "tabrix/calibration/qt/ChangeDisplayView.h"
#include "tabrix/firmware/AskReleasePasswordDlg.h"
#include "tabrix/firmware/qt/AskReleasePasswordView.h"
#include "tabrix/firmware/qt/ServiceMode2View.h"
#include "tabrix/firmware/qt/ServiceModeView.h"
#include "tabrix/ui/AboutDlg.h"
#include "tabrix/ui/GuideMessageDlg.h"
#include "tabrix/ui/StartGuideDlg.h"
#include "tabrix/ui/qt/AboutView.h"
#include "tabrix/ui/qt/BannerDialog.h"
#include "tabrix/ui/qt/PenButtonSetPageView.h"
#include "tabrix/ui/qt/PropSetSheetView.h"
#include "tabrix/ui/qt/StatusDispWindow.h"
#include "tests/support/FakeClock.h"
#include "tests/tabrix/AppFakes.h"
#include "tests/tabrix/FakeRegistry.h"
#include "tests/tabrix/LayoutChecker.h"
#include "tests/tabrix/ProgramUnderTest.h"
#include "tests/tabrix/ScreenFakes.h"

// fontconfig keeps its caches for the life of the process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace kv {
namespace {

const std::string kModelKey = "SOFTWARE\\KAVRO\\Corvane\\Setting\\VT-R700A";

// A translation as long as the longer European ones: every vowel doubled, so the format
// marks, accelerators and line breaks stay as they are.
CStringTable LongerTexts(const CStringTable& table) {
  std::map<uint32_t, std::string> entries;
  for (uint32_t id : table.Ids()) {
    std::string text;
    for (char c : table.Get(id)) {
      text += c;
      if (std::string_view("aeiouAEIOU").find(c) != std::string_view::npos) text += c;
    }
    entries[id] = text;
  }
  return CStringTable(std::move(entries));
}

// One window as a person opens it; the logic it mirrors lives as long as the view.
struct Opened {
  std::vector<std::shared_ptr<void>> m_keep;
  std::unique_ptr<QWidget> m_pView;
  template <typename T, typename... A>
  T& Keep(A&&... args) {
    auto p = std::make_shared<T>(std::forward<A>(args)...);
    m_keep.push_back(p);
    return *p;
  }
};

class LayoutGuiTest : public ::testing::Test {
 public:  // the table's openers reach in
  LayoutGuiTest() {
    m_settings.SetModelSubkey("\\VT-R700A");
    m_registry.CreateKey(RegistryHive::CURRENT_USER, kModelKey);
    m_model.m_uModelType = MODEL_TYPE_DRIVER;
    m_model.m_sVerticalPcb = 1;
    m_model.m_sHorizontalPcb = 1;
    m_model.m_aSensors[0] = 2;
    m_model.m_aSensors[1] = 2;
    SetFixedText(m_model.m_szPcbList, "X|Y|X|Y");
    m_port.m_records = {CheckRecord{1, 2, 1, 1, 0, 0, 0x10, 0, 0, 0},
                        CheckRecord{1, 2, 2, 1, 0, 0, 0, 0, 0, 0}};
    m_pointer.m_sample = {1919, 1079, true, true, true};
    m_actions.m_pModel = &m_model;
  }
  ~LayoutGuiTest() override { m_names->Release(); }

  PenButtonPageContext Context(const CStringTable& strings) {
    return {m_settings, strings, m_boxes, "Corvane", m_host, m_pen, m_sender, 16, 0};
  }
  Opened Sheet(const CStringTable& strings, int touchKind, int page, uint32_t inputMode = 0x01) {
    Opened o;
    m_registry.SetDword(RegistryHive::CURRENT_USER, kModelKey, "InputMode", inputMode);
    auto& sheet = o.Keep<CPropSetSheet>(Context(strings), m_clock, touchKind);
    sheet.Initialise();
    auto view = std::make_unique<CPropSetSheetView>(sheet, strings);
    view->Tabs()->setCurrentIndex(page);
    o.m_pView = std::move(view);
    return o;
  }
  Opened ServiceMode(const CStringTable& strings, bool run) {
    Opened o;
    auto& logic = o.Keep<CServiceModeDlg>(ServiceModeContext{m_port, strings, m_boxes, "Corvane", &m_model});
    logic.OnInitDialog();
    if (run) logic.RunSelfTest();
    o.m_pView = std::make_unique<CServiceModeView>(logic, m_port, strings, BannerLook{});
    return o;
  }
  Opened TestDisplay(const CStringTable& strings) {
    Opened o;
    auto& cache = o.Keep<CHostAddressCache>(m_names, m_clock);
    auto window = std::make_unique<CStatusDispWindow>(
        StatusDispContext{m_settings, m_parameters, m_pen, m_clock, m_pointer, cache, strings,
                          m_boxes, "Corvane", m_host, m_actions, 0},
        [](bool) {});
    window->Logic().Refresh();
    window->Mirror();
    o.m_pView = std::move(window);
    return o;
  }
  static Opened Banner(const BannerLook& look, bool compact = false) {
    Opened o;
    o.m_pView = std::make_unique<CBannerDialog>(look, nullptr, compact);
    return o;
  }
  Opened Selection(const CStringTable& strings) {
    Opened o;
    auto& logic = o.Keep<CCalibSelectDlg>(*Program().shell);
    o.m_pView = std::make_unique<CCalibSelectView>(logic, strings, nullptr);
    return o;
  }
  Opened HotKey(const CStringTable& strings) {
    Opened o;
    auto& logic = o.Keep<CCalibSelHotkeySetDlg>(*Program().shell, Program().window->Keys(), 0);
    o.m_pView = std::make_unique<CCalibSelHotkeySetView>(logic, strings, nullptr);
    return o;
  }
  static Opened Notice(const CStringTable& strings) {
    Opened o;
    auto view = std::make_unique<CChangeDisplayView>(strings.Get(57344), strings,
                                                     []() -> CChangeDisplayDlg* { return nullptr; });
    const std::string question = CTextFormat::Insert(strings.Get(57716), {"%s"}) + strings.Get(57717);
    view->SetText(CChangeDisplayDlg::Compose(question, strings.Get(57724), {65535, 65535}));
    o.m_pView = std::move(view);
    return o;
  }
  test::ProgramUnderTest& Program() {
    if (!m_pProgram) m_pProgram = std::make_unique<test::ProgramUnderTest>(m_prefix, m_prefix.Dir());
    return *m_pProgram;
  }

  test::CFakeRegistry m_registry;
  test::CRecordingParameters m_parameters;
  SettingsStore m_settings{m_registry, m_parameters};
  test::CFakeMessageBoxes m_boxes;
  test::CFakeScreenHost m_host;
  CPenInputState m_pen;
  test::CFakeSender m_sender;
  test::CFakeClock m_clock;
  test::CFakeServicePort m_port;
  ModelEntry m_model;
  test::CFakePointer m_pointer;
  std::shared_ptr<test::CFakeHostNames> m_names = std::make_shared<test::CFakeHostNames>();
  test::CFakeStatusActions m_actions;
  CVersionResource m_version{{{"ProductVersion", "2.2.2.7"}}};
  test::CTempPrefix m_prefix;
  std::unique_ptr<test::ProgramUnderTest> m_pProgram;
};

// With KV_SCREENSHOT_DIR set, each window is also saved there for a person to look at; run
// under a real X server (QT_QPA_PLATFORM=xcb), the whole screen with the window manager's
// frame is.
void Shoot(QWidget& window, const QString& name) {
  const QByteArray dir = qgetenv("KV_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  const QString file = QString::fromUtf8(dir) + "/" + name + ".png";
  if (QGuiApplication::platformName() != "xcb") {
    window.grab().save(file);
    return;
  }
  QTest::qWait(200);  // the window manager frames and places the window first
  QProcess::execute("import", {"-window", "root", file});
}

TEST_F(LayoutGuiTest, EveryWindowFitsItsTextsOnThisScreen) {
  using Open = std::function<Opened(LayoutGuiTest&, const CStringTable&)>;
  struct Case {
    Case(const char* name, Open open, std::function<void(QWidget&)> then = {})
        : m_pszName(name), m_open(std::move(open)), m_then(std::move(then)) {}
    const char* m_pszName;
    Open m_open;
    std::function<void(QWidget&)> m_then;  // what the user does once it is shown
  };
  const Case windows[] = {
      {"sheet-range", [](auto& t, auto& s) { return t.Sheet(s, 0, 0); }},
      {"sheet-speed", [](auto& t, auto& s) { return t.Sheet(s, 0, 1); }},
      {"sheet-operation", [](auto& t, auto& s) { return t.Sheet(s, 0, 2); }},
      // Standard and dual touch, then single chosen while shown: its description is the
      // longest, three lines where dual's is one.
      {"sheet-operation-to-single", [](auto& t, auto& s) { return t.Sheet(s, 0, 2, 0x20); },
       [](QWidget& view) {
         QComboBox* touch = static_cast<CPropSetSheetView&>(view).OperationView()->List(CPenButtonSetPage::TOUCH);
         touch->setCurrentIndex(0);
         emit touch->activated(0);
       }},
      {"sheet-dual-touch", [](auto& t, auto& s) { return t.Sheet(s, 2, 0); }},
      {"test-display", [](auto& t, auto& s) { return t.TestDisplay(s); }},
      {"service-mode-not-run", [](auto& t, auto& s) { return t.ServiceMode(s, false); }},
      {"service-mode", [](auto& t, auto& s) { return t.ServiceMode(s, true); }},
      {"service-mode2",
       [](auto& t, auto& s) {
         Opened o;
         auto& logic = o.Keep<CServiceMode2Dlg>(t.m_port, s, MODEL_TYPE_FIRMWARE_4);
         logic.OnInitDialog();
         o.m_pView = std::make_unique<CServiceMode2View>(logic, s);
         return o;
       }},
      {"release-password",
       [](auto&, auto& s) {
         Opened o;
         o.m_pView = std::make_unique<CAskReleasePasswordView>(o.Keep<CAskReleasePasswordDlg>(s, "Corvane"));
         return o;
       }},
      {"about",
       [](auto& t, auto& s) {
         Opened o;
         o.m_pView = std::make_unique<CAboutView>(o.Keep<CAboutDlg>(s, t.m_version),
                                                  CTrayIconPainter::ProgramIcon(),
                                                  QString::fromStdString(s.Get(61002)));
         return o;
       }},
      {"banner-lost", [](auto&, auto& s) { return Banner(CStartGuideDlg::LookOf(s, 0)); }},
      {"banner-connected", [](auto&, auto& s) { return Banner(CStartGuideDlg::LookOf(s, 1)); }},
      {"banner-unplugged", [](auto&, auto& s) { return Banner(CStartGuideDlg::LookOf(s, 2)); }},
      {"banner-testing", [](auto&, auto& s) { return Banner(CStartGuideDlg::LookOf(s, 9)); }},
      {"banner-check-connection",
       [](auto&, auto& s) { return Banner(CGuideMessageDlg::LookOf(s.Get(57734), true)); }},
      {"auto-set",
       [](auto&, auto& s) {
         BannerLook look;
         look.m_sText = CCalibAutoSetDlg::Text(s, PRESET_COUNT - 1);
         return Banner(look, true);
       }},
      {"calibration-selection", [](auto& t, auto& s) { return t.Selection(s); }},
      {"hot-key", [](auto& t, auto& s) { return t.HotKey(s); }},
      {"resolution-notice", [](auto&, auto& s) { return Notice(s); }},
      // The longest question the pages ask, as the program's message boxes show it.
      {"message-box",
       [](auto&, auto& s) {
         Opened o;
         QString text = QString::fromStdString(s.Get(60027)).replace("\r\n", "\n");
         auto box = std::make_unique<QMessageBox>(QMessageBox::Question, "Corvane", text,
                                                  QMessageBox::Yes | QMessageBox::No);
         box->setWindowIcon(CTrayIconPainter::ProgramIcon());
         o.m_pView = std::move(box);
         return o;
       }},
  };
  const CStringTable builtIn = CStringTable::BuiltIn("tabrix");
  const struct {
    const char* m_pszName;
    CStringTable m_strings;
  } languages[] = {{"built-in", builtIn}, {"longer", LongerTexts(builtIn)}};
  for (const auto& language : languages) {
    for (const auto& w : windows) {
      SCOPED_TRACE(std::string(w.m_pszName) + " / " + language.m_pszName);
      Opened opened = w.m_open(*this, language.m_strings);
      QWidget& view = *opened.m_pView;
      view.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
      if (w.m_then) w.m_then(view);
      // A grown text reaches the window one layout level per pass of the event loop, and a
      // window manager answers the resize in its own time: a window is judged once it has
      // settled, or as it stands after the wait.
      QStringList faults;
      const bool settled = QTest::qWaitFor([&] {
        faults = test::CLayoutChecker::Faults(view);
        return faults.isEmpty();
      }, 3000);
      static_cast<void>(settled);
      EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
      Shoot(view, QString("%1-%2").arg(w.m_pszName, language.m_pszName));
    }
  }
}

// The checker itself: each kind of fault it exists for is found, and a sound window passes.
TEST(LayoutCheckerTest, FindsEachKindOfFault) {
  const struct {
    const char* m_pszFault;  // a piece of the expected fault line; "" for none
    std::function<void(QWidget&)> m_build;
  } cases[] = {
      {"", [](QWidget& w) {
         auto* all = new QVBoxLayout(&w);
         all->addWidget(new QLabel("A label with room", &w));
         all->addWidget(new QPushButton("Default", &w));
       }},
      {"QPushButton \"Default\" needs", [](QWidget& w) { (new QPushButton("Default", &w))->setGeometry(0, 0, 30, 12); }},
      {"needs 0x", [](QWidget& w) {
         auto* label = new QLabel("Single touch operation. Windows touch will not be available.", &w);
         label->setWordWrap(true);
         label->setGeometry(0, 0, 80, 16);
       }},
      {"overlap", [](QWidget& w) {
         (new QLabel("One", &w))->setGeometry(0, 0, 60, 20);
         (new QLabel("Two", &w))->setGeometry(30, 10, 60, 20);
       }},
      {"title", [](QWidget& w) { w.setWindowTitle("Select Calibration Key For The Whole Screen"); }},
      {"tab \"Operation Setting\" is cut", [](QWidget& w) {
         auto* tabs = new QTabWidget(&w);
         tabs->setElideMode(Qt::ElideRight);
         tabs->setUsesScrollButtons(false);
         tabs->addTab(new QWidget, "Operation Setting");
         tabs->setGeometry(0, 0, 60, 60);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m_pszFault);
    QWidget window;
    window.setWindowIcon(CTrayIconPainter::ProgramIcon());
    window.setFixedSize(300, 200);
    c.m_build(window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString faults = test::CLayoutChecker::Faults(window).join("\n");
    if (*c.m_pszFault)
      EXPECT_TRUE(faults.contains(c.m_pszFault)) << faults.toStdString();
    else
      EXPECT_TRUE(faults.isEmpty()) << faults.toStdString();
  }
}

TEST_F(LayoutGuiTest, MessageBoxesCarryTheProgramIcon) {
  CQtAppViews views(*Program().shell, nullptr);
  QMessageBox box(QMessageBox::Warning, "Corvane", "text");
  EXPECT_EQ(box.windowIcon().pixmap(32, 32).toImage(), CTrayIconPainter::ProgramIcon().pixmap(32, 32).toImage());
  QApplication::setWindowIcon(QIcon());  // the other tests see each window's own icon
}

}  // namespace
}  // namespace kv

// The screen is chosen before Qt starts: the offscreen platform reads its screens from a
// file, and the scale factor holds for the process's life.
int main(int argc, char** argv) {
  QByteArray screen = qgetenv("KV_LAYOUT_SCREEN");
  if (screen.isEmpty()) screen = "1920x1080";
  const QList<QByteArray> parts = screen.split('@');
  const QList<QByteArray> size = parts[0].split('x');
  if (size.size() != 2 || size[0].toInt() <= 0 || size[1].toInt() <= 0) return 2;
  if (parts.size() > 1) qputenv("QT_SCALE_FACTOR", parts[1]);
  const QString config = QDir::temp().filePath(QString("kv-layout-%1.json").arg(getpid()));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return 2;
  file.write(QString(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2,
                         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                 .arg(size[0].toInt())
                 .arg(size[1].toInt())
                 .toUtf8());
  file.close();
  // A person may run it on a real X server (xcb); otherwise offscreen, on the chosen screen.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || platform == "offscreen")
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
  QApplication app(argc, argv);
  // A screen other than the one asked for would pass for it unnoticed.
  const QScreen* shown = QGuiApplication::primaryScreen();
  const QSize wanted(size[0].toInt(), size[1].toInt());
  if (QGuiApplication::platformName() == "offscreen" &&
      (!shown || shown->geometry().size() * shown->devicePixelRatio() != wanted)) {
    std::fprintf(stderr, "the offscreen screen is not %s\n", screen.constData());
    return 2;
  }
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  QFile::remove(config);
  return result;
}
