#pragma once
// GDI+ as the views include it: its headers want min and max as the Windows macros have
// them, which NOMINMAX-free C++ code does not give them.
#include <windows.h>

#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <objidl.h>
#include <gdiplus.h>
