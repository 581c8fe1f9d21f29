#pragma once
// The firmware link's worker thread and the hand-over of one request at a time from a
// caller. The worker does all port I/O; where it stands, and where the caller's request
// stands, is the state machine's (CFirmwareWorkerMachine) and nowhere else.
//
// Threading: Start/Stop and the setters from the owner's thread; Park, Run and Wake from
// one caller at a time (the owner serialises its command functions); Interpret on the
// worker (or a test without one); everything else runs on the worker. The machine is shared by both sides under m_section; what a transition
// calls for (signalling the caller, leaving a touch) runs outside that lock.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "tabrix/firmware/FirmwareCommand.h"
#include "tabrix/firmware/FirmwarePort.h"
#include "tabrix/firmware/FirmwareReportDecoder.h"
#include "tabrix/firmware/FirmwareTrace.h"
#include "tabrix/firmware/FirmwareWorkerMachine.h"
#include "tabrix/firmware/TouchActionRunner.h"
#include "tabrix/firmware/TouchReportHandler.h"

namespace kv {

class DriverSharedData;

// Waits of the link; tests shorten them.
struct FirmwareLinkTimeouts {
  int m_iPollMs = 40;        // worker wait on its event and on one read
  int m_iWriteMs = 3000;     // one output report
  int m_iCommandMs = 8000;   // caller wait for the write and for the answer
  int m_iParkSleepMs = 11;
  int m_iParkTries = 800;
  // Leaving touch reporting for a command, the worker still takes the answer to the touch
  // request it sent (up to this long), so that it cannot end the command's wait instead.
  int m_iTouchAnswerMs = 1000;
};

// What the worker works with; all outlive it. shared and pen may be null.
struct FirmwareWorkerParts {
  CFirmwarePort& m_port;
  CFirmwareReportDecoder& m_decoder;
  CTouchReportHandler& m_touch;
  CTouchActionRunner& m_touchActions;
  CFirmwareTrace& m_trace;
  Clock& m_clock;
  CPenInputState* m_pPen;
  DriverSharedData* m_pShared;
};

class CFirmwareWorker {
 public:
  using Event = FirmwareWorkerEvent;
  using State = FirmwareWorkerState;

  CFirmwareWorker(FirmwareWorkerParts parts, FirmwareLinkTimeouts timeouts);
  ~CFirmwareWorker() { Stop(); }
  CFirmwareWorker(const CFirmwareWorker&) = delete;
  CFirmwareWorker& operator=(const CFirmwareWorker&) = delete;

  bool Start();
  void Stop();
  void SetPanelConnected(bool connected) { m_bPanelConnected = connected; }
  void SetDeviceChangeInProgress(bool busy) { m_bDeviceChange = busy; }

  // Caller: wakes the worker (before a follow-up write of a sequence).
  void Wake() { m_hEventThread.Set(); }
  // Caller: pauses the worker and waits until it is parked (false when it is not running or
  // does not park in time).
  bool Park();
  // Caller, after Park: hands the request over, waits for its write and, where it has one,
  // its answer, then withdraws it. True when written (and answered).
  bool Run(const FirmwareRequest& request);

  // Decodes one input report and carries out what its pen reports call for; the event it
  // makes for the machine (READ_DONE when it tells nothing).
  Event Interpret(const uint8_t* report, size_t length);
  State CurrentState() const;

 private:
  // Worker.
  void ThreadProc();
  void Pass();
  bool PassChecks();
  void ReadOrStartTouch(State state);
  void WriteRequest();
  void StartTouchReport();
  bool TouchReportingWanted() const;
  void RunUntilResting();
  void StepAnswerHold(State state);
  void StepAnswerWait();
  void StepTouchReport();
  void StepTouchLeave();
  void ReadReport(int timeoutMs);  // read, decode, one event
  bool PortGone() const { return !m_bKeepRunning || !m_parts.m_port.IsOpen(); }
  // Both sides.
  bool Dispatch(Event event);  // true when it made a transition
  void OnTransition(State from, Event event, State to);
  void Signal(bool answer);
  int TimeLeftMs() const;
  bool WaitAnswer(CFirmwareReportDecoder::Answer answer);

  FirmwareWorkerParts m_parts;
  FirmwareLinkTimeouts m_timeouts;

  mutable std::mutex m_section;  // the machine and the request
  CFirmwareWorkerMachine m_machine;
  FirmwareRequest m_request;

  CEvent m_hEventThread{false}, m_hEventFunction{false};  // auto-reset
  std::atomic<bool> m_bParked{false}, m_bKeepRunning{false}, m_bRunning{false};
  std::atomic<bool> m_bPanelConnected{true}, m_bDeviceChange{false};
  std::thread m_thread;
  int m_iTraceBudget = 0;  // worker only
};

}  // namespace kv
