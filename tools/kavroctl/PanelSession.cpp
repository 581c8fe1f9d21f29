#include "tools/kavroctl/PanelSession.h"

#include "tools/kavroctl/CtlExit.h"
#include "tools/kavroctl/StatusReport.h"

namespace kv {

CPanelSession::CPanelSession(CtlSystem& system, Waits waits) : m_system(system), m_waits(waits) {
  m_models.LoadIniFile(CModelTable::DefaultIniPath());
}

CPanelSession::Result CPanelSession::Open() {
  if (m_pFirmware) return Result::OPEN;
  if (m_turn.Create(m_system.m_paths, TURN_MUTEX) != 0) return Result::BUSY;
  if (CNamedMutex::Exists(m_system.m_paths, CStatusReport::INSTANCE_MUTEX)) {
    const Result borrowed = Borrow();
    if (borrowed != Result::OPEN) {
      Close();
      return borrowed;
    }
  }
  // Our own worker takes no part in the release protocol: it is the borrower.
  m_pFirmware = std::make_unique<CTPdrvServiceMode>(m_system.m_hid, m_models, nullptr, nullptr, nullptr);
  m_pFirmware->SetPanelConnected(true);
  if (!m_pFirmware->StartWorker() || !FindPanel()) {
    Close();
    return Result::NO_PANEL;
  }
  return Result::OPEN;
}

CPanelSession::Result CPanelSession::Borrow() {
  // A tray program that has not made its table yet cannot be asked; nor can it hold the port.
  if (m_shared.Open(m_system.m_paths) != 0) return Result::NOT_RELEASED;
  // Someone else asked already: they have the panel, and clearing their word would end it.
  if (m_shared.ReleaseRequestA() != 0 || m_shared.ReleaseRequestB() != 0) return Result::BUSY;
  m_hold.emplace();
  m_shared.SetReleaseRequestA(1);
  m_bBorrowed = true;
  return WaitPortFree() ? Result::OPEN : Result::NOT_RELEASED;
}

// The worker clears the port flag only once it has closed the port for a release word. A
// flag that is already clear may belong to a pass that read the word just before it was
// set and is about to open the port: it must stay clear for a while longer.
bool CPanelSession::WaitPortFree() {
  Clock& clock = m_system.m_clock;
  const uint32_t start = clock.TickCount();
  bool sawHeld = false;
  for (;;) {
    if (m_shared.PortHeld() == 0) {
      if (sawHeld) return true;
      clock.Sleep(m_waits.m_uSettleMs);
      if (m_shared.PortHeld() == 0) return true;
    }
    sawHeld = true;
    if (clock.TickCount() - start >= m_waits.m_uReleaseMs) return false;
    clock.Sleep(5);
  }
}

// The port opens on the worker's first pass. A panel the tray program just let go of was
// there a moment ago and is given a little time; without a tray program one try tells.
bool CPanelSession::FindPanel() {
  Clock& clock = m_system.m_clock;
  const uint32_t start = clock.TickCount();
  for (;;) {
    if (m_pFirmware->GetCheckSum(&m_uChecksum, &m_uFlag, &m_uVersion)) return true;
    if (!m_bBorrowed || clock.TickCount() - start >= m_waits.m_uFindMs) return false;
    clock.Sleep(m_waits.m_uRetryMs);
  }
}

const ModelEntry* CPanelSession::Model() const {
  if (!m_pFirmware) return nullptr;
  const std::string name = m_pFirmware->ModelName();
  for (size_t i = 0; const ModelEntry* row = m_models.Row(i); ++i)
    if (FixedText(row->m_szName) == name) return row;
  return nullptr;
}

void CPanelSession::Close() {
  m_pFirmware.reset();  // stops the worker and closes the port first
  if (m_bBorrowed) m_shared.SetReleaseRequestA(0);
  m_bBorrowed = false;
  m_hold.reset();
  m_shared.Close();
  m_turn.Close();
}

std::string CPanelSession::Why(Result result) {
  switch (result) {
    case Result::OPEN: return {};
    case Result::NO_PANEL: return "No touch panel answered on its HID link.";
    case Result::NOT_RELEASED:
      return "The tray program (tabrix) did not let go of the touch panel; try again in a moment.";
    case Result::BUSY: return "Another program is using the touch panel's HID link now.";
  }
  return {};
}

int CPanelSession::ExitCode(Result result) {
  switch (result) {
    case Result::OPEN: return CTL_OK;
    case Result::NO_PANEL: return CTL_UNREACHABLE;
    case Result::NOT_RELEASED:
    case Result::BUSY: return CTL_REFUSED;
  }
  return CTL_REFUSED;
}

}  // namespace kv
