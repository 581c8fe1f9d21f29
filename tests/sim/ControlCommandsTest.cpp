// The stand-ins' control languages as their command tables serve them: the answers tests
// and scripts rely on (wrong word counts included, which each stand-in answers in its own
// words), and "help", which lists every command and explains one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Paths.h"
#include "sim/SimHidDevice.h"
#include "sim/kvtpd/KvtpdControl.h"
#include "sim/kvtpd/KvtpdModel.h"
#include "sim/panel-sim/PanelControl.h"
#include "sim/panel-sim/PanelFirmware.h"
#include "sim/panel-sim/PanelModel.h"
#include "sim/sensor-sim/SensorControl.h"
#include "sim/sensor-sim/SensorFirmware.h"

namespace kv {
namespace {

// One control line and the exact reply it must produce.
struct Case {
  const char* m_pszLine;
  const char* m_pszReply;
};

// A device that is never announced: the reports the commands send go nowhere.
class CQuietDevice {
 public:
  // The device is built under a prefix path that does not exist, from a descriptor of the given
  // report length.
  explicit CQuietDevice(uint16_t inputLength) : m_device(Paths(), Descriptor(inputLength), 0, nullptr) {}
  CSimHidDevice& Device() { return m_device; }

 private:
  static CPaths Paths() { return CPaths::UnderPrefix("/nonexistent/kv-control-test"); }
  static SimHidDescriptor Descriptor(uint16_t inputLength) {
    SimHidDescriptor d;
    d.m_sName = "quiet";
    // Input and output reports share one length: 10 for the panel and 65 for the sensor.
    d.m_uInputLength = d.m_uOutputLength = inputLength;
    d.m_uFeatureLength = 9;
    return d;
  }
  CSimHidDevice m_device;
};

// "help" names every command, each at the start of its entry; "help NAME" explains it.
template <typename Control>
void ExpectHelp(Control& control, const std::vector<std::string>& names, const std::string& oneCommand) {
  // A leading " | " makes the first entry look like all the others. For example, "help [COMMAND] |
  // touch X Y" becomes " | help [COMMAND] | touch X Y", which has one separator per entry.
  const std::string list = " | " + control.Execute("help");
  // A command with arguments is followed by a space, and one without is the whole entry. The extra
  // " | " appended at the end closes the last entry for the second search.
  for (const std::string& name : names) {
    EXPECT_TRUE(list.find(" | " + name + " ") != std::string::npos ||
                (list + " | ").find(" | " + name + " | ") != std::string::npos)
        << name << " missing from: " << list;
  }
  size_t entries = 0;
  // Each separator counts as one entry, and the step of 3 moves past it. With three entries, the
  // prefixed list holds three separators.
  for (size_t at = 0; (at = list.find(" | ", at)) != std::string::npos; at += 3) ++entries;
  EXPECT_EQ(entries, names.size()) << list;  // and nothing else
  const std::string one = control.Execute("help " + oneCommand);
  // rfind at position 0 tests that the reply starts with the command's name.
  EXPECT_EQ(one.rfind(oneCommand, 0), 0u) << one;
  // A single command's help has the form "syntax: explanation".
  EXPECT_NE(one.find(": "), std::string::npos) << one;
  EXPECT_EQ(control.Execute("help nosuch"), "error unknown command");
}

TEST(ControlCommands, KvtpdHelp) {
  sim::CKvtpdModel model;
  sim::CKvtpdControl control(model);
  ExpectHelp(control, {"help", "touch", "status", "settings", "touchpoint", "touchmode", "waiting",
                       "fail", "unplug", "plug", "info"},
             "touch");
  EXPECT_EQ(control.Execute("help touch"),
            "touch X Y: the pen's raw point (0..65535 across the screen; -1 -1: taken)");
  // "help" takes at most one word, so two words get kvtpd's usage line.
  EXPECT_EQ(control.Execute("help touch status"), "error usage: help [COMMAND]");
  // Commands without arguments refuse extra words, each with its own usage text.
  EXPECT_EQ(control.Execute("waiting now"), "error usage: waiting");
  EXPECT_EQ(control.Execute("unplug 1"), "error usage: unplug");
}

TEST(ControlCommands, PanelAnswers) {
  CQuietDevice device(10);
  CPanelFirmware firmware(DefaultPanelModel());
  CPanelControl control(firmware, device.Device());
  // The panel answers every argument problem with this one text.
  const char* bad = "error bad arguments";
  // Cases run in order against one firmware, so some replies depend on earlier lines. "records
  // count" is 1 only after "records clear" and one add, and "last 3" and "count 3" report nothing
  // because no report reached the firmware. Unlike the sensor, the panel's ping ignores extra
  // words. Values past a byte (0x1ff, 256) or past 24 bits (0x1000000) are refused.
  const Case cases[] = {
      {"", "error empty command"}, {"ping", "ok"}, {"ping extra words", "ok"},
      {"frob", "error unknown command"}, {"dip", bad}, {"dip 1 2", bad}, {"dip 0x1ff", bad},
      {"dip 0x12", "ok"}, {"checksum 0x1234", "ok"}, {"checksum 1 256", bad}, {"checksum", bad},
      {"version 0x1000000", bad}, {"version 0x10203", "ok"},
      {"calibration 1 2 3 4", "ok"}, {"calibration", "1 2 3 4"}, {"calibration 1 2 3", bad},
      {"calibration corrupt", "ok"}, {"calibration corrupt 0", "ok"}, {"calibration corrupt 1 2", bad},
      {"pen", bad}, {"pen move 1", bad}, {"pen move 5 6", "ok"}, {"pen down 5 32768", bad},
      {"pen up", "ok"}, {"button 0 1", bad}, {"button 2 2", bad}, {"button 2 1", "ok"},
      {"devpos 1 2 3 4", "ok"}, {"scrpos 1 2 3", bad}, {"records", bad}, {"records clear", "ok"},
      {"records add 1 2", bad}, {"records add 1 2 3 4 5 6 7 8", "ok"}, {"records count", "1"},
      {"records count now", bad}, {"pace 60001", bad}, {"pace 3", "ok"}, {"delay 0", "ok"},
      {"last 3", "error none"}, {"count 3", "0"}, {"count 256", bad}, {"mute maybe", bad},
      {"mute on", "ok"}, {"mute off", "ok"}, {"report", bad}, {"report 1 2 3", "ok"},
      {"report 1 256", bad},
  };
  for (const Case& c : cases) EXPECT_EQ(control.Execute(c.m_pszLine), c.m_pszReply) << c.m_pszLine;
  ExpectHelp(control, {"help", "ping", "pen", "button", "dip", "checksum", "version", "calibration",
                       "devpos", "scrpos", "records", "pace", "delay", "last", "count", "mute",
                       "report", "unplug", "plug"},
             "pen");
  // Extra words after "help pen" get the panel's generic text, not a usage line.
  EXPECT_EQ(control.Execute("help pen down"), bad);
}

TEST(ControlCommands, SensorAnswers) {
  CQuietDevice device(65);
  CSensorFirmware firmware(DefaultSensorSimModel());
  CSensorControl control(firmware, device.Device());
  // The sensor answers most wrong word counts with "unknown command", and some with "error usage";
  // the list below pins down which commands do which.
  const char* unknown = "error unknown command";
  // "touch 1 2 3 4" passes the number checks but is still refused, because the sensor is not in
  // touch mode. value16 takes signed numbers: -1 passes, while -32769 is below the signed 16-bit
  // range.
  const Case cases[] = {
      {"", "error empty"}, {"ping", "ok"}, {"ping x", unknown}, {"frob", unknown},
      {"touch 1 2 3", "error usage"}, {"touch 1 2 3 70000", "error bad number"},
      {"touch 1 2 3 4", "error not in touch mode"}, {"release", "error not in touch mode"},
      {"release now", "error usage"}, {"report", "error usage"}, {"report 1 256", "error bad number"},
      {"report 1 2", "ok"}, {"ready", unknown}, {"ready 2", "error bad number"}, {"ready 1", "ok"},
      {"refuseflash 0", "ok"}, {"refuseflash 0 1", unknown}, {"garbleflash 2", "error bad number"},
      {"garbleflash 1", "ok"}, {"flashstate 65536", "error bad number"},
      {"flashstate 3", "ok"}, {"value 1 2", "error usage"}, {"value 0x41 0x21 1 2", "ok"},
      {"value 1 2 3 4 5 6 7 8 9", "error usage"}, {"value16 1 2", "error usage"},
      {"value16 1 2 -1", "ok"}, {"value16 1 2 -32769", "error bad number"}, {"table", unknown},
      {"table basic", "error none"}, {"flashed", "0"}, {"flashed now", unknown},
      {"keepalive", "0"}, {"reads", "none"}, {"features", "0"}, {"plug now", unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(control.Execute(c.m_pszLine), c.m_pszReply) << c.m_pszLine;
  // "mode" is only checked through help here; no case above sends it.
  ExpectHelp(control, {"help", "ping", "touch", "release", "report", "ready", "refuseflash",
                       "garbleflash", "flashstate", "value", "value16", "table", "flashed", "mode", "keepalive",
                       "reads", "features", "unplug", "plug"},
             "value16");
  // Unlike the panel, the sensor answers an extra help word with a bare "error usage".
  EXPECT_EQ(control.Execute("help value16 now"), "error usage");
}

}  // namespace
}  // namespace kv
