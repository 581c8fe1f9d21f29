#pragma once
// One tray program in this process with the real service and driver stand-in behind it,
// an offscreen calibration surface, and the crosses up (the advanced choice taken): what
// the calibration benchmarks measure touches on.
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>

#include "tabrix/app/TrayCommands.h"
#include "tabrix/calibration/CalibrationSurface.h"
#include "tabrix/calibration/qt/CalibrationScreen.h"
#include "tests/tabrix/ProgramUnderTest.h"
#include "tests/tabrix/SimSystem.h"

namespace kv::bench {

class CCalibrationBenchRig {
 public:
  CCalibrationBenchRig() : m_app((setenv("QT_QPA_PLATFORM", "offscreen", 1), m_argc), m_argv) {}
  ~CCalibrationBenchRig() {
    if (m_pProgram) m_pProgram->window->Surface().SetView(nullptr);
  }

  // An error text, empty when the crosses are up.
  std::string Start() {
    const std::string dir = m_prefix.Dir() + "/program";
    mkdir(dir.c_str(), 0755);
    if (!m_sim.StartWithPanel(&m_panel)) return "the stand-ins did not come up";
    m_pProgram = std::make_unique<kv::test::ProgramUnderTest>(m_prefix, dir);
    if (!m_pProgram->startup->InitInstance("")) return "start-up failed";
    m_pProgram->views.FireFirstAdd();
    CCalibrationSurface& surface = m_pProgram->window->Surface();
    m_pScreen = std::make_unique<CCalibrationScreen>(surface, "Tahoma", "bench");
    surface.SetView(m_pScreen.get());
    m_pProgram->views.m_selection.m_iKind = SelectionResult::KIND_ADVANCED;
    m_pProgram->views.m_bSelectionOk = true;
    m_pProgram->window->Commands().OnCommand(57401);
    QApplication::processEvents();
    return {};
  }
  kv::test::ProgramUnderTest& Program() { return *m_pProgram; }
  kv::test::CSimSystem& Sim() { return m_sim; }
  CCalibrationSurface& Surface() { return m_pProgram->window->Surface(); }

 private:
  int m_argc = 1;
  char m_name[6] = "bench";
  char* m_argv[1] = {m_name};
  QApplication m_app;
  kv::test::CTempPrefix m_prefix;
  kv::test::CSimSystem m_sim{m_prefix};
  kv::test::CChildProcess m_panel;
  std::unique_ptr<kv::test::ProgramUnderTest> m_pProgram;
  std::unique_ptr<CCalibrationScreen> m_pScreen;
};

}  // namespace kv::bench
