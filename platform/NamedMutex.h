#pragma once
// Named mutex used to mark a running instance (CreateMutex). Posix: flock on
// CPaths::LockPath(name); the lock is released when the owner closes or dies.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Paths.h"

namespace kv {

class CNamedMutex {
 public:
  CNamedMutex() = default;
  ~CNamedMutex();
  CNamedMutex(const CNamedMutex&) = delete;
  CNamedMutex& operator=(const CNamedMutex&) = delete;

  // 0 when this object now owns the name; ERROR_CODE_ALREADY_EXISTS when another owner holds
  // it (this object then owns nothing).
  uint32_t Create(const CPaths& paths, const std::string& name);
  // True when some owner holds the name (OpenMutex succeeding).
  static bool Exists(const CPaths& paths, const std::string& name);
  void Close();
  bool Owned() const { return m_pOwner != nullptr; }

 private:
  // The backend's hold on the name (a lock file, a mutex handle); deleting it lets go.
  struct Owner;
  struct OwnerDeleter {
    void operator()(Owner* owner) const;
  };
  using OwnerPtr = std::unique_ptr<Owner, OwnerDeleter>;

  // The backend's half of Create, as Create answers; *owner set on success.
  static uint32_t Acquire(const CPaths& paths, const std::string& name, OwnerPtr* owner);

  OwnerPtr m_pOwner;
};

}  // namespace kv
