#include "sim/kvtpd/KvtpdStandIn.h"

#include <cstdio>
#include <vector>

namespace kv::sim {

bool CKvtpdStandIn::ParseArguments(int argc, char** argv, KvtpdOptions* options) {
  std::string error;
  if (KvtpdOptions::Parse({argv + 1, argv + argc}, options, &error)) return true;
  std::fprintf(stderr, "kvtpd-sim: %s\n"
                       "usage: kvtpd-sim [--device NAME] [--version TEXT] [--words W1,W2,W3]\n",
               error.c_str());
  return false;
}

CKvtpdStandIn::CKvtpdStandIn(const CPaths& paths, const KvtpdOptions& options)
    : m_endpoint(paths, options.m_sDevice, m_model), m_control(m_model) {
  m_model.SetInfo(options.m_sVersion, options.m_uWords[0], options.m_uWords[1], options.m_uWords[2]);
  m_control.OnPlug([this](bool plugged) {
    if (plugged) m_endpoint.Plug();
    else m_endpoint.Unplug();
  });
}

}  // namespace kv::sim
