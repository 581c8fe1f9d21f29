// The worker's passes: it parks on m_hEventThread between passes, and each pass does what
// the machine's state calls for: write a posted request, ask the panel for the next touch
// report, or read one report. Where a pass has to go on reading (an answer awaited, a touch
// report request out), the worker steps the state it is in until it rests again. A report
// is read, decoded, and becomes one event for the machine.
#include "tabrix/firmware/FirmwareWorker.h"

#include <algorithm>
#include <span>
#include <string>

#include "common/SystemError.h"
#include "tabrix/driverlink/DriverSharedData.h"

namespace kv {

using State = FirmwareWorkerState;
using Event = FirmwareWorkerEvent;
using Answer = CFirmwareReportDecoder::Answer;

void CFirmwareWorker::ThreadProc() {
  while (m_bKeepRunning) {
    {
      std::lock_guard<std::mutex> lock(m_section);
      if (m_machine.CommandInFlight()) m_iTraceBudget = 3;
    }
    if (m_iTraceBudget > 0) {
      m_parts.m_trace.Worker("ThreadProc:while()");
      --m_iTraceBudget;
    }
    m_bParked = true;
    m_hEventThread.Wait(m_timeouts.m_iPollMs);
    m_bParked = false;
    if (!m_bKeepRunning) break;
    Pass();
  }
  m_bRunning = false;
}

void CFirmwareWorker::Pass() {
  if (CurrentState() == State::PAUSED || !PassChecks()) return;
  const State state = CurrentState();
  switch (state) {
    case State::IDLE:
    case State::TOUCH_LOOP:
      return ReadOrStartTouch(state);
    case State::REQUEST_POSTED:
      return WriteRequest();
    case State::REQUEST_DONE:
    case State::REQUEST_FAILED:
      return ReadReport(m_timeouts.m_iPollMs);
    case State::PAUSED:
      return;
    case State::ANSWER_HOLD:
    case State::ANSWER_HELD:
    case State::ANSWER_WAIT:
    case State::TOUCH_REPORT:
    case State::TOUCH_LEAVE:
      return RunUntilResting();
  }
}

// The panel still there, no other program asking for the port, the port open. False ends
// the pass (and fails a request in progress).
bool CFirmwareWorker::PassChecks() {
  if (!m_bPanelConnected) {
    m_parts.m_port.Close();
    Dispatch(Event::PORT_LOST);
    return false;
  }
  DriverSharedData* shared = m_parts.m_pShared;
  if (shared != nullptr && shared->IsMapped() && !m_bDeviceChange) {
    if (shared->ReleaseRequestA() != 0 || shared->ReleaseRequestB() != 0) {
      if (shared->PortHeld() == 1) {
        m_parts.m_port.Close();
        shared->SetPortHeld(0);
      }
      Dispatch(Event::PORT_LOST);
      return false;
    }
    shared->SetPortHeld(1);
  }
  if (!m_parts.m_port.IsOpen() && !m_parts.m_port.Open()) {
    Dispatch(Event::PORT_LOST);
    return false;
  }
  return true;
}

void CFirmwareWorker::ReadOrStartTouch(State state) {
  if (state == State::TOUCH_LOOP && !m_parts.m_touch.TouchInProgress())
    Dispatch(Event::TOUCH_OVER);
  if (TouchReportingWanted())
    StartTouchReport();
  else
    ReadReport(m_timeouts.m_iPollMs);
}

bool CFirmwareWorker::TouchReportingWanted() const {
  if (!m_parts.m_touch.TouchInProgress() || !m_bPanelConnected) return false;
  const CPenInputState* pen = m_parts.m_pPen;
  if (pen == nullptr) return true;
  return !pen->TestRunning() && (pen->TouchMode() == 0 || pen->CompatibleMode() != 0);
}

void CFirmwareWorker::WriteRequest() {
  FirmwareRequest request;
  {
    std::lock_guard<std::mutex> lock(m_section);
    request = m_request;
  }
  const FirmwareCommandRow& row = FirmwareCommandInfo(request.m_command);
  if (m_parts.m_trace.On())
    m_parts.m_trace.Worker(std::string("ThreadWritePort() SELECT_FUNCTION_WRITE_") +
                           row.m_pszSelectName + "=" + std::to_string(row.m_uSelectFunction));
  // A wake left over from the hand-over must not pass for the caller taking the result.
  m_hEventThread.Reset();
  const uint8_t bytes[PANEL_COMMAND_BYTES] = {PANEL_REPORT_ID, request.m_uOpcode,
                                              request.m_uData};
  if (!m_parts.m_port.Write(bytes)) {
    Dispatch(Event::PORT_LOST);
    return;
  }
  if (row.m_answer == Answer::NONE) {
    Dispatch(Event::REQUEST_SENT);
    return;
  }
  Dispatch(Event::REQUEST_WRITTEN);
  RunUntilResting();
}

// One touch report request and the reads until its answer; the next pass asks again. The
// request counts as out before it is written, so that a pause meanwhile waits for its answer.
void CFirmwareWorker::StartTouchReport() {
  if (!Dispatch(Event::TOUCH_REQUESTED)) return;
  const uint8_t bytes[PANEL_COMMAND_BYTES] = {PANEL_REPORT_ID, PANEL_OP_TOUCH_REPORT, 0};
  if (!m_parts.m_port.Write(bytes)) {
    Dispatch(Event::PORT_LOST);
    return;
  }
  RunUntilResting();
}

void CFirmwareWorker::RunUntilResting() {
  for (;;) {
    State state;
    {
      std::lock_guard<std::mutex> lock(m_section);
      if (m_machine.Resting()) return;
      state = m_machine.State();
    }
    switch (state) {
      case State::ANSWER_HOLD:
      case State::ANSWER_HELD:
        StepAnswerHold(state);
        break;
      case State::ANSWER_WAIT:
        StepAnswerWait();
        break;
      case State::TOUCH_REPORT:
        StepTouchReport();
        break;
      case State::TOUCH_LEAVE:
        StepTouchLeave();
        break;
      case State::IDLE:
      case State::PAUSED:
      case State::REQUEST_POSTED:
      case State::REQUEST_DONE:
      case State::REQUEST_FAILED:
      case State::TOUCH_LOOP:
        return;
    }
  }
}

int CFirmwareWorker::TimeLeftMs() const {
  std::lock_guard<std::mutex> lock(m_section);
  return m_machine.TimeLeftMs();
}

// The caller must take the write result before the answer's completion is signalled (both
// use one auto-reset event). The panel answers at once, and the self test floods, so
// reports are read meanwhile and only the completion is held.
void CFirmwareWorker::StepAnswerHold(State state) {
  constexpr int STEP_MS = 2;
  if (PortGone()) {
    Dispatch(Event::PORT_LOST);
    return;
  }
  const int left = TimeLeftMs();
  if (left <= 0) {
    Dispatch(Event::READ_DONE);
    return;
  }
  if (state == State::ANSWER_HELD) {
    Dispatch(m_hEventThread.Wait(left) ? Event::WRITE_TAKEN : Event::READ_DONE);
    return;
  }
  ReadReport(std::min(STEP_MS, left));
  if (m_hEventThread.Wait(0)) Dispatch(Event::WRITE_TAKEN);
}

void CFirmwareWorker::StepAnswerWait() {
  if (PortGone())
    Dispatch(Event::PORT_LOST);
  else
    ReadReport(m_timeouts.m_iPollMs);
}

void CFirmwareWorker::StepTouchReport() {
  if (PortGone()) {
    Dispatch(Event::PORT_LOST);
    return;
  }
  ReadReport(m_timeouts.m_iPollMs);
  if (!m_bPanelConnected) Dispatch(Event::PORT_LOST);
}

// Takes the answer to the touch request still out: arriving later, it would end a
// command's wait.
void CFirmwareWorker::StepTouchLeave() {
  if (PortGone()) {
    Dispatch(Event::PORT_LOST);
    return;
  }
  if (TimeLeftMs() > 0) ReadReport(m_timeouts.m_iPollMs);
  Dispatch(Event::READ_DONE);
}

void CFirmwareWorker::ReadReport(int timeoutMs) {
  std::span<const uint8_t> report;
  const uint32_t rc = m_parts.m_port.Read(timeoutMs, m_iTraceBudget > 0, &report);
  if (rc == ERROR_CODE_TIMEOUT)
    Dispatch(Event::READ_DONE);
  else if (rc != ERROR_CODE_SUCCESS)
    Dispatch(Event::PORT_LOST);
  else
    Dispatch(Interpret(report.data(), report.size()));
}

Event CFirmwareWorker::Interpret(const uint8_t* report, size_t length) {
  CTouchReportHandler::LinkState link;
  bool checkData = false;
  {
    std::lock_guard<std::mutex> lock(m_section);
    link.m_bCommand = m_machine.CommandInFlight();
    link.m_bPaused = m_machine.Paused();
    // Self-test records are taken only while that request is the one in progress.
    checkData = link.m_bCommand && m_request.m_command == FirmwareCommand::GET_CHECK_DATA;
  }
  link.m_uModelType = m_parts.m_port.ModelType();
  CFirmwareReportDecoder::Result result =
      m_parts.m_decoder.Decode(report, length, checkData, link);
  m_parts.m_touchActions.Run(result.m_actions);
  if (result.m_bTouchAnswered) return Event::TOUCH_ANSWERED;
  return result.m_bComplete ? Event::ANSWER_COMPLETE : Event::READ_DONE;
}

}  // namespace kv
