/*
 * Drives the service dialog of driver models. OnInit labels the controls, builds the columns of
 * both list views and calls Mirror, which copies the logic's firmware info and its board and point
 * rows into the controls. The Self Test button leads to RunSelfTest. It shows the guide banner and
 * disables the dialog, then AskPanel fetches the check records on a worker thread while this
 * thread pumps messages. The results go to the logic, and the dialog is mirrored again.
 */
#include "tabrix/firmware/win32/Win32ServiceModeView.h"

#include <commctrl.h>

#include <thread>

#include "tabrix/firmware/win32/FirmwareResourceIds.h"
#include "tabrix/ui/win32/Win32BannerDialog.h"
#include "tabrix/ui/win32/Win32Controls.h"
#include "tabrix/ui/win32/Win32Text.h"

namespace kv {

namespace {
constexpr uint32_t TEXT_CAPTION = 61214, TEXT_SERVICE_INFO = 61215, TEXT_LED = 61216;
constexpr uint32_t TEXT_SENSOR = 61217, TEXT_FIRMWARE_INFO = 61218, TEXT_VERSION = 61219;
constexpr uint32_t TEXT_CHECKSUM = 61220, TEXT_USE_MOUSE = 61221, TEXT_SELF_TEST = 61222;
constexpr uint32_t TEXT_NOT_RUN = 61224, TEXT_NO_FAULTS = 61225;

// Appends one row at the end: the current item count is the new row's index. Cell 0 inserts the
// item and later cells set subitem texts on that row. Example: on a list holding 2 rows, three
// cells insert row 2 and then set its subitems 1 and 2. An empty cell list adds nothing.
void AddRow(HWND list, const std::vector<std::string>& cells) {
  const int row = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (size_t i = 0; i < cells.size(); ++i) {
    // pszText points into this string, so it has to live until the SendMessageW of this iteration
    // returns.
    std::wstring text = Widen(cells[i]);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = static_cast<int>(i);
    item.pszText = text.data();
    SendMessageW(list, i == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, i == 0 ? 0 : static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
  }
}
}  // namespace

CWin32ServiceModeView::CWin32ServiceModeView(CServiceModeDlg& logic, ServiceModePort& port,
                                             const CStringTable& strings, BannerLook guide)
    : CWin32Dialog(CServiceModeDlg::DIALOG_ID),
      m_logic(logic),
      m_port(port),
      m_strings(strings),
      m_guide(std::move(guide)),
      m_sNotRun(strings.Get(TEXT_NOT_RUN)),
      m_sNoFaults(strings.Get(TEXT_NO_FAULTS)) {}

void CWin32ServiceModeView::OnInit() {
  win32text::Set(m_hWnd, m_strings.Get(TEXT_CAPTION));
  win32text::SetAll(m_hWnd, m_strings,
                    {{IDC_SM_SERVICE_GROUP, TEXT_SERVICE_INFO}, {IDC_SM_LED, TEXT_LED},
                     {IDC_SM_SENSOR, TEXT_SENSOR}, {IDC_SM_FIRMWARE_GROUP, TEXT_FIRMWARE_INFO},
                     {IDC_SM_VERSION_LABEL, TEXT_VERSION}, {IDC_SM_CHECKSUM_LABEL, TEXT_CHECKSUM},
                     {IDC_SM_USE_MOUSE, TEXT_USE_MOUSE}, {IDC_SM_SELF_TEST, TEXT_SELF_TEST}});
  // Columns must exist before Mirror adds rows, because each row's cells go to subitems by column
  // index.
  SetUpList(IDC_SM_BOARDS, m_logic.BoardColumns(), CServiceModeDlg::BOARD_COLUMN_WIDTH);
  SetUpList(IDC_SM_POINTS, m_logic.PointColumns(), CServiceModeDlg::POINT_COLUMN_WIDTH);
  Mirror();
}

void CWin32ServiceModeView::SetUpList(int id, const std::vector<std::string>& columns, int width) {
  HWND list = Item(id);
  // A mask of 0 makes lParam the whole extended style: full-row selection and grid lines.
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  for (size_t i = 0; i < columns.size(); ++i) {
    std::wstring title = Widen(columns[i]);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    // A list view's first column is always left-aligned; the others are centred.
    column.fmt = LVCFMT_CENTER;
    column.cx = width;
    column.pszText = title.data();
    column.iSubItem = static_cast<int>(i);
    SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
}

template <size_t N>
void CWin32ServiceModeView::Fill(int id, const std::vector<std::array<std::string, N>>& rows,
                                 const std::string& empty) {
  HWND list = Item(id);
  // Clearing first makes a repeated Mirror after a self test replace the rows instead of appending
  // to them.
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  for (const auto& row : rows) AddRow(list, std::vector<std::string>(row.begin(), row.end()));
  // An empty list says why it is empty instead of staying a blank box.
  if (rows.empty()) AddRow(list, {empty});
}

void CWin32ServiceModeView::Mirror() {
  const FirmwareInfoText& info = m_logic.Info();
  win32text::Set(Item(IDC_SM_VERSION), info.m_sVersion);
  win32text::Set(Item(IDC_SM_VERDICT), info.m_sVerdict);
  win32text::Set(Item(IDC_SM_CHECKSUM), info.m_sChecksum);
  // The point list's placeholder depends on the boards. With no board rows there is no result yet,
  // so both lists say "not run". With boards but no points, the test found no faults.
  const bool tested = !m_logic.Boards().empty();
  Fill(IDC_SM_BOARDS, m_logic.Boards(), m_sNotRun);
  Fill(IDC_SM_POINTS, m_logic.Points(), tested ? m_sNoFaults : m_sNotRun);
}

std::vector<std::vector<std::string>> CWin32ServiceModeView::Rows(int listId) const {
  HWND list = Item(listId);
  // The column count comes from the list's header control.
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < count; ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < columns; ++c) {
      // A cell longer than the buffer comes back cut short.
      wchar_t text[128] = {};
      LVITEMW item{};
      item.iSubItem = c;
      item.pszText = text;
      item.cchTextMax = 127;
      SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
      row.push_back(Narrow(text));
    }
    rows.push_back(row);
  }
  return rows;
}

bool CWin32ServiceModeView::AskPanel(std::vector<CheckRecord>* records, size_t* unread) {
  // The firmware link blocks its caller until the last record came in; the screen must
  // keep drawing meanwhile, so the dialog's thread pumps messages while a worker asks.
  bool received = false;
  // The event is manual-reset and starts unsignalled. If it cannot be created, the port is asked
  // directly on this thread: the result is the same, but the screen does not draw meanwhile.
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!done) return m_port.GetCheckData(records, unread);
  // The worker captures by reference; records, unread, received and done all outlive it because of
  // the join below.
  std::thread worker([&] {
    received = m_port.GetCheckData(records, unread);
    SetEvent(done);
  });
  // Wakes when the event is signalled, which ends the loop, or when input is queued, which is then
  // drained and dispatched.
  while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Taking WM_QUIT off the queue would lose it, so it is posted again. The loop then waits for
      // the worker; the manual-reset event stays signalled for the next wait.
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));  // for the program's own loop, later
        WaitForSingleObject(done, INFINITE);
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // By now the event is set, so the worker has finished GetCheckData and the join only reaps the
  // thread.
  worker.join();
  CloseHandle(done);
  return received;
}

void CWin32ServiceModeView::RunSelfTest() {
  // Messages pumped in AskPanel can deliver another Self Test click; this flag drops it instead of
  // nesting a second run.
  if (m_bTesting) return;
  m_bTesting = true;
  m_logic.BeginSelfTest();
  CWin32BannerDialog guide(m_guide);
  guide.Show();
  HCURSOR old = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));  // IDC_WAIT
  // A disabled dialog takes no user input while AskPanel dispatches messages.
  EnableWindow(m_hWnd, FALSE);
  std::vector<CheckRecord> records;
  size_t unread = 0;
  const bool received = AskPanel(&records, &unread);
  guide.Close();
  SetCursor(old);
  EnableWindow(m_hWnd, TRUE);
  // The logic gets the received flag, the records and the unread count; Mirror then shows whatever
  // it built from them.
  m_logic.FinishSelfTest(received, records, unread);
  Mirror();
  m_bTesting = false;
}

bool CWin32ServiceModeView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
  switch (message) {
    case WM_COMMAND:
      // The self test runs only on a button-click notification. OK and Cancel end the dialog with
      // their id. Every command is reported handled.
      if (LOWORD(wParam) == IDC_SM_SELF_TEST && HIWORD(wParam) == BN_CLICKED) RunSelfTest();
      if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) End(LOWORD(wParam));
      *result = TRUE;
      return true;
    case WM_CTLCOLORSTATIC: {
      const auto field = reinterpret_cast<HWND>(lParam);
      // The verdict is coloured only while the firmware info is valid; every other static control
      // falls back to the default colours.
      if (field != Item(IDC_SM_VERDICT) || !m_logic.Info().m_bValid) return false;
      *result = win32controls::ColourField(reinterpret_cast<HDC>(wParam), m_logic.Info().VerdictColour());
      return true;
    }
    default:
      return false;
  }
}

}  // namespace kv
