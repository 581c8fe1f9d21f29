#pragma once
// kvsimctl's work: reach the stand-in's control channel, send each line, print each answer.
// It stops at the first line that fails, so that later lines never act on a state the
// earlier ones did not make.
#include <cstdio>

#include "platform/Paths.h"
#include "tools/kvsimctl/SimCtlOptions.h"

namespace kv {

inline constexpr int SIMCTL_OK = 0;
inline constexpr int SIMCTL_ERROR_ANSWER = 1;  // the stand-in answered "error ..."
inline constexpr int SIMCTL_UNREACHABLE = 2;   // no channel, or no answer on it
inline constexpr int SIMCTL_USAGE = 64;

// Answers go to out, one line each; what went wrong to err.
int RunSimCtl(const SimCtlOptions& options, const CPaths& paths, std::FILE* out, std::FILE* err);

}  // namespace kv
