/*
 * Checks how start arguments become a start switch, rotation, settings file name and restore path,
 * and how that name is joined to the program folder. It also checks how the CALIBRATION_DATA_GEN
 * section of an ini file updates calibration generation settings. The two parameterised tables run
 * one parse or one load per case and compare the whole result, so every case states all the fields
 * it expects. The remaining tests cover defaults, a missing file, a real file with CRLF line ends
 * and spaces around '=', and the restore switch.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "optrim/device/CalibrationGenSettings.h"
#include "optrim/device/StartArguments.h"

namespace kv {
namespace {

struct ArgsCase {
  std::vector<std::string> args;  // after the program name
  std::string startSwitch;
  int rotation;
  std::string fileName;
};

class StartArgumentsTable : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(StartArgumentsTable, Parses) {
  const ArgsCase& c = GetParam();
  // The program name carries a folder; the parser skips argv[0], so that path never counts as an
  // argument.
  std::vector<std::string> argv{"/opt/kavro/bin/optrim"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  StartArguments a = ParseStartArguments(argv);
  EXPECT_EQ(a.startSwitch, c.startSwitch);
  EXPECT_EQ(a.rotation, c.rotation);
  EXPECT_EQ(a.settingsFileName, c.fileName);
}

// Only exact lowercase spellings count: "/b", "-B", "-pb" and a bare "b" leave the switch empty.
// Rotation accepts only -r1 to -r3, and the last accepted one wins. The default file name keeps
// its leading backslash until SettingsFilePath converts it.
INSTANTIATE_TEST_SUITE_P(
    Switches, StartArgumentsTable,
    ::testing::Values(ArgsCase{{}, "", 0, "\\Optrim.ini"},
                      ArgsCase{{"-b"}, "-b", 0, "\\Optrim.ini"},
                      ArgsCase{{"-b", "-p"}, "-p", 0, "\\Optrim.ini"},  // the later one wins
                      ArgsCase{{"-p", "-b"}, "-b", 0, "\\Optrim.ini"},
                      ArgsCase{{"/b", "-B", "-pb", "b"}, "", 0, "\\Optrim.ini"},
                      ArgsCase{{"-r2"}, "", 2, "\\Optrim.ini"},
                      ArgsCase{{"-r1", "-r3"}, "", 3, "\\Optrim.ini"},
                      ArgsCase{{"-r3", "-r0"}, "", 3, "\\Optrim.ini"},  // -r0 is not a switch
                      ArgsCase{{"-r4", "-R1", "r1", "-r12"}, "", 0, "\\Optrim.ini"}));

// An argument containing ".ini" anywhere, case-sensitively, is taken as the settings file, so
// "backup.ini.old" counts and "Optrim.INI" does not. The last such argument wins.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, StartArgumentsTable,
    ::testing::Values(ArgsCase{{"Optrim_y1200.ini"}, "", 0, "Optrim_y1200.ini"},
                      ArgsCase{{"-p", "\\Optrim_x1920.ini", "-r1"}, "-p", 1, "\\Optrim_x1920.ini"},
                      ArgsCase{{"Optrim.INI"}, "", 0, "\\Optrim.ini"},  // case-sensitive
                      ArgsCase{{"a.ini", "b.ini"}, "", 0, "b.ini"},
                      ArgsCase{{"backup.ini.old"}, "", 0, "backup.ini.old"}));  // anywhere

TEST(StartArguments, ProgramNameIsNotAnArgument) {
  StartArguments a = ParseStartArguments({"/tmp/x.ini/optrim"});
  EXPECT_EQ(a.settingsFileName, "\\Optrim.ini");
  a = ParseStartArguments({});
  EXPECT_EQ(a.startSwitch, "");
}

// A trailing slash on the folder is not doubled, a leading backslash on the name is dropped, and
// inner backslashes become slashes.
TEST(SettingsFilePath, ProgramFolderFollowedByTheName) {
  EXPECT_EQ(SettingsFilePath("/opt/kavro/bin", "\\Optrim.ini"), "/opt/kavro/bin/Optrim.ini");
  EXPECT_EQ(SettingsFilePath("/opt/kavro/bin/", "Optrim_y1200.ini"), "/opt/kavro/bin/Optrim_y1200.ini");
  EXPECT_EQ(SettingsFilePath("/opt/kavro/bin", "models\\Optrim_y1200.ini"), "/opt/kavro/bin/models/Optrim_y1200.ini");
  EXPECT_EQ(SettingsFilePath("/", "\\Optrim.ini"), "/Optrim.ini");
}

struct FileCase {
  const char* name;
  std::string text;
  CalibrationGenSettings expected;
};

// Builds an expected result as kDefault with one edit applied, so each case lists only the fields
// it changes.
CalibrationGenSettings With(void (*edit)(CalibrationGenSettings&)) {
  CalibrationGenSettings s = DefaultCalibrationGenSettings(4, 2185);
  edit(s);
  return s;
}

const CalibrationGenSettings kDefault = DefaultCalibrationGenSettings(4, 2185);

class CalibrationSettingsTable : public ::testing::TestWithParam<FileCase> {};

// Each load starts from kDefault. A key outside its range, negative, or empty keeps the field as
// it was. The accepted ranges seen in the cases are 655 to 30000 for margins and 1 to 9 for
// precise counts.
TEST_P(CalibrationSettingsTable, TakesOnlyValuesInRange) {
  const FileCase& c = GetParam();
  CalibrationGenSettings s = kDefault;
  LoadCalibrationSettings(CIniFile::FromText(c.text), &s);
  EXPECT_EQ(s, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CalibrationSettingsTable,
    ::testing::Values(
        FileCase{"empty", "", kDefault},
        FileCase{"other section", "[OTHER]\nmarginX0=3000\n", kDefault},
        FileCase{"margin 654 ignored", "[CALIBRATION_DATA_GEN]\nmarginX0=654\n", kDefault},
        FileCase{"margin 655 taken", "[CALIBRATION_DATA_GEN]\nmarginX0=655\n",
                 With([](CalibrationGenSettings& s) { s.marginX0 = 655; })},
        FileCase{"margin 30000 taken", "[CALIBRATION_DATA_GEN]\nmarginY1=30000\n",
                 With([](CalibrationGenSettings& s) { s.marginY1 = 30000; })},
        FileCase{"margin 30001 ignored", "[CALIBRATION_DATA_GEN]\nmarginY1=30001\n", kDefault},
        FileCase{"negative margin ignored", "[CALIBRATION_DATA_GEN]\nmarginX1=-700\n", kDefault},
        FileCase{"each margin its own field",
                 "[CALIBRATION_DATA_GEN]\nmarginX0=1000\nmarginX1=2000\nmarginY0=3000\nmarginY1=4000\n",
                 With([](CalibrationGenSettings& s) {
                   s.marginX0 = 1000;
                   s.marginX1 = 2000;
                   s.marginY0 = 3000;
                   s.marginY1 = 4000;
                 })},
        FileCase{"precise 0 ignored", "[CALIBRATION_DATA_GEN]\npreciseNx=0\n", kDefault},
        FileCase{"precise 1 and 9 taken", "[CALIBRATION_DATA_GEN]\npreciseNx=1\npreciseNy=9\n",
                 With([](CalibrationGenSettings& s) {
                   s.preciseNx = 1;
                   s.preciseNy = 9;
                 })},
        FileCase{"precise 10 ignored", "[CALIBRATION_DATA_GEN]\npreciseNy=10\n", kDefault},
        FileCase{"angle 0", "[CALIBRATION_DATA_GEN]\nenableAngle=0\n",
                 With([](CalibrationGenSettings& s) { s.enableAngle = 0; })},
        FileCase{"first match wins", "[CALIBRATION_DATA_GEN]\nenableAngle=0\nenableAngle=7\n",
                 With([](CalibrationGenSettings& s) { s.enableAngle = 0; })},
        FileCase{"angle not a number reads 0", "[CALIBRATION_DATA_GEN]\nenableAngle=yes\n",
                 With([](CalibrationGenSettings& s) { s.enableAngle = 0; })},
        FileCase{"empty values keep the fields", "[CALIBRATION_DATA_GEN]\nenableAngle=\nmarginX0=  \npreciseNx=\n",
                 kDefault},
        FileCase{"leading digits count", "[CALIBRATION_DATA_GEN]\npreciseNx=6 cells\n",
                 With([](CalibrationGenSettings& s) { s.preciseNx = 6; })},
        FileCase{"basic size is not read", "[CALIBRATION_DATA_GEN]\nbasicNx=3\nbasicNy=3\n", kDefault}),
    [](const ::testing::TestParamInfo<FileCase>& info) {
      // gtest parameter names may contain only letters, digits and underscores, so any other
      // character becomes '_'. For example, "margin 654 ignored" becomes "margin_654_ignored".
      std::string n = info.param.name;
      for (char& ch : n) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return n;
    });

// Section and key match regardless of case, and any non-zero value, even -3, is stored as 1.
TEST(CalibrationSettings, AnyNonZeroAngleValueEnables) {
  for (const char* text : {"[CALIBRATION_DATA_GEN]\nenableAngle=7\n", "[calibration_data_gen]\nENABLEANGLE=-3\n"}) {
    CalibrationGenSettings s = kDefault;
    s.enableAngle = 0;
    LoadCalibrationSettings(CIniFile::FromText(text), &s);
    EXPECT_EQ(s.enableAngle, 1) << text;
  }
}

TEST(CalibrationSettings, DefaultsFollowTheModel) {
  CalibrationGenSettings s = DefaultCalibrationGenSettings(4, 2621);
  EXPECT_EQ(s.enableAngle, 1);
  EXPECT_EQ(s.preciseNx, 4);
  EXPECT_EQ(s.preciseNy, 4);
  EXPECT_EQ(s.basicNx, 1);
  EXPECT_EQ(s.basicNy, 1);
  EXPECT_EQ(s.marginX0, 2621);
  EXPECT_EQ(s.marginY1, 2621);
}

// The folder name includes the process id, so parallel runs do not share files. A missing file
// returns false and leaves s untouched. The real file is located by joining the folder with the
// name parsed from the arguments. Its marginX0 of 654 is below range, so the 1234 set earlier
// stays.
TEST(CalibrationSettings, MissingFileChangesNothingAndARealFileIsRead) {
  const std::string dir = ::testing::TempDir() + "optrim_settings_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  CalibrationGenSettings s = kDefault;
  s.marginX0 = 1234;
  const CalibrationGenSettings before = s;
  EXPECT_FALSE(LoadCalibrationSettings(dir + "/absent.ini", &s));
  EXPECT_EQ(s, before);

  const StartArguments a = ParseStartArguments({"optrim", "-p", "Optrim_y1200.ini"});
  const std::string path = SettingsFilePath(dir, a.settingsFileName);
  std::ofstream(path) << "[CALIBRATION_DATA_GEN]\r\npreciseNx = 6\r\npreciseNy=2\r\nmarginX0=654\r\n";
  EXPECT_TRUE(LoadCalibrationSettings(path, &s));
  EXPECT_EQ(s.preciseNx, 6);
  EXPECT_EQ(s.preciseNy, 2);
  EXPECT_EQ(s.marginX0, 1234);
  std::filesystem::remove_all(dir);
}

// The path after '=' becomes restorePath. An empty path, or a bare -restore, sets no switch, and a
// later -p replaces an earlier restore switch.
TEST(StartArguments, RestoreSwitchNamesItsFile) {
  StartArguments a = ParseStartArguments({"optrim", "-restore=/var/kv/t.otb", "-r1"});
  EXPECT_EQ(a.startSwitch, "-restore");
  EXPECT_EQ(a.restorePath, "/var/kv/t.otb");
  EXPECT_EQ(a.rotation, 1);
  a = ParseStartArguments({"optrim", "-restore=", "-restore"});  // no file: no switch
  EXPECT_EQ(a.startSwitch, "");
  a = ParseStartArguments({"optrim", "-restore=x.otb", "-p"});  // the later switch wins
  EXPECT_EQ(a.startSwitch, "-p");
}

}  // namespace
}  // namespace kv
