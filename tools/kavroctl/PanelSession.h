#pragma once
// The panel's HID link for one kavroctl command. While the tray program runs it holds the
// port: it is asked to let go through the release word of its shared table, which its
// firmware worker honours within a pass, and gets the port back when the session ends,
// also when the command failed. Without a tray program the panel is opened directly.
// Driver requests never go this way: they stay with the service.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/NamedMutex.h"
#include "tabrix/driverlink/DriverSharedData.h"
#include "tabrix/driverlink/ModelTable.h"
#include "tabrix/firmware/TPdrvServiceMode.h"
#include "tools/kavroctl/InterruptHold.h"
#include "tools/kavroctl/CtlSystem.h"

namespace kv {

class CPanelSession {
 public:
  // Only one kavroctl borrows the panel at a time: a second one would clear the release
  // word while the first still talks to the panel.
  static constexpr const char* TURN_MUTEX = "KV_PANEL_BORROW";

  struct Waits {
    uint32_t m_uReleaseMs = 3000;  // for the tray program to let go of the port
    uint32_t m_uSettleMs = 100;    // a pass that read the word just before it was set
    uint32_t m_uFindMs = 1000;     // for a lent panel to answer its first command
    uint32_t m_uRetryMs = 100;
  };
  enum class Result { OPEN, NO_PANEL, NOT_RELEASED, BUSY };

  explicit CPanelSession(CtlSystem& system) : CPanelSession(system, Waits{}) {}
  CPanelSession(CtlSystem& system, Waits waits);
  ~CPanelSession() { Close(); }
  CPanelSession(const CPanelSession&) = delete;
  CPanelSession& operator=(const CPanelSession&) = delete;

  Result Open();
  // Stops the link and hands the port back to the tray program.
  void Close();

  // While open: the link, and what the panel said to the first command (GetCheckSum).
  CTPdrvServiceMode* Firmware() { return m_pFirmware.get(); }
  uint32_t Checksum() const { return m_uChecksum; }
  uint32_t ChecksumFlag() const { return m_uFlag; }
  uint32_t Version() const { return m_uVersion; }
  // The model row the panel matched, null before the session is open.
  const ModelEntry* Model() const;
  // True when the tray program let go of the port for this session.
  bool Borrowed() const { return m_bBorrowed; }

  // The sentence for a result other than OPEN, and kavroctl's exit code for it.
  static std::string Why(Result result);
  static int ExitCode(Result result);

 private:
  Result Borrow();
  bool WaitPortFree();
  bool FindPanel();

  CtlSystem& m_system;
  Waits m_waits;
  CModelTable m_models;
  CNamedMutex m_turn;
  DriverSharedData m_shared;
  std::optional<CInterruptHold> m_hold;  // while the release request is ours
  bool m_bBorrowed = false;
  std::unique_ptr<CTPdrvServiceMode> m_pFirmware;
  uint32_t m_uChecksum = 0, m_uFlag = 0, m_uVersion = 0;
};

}  // namespace kv
