/*
 * Reads the computer name and resolves a host name to its IPv4 addresses. Resolve starts Windows
 * Sockets for each call and stops it only after the addresses have been copied out of the hostent,
 * which belongs to Windows Sockets.
 */
#include "platform/win32/Win32HostNames.h"

#include <winsock2.h>
#include <windows.h>

namespace kv {

std::string CWin32HostNames::ComputerName() {
  char name[NAME_MAX_CHARS + 1] = {};
  DWORD size = sizeof name;
  // On success size holds the characters written without the terminator; a name too long for the
  // buffer fails, and both cases give an empty string.
  if (!GetComputerNameA(name, &size) || size > NAME_MAX_CHARS) return {};
  return std::string(name, size);
}

bool CWin32HostNames::Resolve(const std::string& name, std::vector<Ipv4Address>* addresses) {
  addresses->clear();
  // Refused before WSAStartup, so no WSACleanup is owed.
  if (name.empty() || name.size() > NAME_MAX_CHARS) return false;
  WSADATA data;
  if (WSAStartup(MAKEWORD(1, 1), &data) != 0) return false;
  const hostent* host = gethostbyname(name.c_str());
  // Only IPv4 entries of the expected length are taken; anything else is not ours to read.
  if (host && host->h_addrtype == AF_INET && host->h_length == 4 && host->h_addr_list) {
    for (char** entry = host->h_addr_list; *entry; ++entry) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(*entry);
      addresses->push_back({bytes[0], bytes[1], bytes[2], bytes[3]});
    }
  }
  WSACleanup();
  // A name that resolves only to entries that are not IPv4 gives false.
  return !addresses->empty();
}

}  // namespace kv
