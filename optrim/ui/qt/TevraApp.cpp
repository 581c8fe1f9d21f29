#include "optrim/ui/qt/TevraApp.h"

#include <cstdio>

#include "optrim/device/BroadCaster.h"
#include "optrim/ui/OptrimLanguage.h"
#include "optrim/ui/OptrimStrings.h"
#include "optrim/ui/TevraStart.h"
#include "optrim/ui/qt/MainDlg.h"
#include "optrim/ui/OptrimContext.h"
#include "optrim/ui/qt/QtMessageBoxHost.h"
#include "platform/Clock.h"
#include "platform/HidBus.h"
#include "platform/Paths.h"
#include "platform/SystemLanguage.h"

namespace kv {

namespace {

// Diagnostic traces (the debugger output of the tool) go to standard error, a line each.
void Trace(const std::string& line) {
  std::fprintf(stderr, "optrim: %s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace

CTevraApp::CTevraApp(int& argc, char** argv) : QApplication(argc, argv) {}

int CTevraApp::Run(const std::vector<std::string>& args) {
  const CStringTable strings =
      OptrimStrings(ParseStartArguments(args).language, CSystemLanguage::DefaultUiLanguage());
  CQtMessageBoxHost boxes(nullptr, Trace);
  CTevraStart start(args, CPaths::ProgramDirectory());
  const CPaths paths = CPaths::FromEnvironment();
  // An unattended run tells its caller how it ended; one a person runs always ends with 0.
  const bool unattended = !start.Args().startSwitch.empty();
  if (!start.AcquireInstance(paths)) {
    Trace("another instance runs");
    boxes.Show(strings.Get(optrim_str::APP_CAPTION), strings.Get(optrim_str::ALREADY_RUNS),
               MSG_ICON_WARNING, MSG_BUTTONS_OK);
    return unattended ? OPTRIM_EXIT_ALREADY_RUNNING : 0;
  }
  setQuitOnLastWindowClosed(false);  // the program ends through the main dialog only
  CSystemClock clock;
  std::unique_ptr<HidBus> bus = CreateHidBus(paths);
  CBroadCaster broadcaster;
  CRunOutcome outcome;
  OptrimContext context{strings, clock, *bus, broadcaster, boxes, start.Args().startSwitch,
                        start.Args().rotation, start.SettingsPath(),
                        start.ConnectFailureCaption(strings), Trace, outcome,
                        start.Args().restorePath, paths.UserDir() + "/optrim-backups"};
  // A folder that cannot be made refuses the flash write later, with its name.
  CPaths::EnsureDirectory(context.backupFolder, 0700);
  Trace("settings " + context.settingsPath + (context.startSwitch.empty() ? "" : " " + context.startSwitch));
  int rc = 0;
  {
    CMainDlg main(context);
    main.Start();
    rc = exec();
  }
  start.ReleaseInstance();
  if (unattended && rc == 0) rc = outcome.ExitCode();
  Trace("ended with " + std::to_string(rc));
  return rc;
}

}  // namespace kv
