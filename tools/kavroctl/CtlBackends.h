#pragma once
// The OS's own registry, service manager, pipe client and clock for kavroctl, built once by
// the entry point. One source per OS (posix/, win32/) defines it.
#include <memory>

#include "tools/kavroctl/CtlSystem.h"

namespace kv {

class CCtlBackends {
 public:
  explicit CCtlBackends(const CPaths& paths);
  ~CCtlBackends();
  CCtlBackends(const CCtlBackends&) = delete;
  CCtlBackends& operator=(const CCtlBackends&) = delete;

  CtlSystem& System();

 private:
  struct Parts;
  std::unique_ptr<Parts> m_pParts;
};

}  // namespace kv
