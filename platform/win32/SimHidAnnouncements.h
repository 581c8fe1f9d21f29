#pragma once
// The simulated HID bus as Windows programs reach it: a stand-in announces each device with
// a descriptor file NAME.dev under CPaths::HidDir() (the format of SimHidDescriptor.h) and
// serves its endpoint as the message-mode pipe PipePath("kvhid-NAME"), one pipe instance per
// open handle, carrying the frames of SimHidFrame.h. A process that dies leaves its file
// behind but not its pipe, so an announcement counts only while its owner runs.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Paths.h"
#include "platform/posix/SimHidDescriptor.h"

namespace kv {

// The pipe path of a device's endpoint, and of its stand-in's control channel.
std::string SimHidPipePath(const CPaths& paths, std::string_view name);
std::string SimHidControlPipePath(const CPaths& paths, std::string_view name);
// The control channel's bare pipe name, for servers that take one (CPaths::PipePath of it
// is SimHidControlPipePath).
std::string SimHidControlPipeName(std::string_view name);
bool SimHidOwnerAlive(uint32_t processId);
// The owner named by the announcement file of name, 0 when there is none or it is unreadable.
uint32_t SimHidAnnouncedOwner(const std::string& hidDir, std::string_view name);
// The devices announced under hidDir whose owner runs, ordered by name.
std::vector<SimHidDescriptor> PresentSimHidDevices(const std::string& hidDir);

}  // namespace kv
