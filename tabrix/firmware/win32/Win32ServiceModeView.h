#pragma once
// The service-mode dialog of driver models (dialog 200): the board summary and failed-point
// list views, the firmware information with its coloured verdict, and "Self Test". The
// panel is asked for its failure records off the user-interface thread while the guide
// banner shows, so the screen keeps drawing during a long answer.
#include <string>

#include "tabrix/firmware/ServiceModeDlg.h"
#include "tabrix/ui/BannerLook.h"
#include "tabrix/ui/win32/Win32Dialog.h"

namespace kv {

class CWin32ServiceModeView final : public CWin32Dialog {
 public:
  CWin32ServiceModeView(CServiceModeDlg& logic, ServiceModePort& port, const CStringTable& strings,
                        BannerLook guide);

  void RunSelfTest();
  void Mirror();
  // Texts of a list view's rows, cell by cell (tests and the layout check).
  std::vector<std::vector<std::string>> Rows(int listId) const;

 protected:
  void OnInit() override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) override;

 private:
  void SetUpList(int id, const std::vector<std::string>& columns, int width);
  template <size_t N>
  void Fill(int id, const std::vector<std::array<std::string, N>>& rows, const std::string& empty);
  bool AskPanel(std::vector<CheckRecord>* records, size_t* unread);

  CServiceModeDlg& m_logic;
  ServiceModePort& m_port;
  const CStringTable& m_strings;
  BannerLook m_guide;
  std::string m_sNotRun, m_sNoFaults;
  bool m_bTesting = false;
};

}  // namespace kv
