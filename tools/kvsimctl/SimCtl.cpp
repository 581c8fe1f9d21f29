#include "tools/kvsimctl/SimCtl.h"

#include <string>

#include "sim/ControlChannelClient.h"
#include "tools/kvsimctl/StandInChannel.h"

namespace kv {

int RunSimCtl(const SimCtlOptions& o, const CPaths& paths, std::FILE* out, std::FILE* err) {
  const char* standIn = StandInName(o.m_standIn);
  const std::string name = o.m_sName.empty() ? DefaultDeviceName(o.m_standIn) : o.m_sName;
  const std::string path = o.m_sPath.empty() ? StandInChannel(paths, o.m_standIn, name) : o.m_sPath;
  if (path.empty()) {
    std::fprintf(err, "kvsimctl: %s has no control channel on this system\n", standIn);
    return SIMCTL_UNREACHABLE;
  }
  CControlChannelClient client;
  uint32_t error = 0;
  if (!client.Connect(path, &error)) {
    std::fprintf(err, "kvsimctl: cannot reach %s at %s (error %u)\n", standIn, path.c_str(), error);
    return SIMCTL_UNREACHABLE;
  }
  for (const std::string& line : o.m_lines) {
    const std::string reply = client(line);
    // A missing answer is checked before printing, so nothing reaches out for it, while an error
    // answer is printed first and then ends the run.
    if (CControlChannelClient::IsNoReply(reply)) {
      std::fprintf(err, "kvsimctl: %s at %s gave no answer to \"%s\" %s\n", standIn, path.c_str(),
                   line.c_str(), reply.c_str());
      return SIMCTL_UNREACHABLE;
    }
    std::fprintf(out, "%s\n", reply.c_str());
    // Flushing each answer lets a script reading the pipe see it even when a later line stops the
    // run.
    std::fflush(out);
    if (CControlChannelClient::IsErrorReply(reply)) {
      std::fprintf(err, "kvsimctl: %s answered an error to \"%s\"\n", standIn, line.c_str());
      return SIMCTL_ERROR_ANSWER;
    }
  }
  return SIMCTL_OK;
}

}  // namespace kv
