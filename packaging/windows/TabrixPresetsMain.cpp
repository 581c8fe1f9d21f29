// tabrix-presets.exe: the setup program's step that installs the shipped screen-size
// presets into the machine hive. Usage: tabrix-presets <table file>.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/win32/Win32Registry.h"
#include "tabrix/calibration/PresetInstaller.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tabrix-presets <table file>\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "tabrix-presets: cannot read %s\n", argv[1]);
    return 2;
  }
  std::ostringstream all;
  all << file.rdbuf();
  kv::CWin32Registry registry;
  const kv::PresetInstallResult r = kv::InstallPresetTable(registry, all.str());
  std::printf("installed %zu presets, %zu lines refused\n", r.m_uInstalled, r.m_uRejected);
  // A refused line is a defect of the shipped table: setup must not pass over it.
  return r.m_uError != 0 ? 1 : (r.m_uRejected != 0 ? 3 : 0);
}
