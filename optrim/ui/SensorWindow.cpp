/*
 * Finds and holds the connected sensor device for the sensor window. Open registers for broadcasts
 * and starts a one-shot start timer whose expiry runs Connect. Connect asks the factory for each
 * model in order over several passes, then either keeps the device, starts polling and may post
 * the open-panel message, or records NO_SENSOR, shows a box and ends the program. Disconnect
 * broadcasts the closing notice with the device's address, stops polling, and releases the device
 * only when the disconnect timer fires. A device-lost notice records the outcome and, unless
 * auto-exit is off, asks the view to post a disconnect.
 */
#include "optrim/ui/SensorWindow.h"

#include "optrim/ui/OptrimStrings.h"

namespace kv {

namespace {

// Pairs a model type with the message id logged on connecting and the one logged when that type is
// already connected.
struct ModelMessages {
  int type;
  uint32_t connected;
  uint32_t already;
};

constexpr ModelMessages MODEL_MESSAGES[] = {
    {1, 110, 113}, {2, 112, 114}, {3, 121, 120}, {4, 123, 122}, {5, 104, 103}, {6, 123, 122},
};

// Only used to build trace lines.
const char* ConnectCodeName(int code) {
  switch (code) {
    case CONNECT_OK: return "connected";
    case CONNECT_NO_DEVICE: return "no device";
    case CONNECT_NOT_READY: return "optical axis not ready";
    default: return "undefined error";
  }
}

}  // namespace

// Returns 0 when the type is not listed.
uint32_t CSensorWindow::ConnectedMessage(int type) {
  for (const auto& m : MODEL_MESSAGES)
    if (m.type == type) return m.connected;
  return 0;
}

// Returns 0 when the type is not listed; Connect then logs UNDEFINED_SENSOR instead.
uint32_t CSensorWindow::AlreadyConnectedMessage(int type) {
  for (const auto& m : MODEL_MESSAGES)
    if (m.type == type) return m.already;
  return 0;
}

CSensorWindow::CSensorWindow(DeviceFactory factory, SensorWindowView& view, OptrimHost& host,
                             MessageBoxHost& boxes, Clock& clock, const CStringTable& strings,
                             std::string failureCaption, CBroadCaster* broadcaster, Trace trace)
    : CMsgThrower(broadcaster),
      m_factory(std::move(factory)),
      m_view(view),
      m_host(host),
      m_boxes(boxes),
      m_clock(clock),
      m_strings(strings),
      m_sFailureCaption(std::move(failureCaption)),
      m_trace(std::move(trace)) {}

// Broadcasts are stopped before the device is released, so OnNotify cannot run against a device
// that is being destroyed.
CSensorWindow::~CSensorWindow() {
  UnregisterListener();
  m_pDevice.reset();
}

void CSensorWindow::Open() {
  RegisterListener();
  // The connect runs from the timer, so Open returns before the blocking model tries.
  m_view.StartTimer(TIMER_START, START_MS);
}

void CSensorWindow::AddLog(const std::string& line) {
  m_log.push_back(line);
  if (m_trace) m_trace("CTevraDlg: " + line);
  m_view.Changed();
}

void CSensorWindow::ClearLog() {
  m_log.clear();
  m_view.Changed();
}

void CSensorWindow::OnTimer(int id) {
  switch (id) {
    case TIMER_POLL:
      if (m_pDevice) m_pDevice->Poll();
      break;
    // The device is destroyed only after the DISCONNECT_MS delay that follows the closing notice,
    // not within Disconnect.
    case TIMER_DISCONNECT:
      m_view.StopTimer(TIMER_DISCONNECT);
      m_pDevice.reset();  // mode 0, input thread stopped, handles closed
      m_iType = 0;
      m_bEnabled = true;
      AddLog(m_strings.Get(optrim_str::DISCONNECTED));
      break;
    case TIMER_START:
      // The start timer is stopped first, so Connect runs only once from it.
      m_view.StopTimer(TIMER_START);
      Connect(true);
      break;
    default:
      break;
  }
}

std::unique_ptr<CTouchDevBase> CSensorWindow::TryModels(bool* notReady, int* type) {
  // Each pass tries every model in MODEL_ORDER. A model the factory cannot build is skipped and
  // not counted in m_iTries.
  for (int pass = 0; pass < PASSES; ++pass) {
    bool passNotReady = false;
    for (int model : MODEL_ORDER) {
      std::unique_ptr<CTouchDevBase> dev = m_factory(model);
      if (!dev) continue;
      const int rc = dev->Connect();
      ++m_iTries;
      if (m_trace)
        m_trace("CTevraDlg: model " + std::to_string(model) + ": " + ConnectCodeName(rc));
      // The wait follows every try, including the successful one.
      m_clock.Sleep(TRY_WAIT_MS);
      if (rc == CONNECT_OK) {
        *type = model;
        return dev;
      }
      // notReady stays set for the rest of the search, so the final message can say
      // "initializing". passNotReady adds an extra wait after a pass in which some model was not
      // ready.
      if (rc == CONNECT_NOT_READY) passNotReady = *notReady = true;
    }
    if (passNotReady) m_clock.Sleep(NOT_READY_WAIT_MS);
  }
  return nullptr;
}

void CSensorWindow::Connect(bool openPanel) {
  // A device that is already connected is only reported; nothing is retried.
  if (m_pDevice) {
    const uint32_t id = AlreadyConnectedMessage(m_iType);
    AddLog(m_strings.Get(id ? id : optrim_str::UNDEFINED_SENSOR));
    return;
  }
  m_bEnabled = false;
  m_bWaitCursor = true;
  m_view.Changed();
  bool notReady = false;
  int type = 0;
  std::unique_ptr<CTouchDevBase> dev = TryModels(&notReady, &type);
  if (dev) {
    m_pDevice = std::move(dev);
    m_iType = type;
    m_view.StartTimer(TIMER_POLL, POLL_MS);
    AddLog(m_strings.Get(ConnectedMessage(type)));
    // The device's address travels with the message; the same address names the device in the
    // closing and lost notices.
    if (openPanel) m_host.PostToMain(MAIN_MSG_OPEN_PANEL, 7, m_pDevice.get());
  } else {
    const std::string text = m_strings.Get(notReady ? optrim_str::SENSOR_INITIALIZING
                                                    : optrim_str::SENSOR_NOT_FOUND);
    AddLog(text);
    if (m_pOutcome) m_pOutcome->Record(OPTRIM_EXIT_NO_SENSOR);
    // The box blocks until dismissed, and only then is the end of the program posted.
    m_boxes.Show(m_sFailureCaption, text, MSG_ICON_WARNING, MSG_BUTTONS_OK);
    m_host.PostToMain(MAIN_MSG_END_PROGRAM, 0, nullptr);
  }
  m_bEnabled = true;
  m_bWaitCursor = false;
  m_view.Changed();
}

void CSensorWindow::Disconnect() {
  if (!m_pDevice) return;
  m_bEnabled = false;
  m_view.Changed();
  // Listeners compare this address with their own device id to decide whether the notice is
  // theirs.
  Post(NOTIFY_DEVICE_CLOSING, reinterpret_cast<uintptr_t>(m_pDevice.get()));
  m_view.StopTimer(TIMER_POLL);
  m_view.StartTimer(TIMER_DISCONNECT, DISCONNECT_MS);
}

void CSensorWindow::OnNotify(uint32_t code, uintptr_t payload) {
  if (code != NOTIFY_DEVICE_LOST || !m_pDevice) return;
  // Notices about other devices are ignored.
  if (payload != reinterpret_cast<uintptr_t>(m_pDevice.get())) return;
  if (m_trace) m_trace(std::string("CTevraDlg: device lost") + (m_bAutoExitOff ? ", kept" : ""));
  if (m_pOutcome) m_pOutcome->Record(OPTRIM_EXIT_SENSOR_LOST);
  // With auto-exit off, the lost device is kept and only the outcome is recorded.
  if (!m_bAutoExitOff) m_view.PostDisconnect();
}

}  // namespace kv
