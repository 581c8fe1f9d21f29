#pragma once
// The calibration surface of a tray program wired to the real service and driver
// stand-in, with a view that records what the logic asks of it, and the pen as a test
// moves it: a raw point held by the driver, then the lift.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tabrix/calibration/CalibrationSurface.h"
#include "tabrix/app/TrayCommands.h"
#include "tests/tabrix/TraySimFixture.h"

namespace kv::test {

class CRecordingSurfaceView final : public CalibrationSurfaceView {
 public:
  void ShowMaximized() override { m_bShown = true; }
  void Hide() override { m_bShown = false; }
  void Invalidate(const ScreenRect& area) override { m_invalidated.push_back(area); }
  void InvalidateAll() override { ++m_iFullRepaints; }
  void SetCursorHidden(bool hidden) override { m_bCursorHidden = hidden; }
  void SetMessage(const std::string& text) override { m_sMessage = text; }
  bool m_bShown = false, m_bCursorHidden = false;
  std::vector<ScreenRect> m_invalidated;
  int m_iFullRepaints = 0;
  std::string m_sMessage;
};

class CCalibrationSimFixture : public CTraySimFixture {
 public:
  static constexpr const char* USER_KEY = "SOFTWARE\\KAVRO\\Corvane\\Setting\\VT-R700A\\1920_1080";
  static constexpr const char* PRESET_KEY = "SOFTWARE\\KAVRO\\Corvane\\PresetHWD\\VT-R700A\\1920_1080\\";

 protected:
  void SetUp() override {
    CTraySimFixture::SetUp();
    Surface().SetView(&m_view);
  }
  void TearDown() override {
    Surface().SetView(nullptr);
    CTraySimFixture::TearDown();
  }
  CCalibrationSurface& Surface() { return Window().Surface(); }
  CAppShell& Shell() { return *m_program->shell; }
  // The pen lands on screen point (x, y) and is lifted: the driver holds the raw point.
  void PenAt(int32_t x, int32_t y) {
    uint32_t w = 0, h = 0;
    m_program->display.PrimaryScreenSize(&w, &h);
    const int64_t rx = (int64_t{x} * 65535 + w - 1) / w, ry = (int64_t{y} * 65535 + h - 1) / h;
    ASSERT_EQ(m_sim.Control("touch " + std::to_string(rx) + " " + std::to_string(ry)), "ok");
    Surface().OnLeftButtonUp();
  }
  void ChooseAdvanced() {
    m_program->views.m_selection.m_iKind = SelectionResult::KIND_ADVANCED;
    m_program->views.m_bSelectionOk = true;
    Commands().OnCommand(57401);
  }
  // Touches that read 10 px right and 5 px low of the first `count` crosses.
  void TouchCrosses(int count) {
    const CCalibrationGeometry g = Surface().Geometry();
    for (int i = 0; i < count; ++i) PenAt(g.Centre(i).x + 10, g.Centre(i).y + 5);
  }
  std::string Stored(const char* name) {
    return Shell().Settings().ReadString(USER_KEY, name, "<absent>");
  }
  // Exactly the presets named by their initials W, N and D.
  void InstallOnly(const std::string& presets) {
    m_program->registry.DeleteKey(RegistryHive::LOCAL_MACHINE, "SOFTWARE\\KAVRO\\Corvane\\PresetHWD");
    if (presets.find('W') != std::string::npos) PutPreset("WIDE", "1.1");
    if (presets.find('N') != std::string::npos) PutPreset("NORMAL", "1.2");
    if (presets.find('D') != std::string::npos) PutPreset("DOT_BY_DOT", "1.3");
    Shell().Calibration().LoadPresetTable();
  }
  void PutPreset(const char* preset, const char* ratioX) {
    const std::string key = std::string(PRESET_KEY) + preset;
    m_program->registry.CreateKey(RegistryHive::LOCAL_MACHINE, key);
    const char* values[4][2] = {{"CalibRatioX", ratioX}, {"CalibRatioY", "1.0"},
                                {"CalibOffsetX", "10"}, {"CalibOffsetY", "0"}};
    for (auto& v : values) m_program->registry.SetString(RegistryHive::LOCAL_MACHINE, key, v[0], v[1]);
  }

  CRecordingSurfaceView m_view;
};

}  // namespace kv::test
