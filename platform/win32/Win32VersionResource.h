#pragma once
// The version record of a program file (GetFileVersionInfoA, VerQueryValueA): the
// "ProductName", "ProductVersion" and "LegalCopyright" strings of the first language its
// translation table names. A file without one (or missing, or no program) gives an empty
// record, which answers false for every name.
#include <string>

#include "platform/VersionResource.h"

namespace kv {

CVersionResource ReadVersionResource(const std::string& file);
// The record of the running program.
CVersionResource RunningProgramVersion();

}  // namespace kv
