// The worker's life, the hand-over of a request from a caller, and what each transition
// of the machine calls for. The passes themselves are in FirmwareWorkerPass.cpp.
#include "tabrix/firmware/FirmwareWorker.h"

#include <string>

namespace kv {

using State = FirmwareWorkerState;
using Event = FirmwareWorkerEvent;
using Answer = CFirmwareReportDecoder::Answer;

CFirmwareWorker::CFirmwareWorker(FirmwareWorkerParts parts, FirmwareLinkTimeouts timeouts)
    : m_parts(parts), m_timeouts(timeouts),
      m_machine(parts.m_clock, timeouts.m_iPollMs, timeouts.m_iTouchAnswerMs,
                [this](State from, Event event, State to) {
                  if (m_parts.m_trace.On())
                    m_parts.m_trace.Worker(std::string("Worker:") + FirmwareWorkerStateName(from) +
                                           "->" + FirmwareWorkerStateName(to) + "(" +
                                           FirmwareWorkerEventName(event) + ")");
                }) {}

bool CFirmwareWorker::Start() {
  if (m_thread.joinable()) return false;
  m_bKeepRunning = true;
  // Running from here on, so a command right after start parks instead of failing.
  m_bRunning = true;
  try {
    m_thread = std::thread([this] { ThreadProc(); });
  } catch (...) {
    m_bKeepRunning = false;
    m_bRunning = false;
    return false;
  }
  return true;
}

void CFirmwareWorker::Stop() {
  m_bKeepRunning = false;
  m_hEventThread.Set();
  m_parts.m_port.CancelRead();
  if (m_thread.joinable()) m_thread.join();
}

State CFirmwareWorker::CurrentState() const {
  std::lock_guard<std::mutex> lock(m_section);
  return m_machine.State();
}

bool CFirmwareWorker::Dispatch(Event event) {
  State from, to;
  {
    std::lock_guard<std::mutex> lock(m_section);
    from = m_machine.State();
    if (!m_machine.Handle(event)) return false;
    to = m_machine.State();
  }
  OnTransition(from, event, to);
  return true;
}

// What a transition calls for beyond the state; outside the lock, because leaving a touch
// talks to the driver and the pen programs.
void CFirmwareWorker::OnTransition(State from, Event event, State to) {
  (void)event;
  if (from == State::TOUCH_LEAVE) {
    TouchActions actions;
    m_parts.m_touch.AbandonTouch(&actions);
    m_parts.m_touchActions.Run(actions);
    m_parts.m_trace.Worker("TouchReport:SetPanelState(3)");
    return;
  }
  switch (to) {
    case State::ANSWER_HOLD:  // the write result; the answer is held until it is taken
    case State::REQUEST_DONE:
    case State::REQUEST_FAILED:
      return Signal(false);
    case State::ANSWER_WAIT:
      if (from != State::ANSWER_HOLD) Signal(true);  // a held or a fresh completion
      return;
    case State::IDLE:
    case State::PAUSED:
    case State::REQUEST_POSTED:
    case State::ANSWER_HELD:
    case State::TOUCH_REPORT:
    case State::TOUCH_LOOP:
    case State::TOUCH_LEAVE:
      return;
  }
}

void CFirmwareWorker::Signal(bool answer) {
  if (answer) m_parts.m_trace.Worker("m_bResultThread=TRUE");
  m_hEventFunction.Set();
  m_parts.m_trace.Worker("SetEvent(m_hEventFunction)");
}

bool CFirmwareWorker::Park() {
  if (!m_bRunning) return false;
  for (int i = 0; i < m_timeouts.m_iParkTries; ++i) {
    Dispatch(Event::PAUSE);  // again each time: a leave ends in IDLE
    // A pass in the middle of its read ends it now rather than at the poll time.
    if (i == 0 && !m_bParked) m_parts.m_port.Wake();
    m_hEventThread.Set();
    if (CurrentState() == State::PAUSED && m_bParked) return true;
    m_parts.m_clock.Sleep(static_cast<uint32_t>(m_timeouts.m_iParkSleepMs));
  }
  Dispatch(Event::REQUEST_WITHDRAWN);
  return false;
}

bool CFirmwareWorker::Run(const FirmwareRequest& request) {
  const Answer answer = FirmwareCommandInfo(request.m_command).m_answer;
  m_parts.m_decoder.Clear(answer);
  m_hEventFunction.Reset();
  {
    std::lock_guard<std::mutex> lock(m_section);
    m_request = request;
  }
  if (!Dispatch(Event::REQUEST_HANDED_OVER)) return false;
  m_hEventThread.Set();
  bool ok = m_hEventFunction.Wait(m_timeouts.m_iCommandMs);
  {
    std::lock_guard<std::mutex> lock(m_section);
    ok = ok && m_machine.Written();
  }
  const bool answering = ok && answer != Answer::NONE;
  if (answering) ok = WaitAnswer(answer);
  Dispatch(Event::REQUEST_WITHDRAWN);
  // Let the worker end the read it started for the answer, so that the next request starts
  // clean.
  if (answering) m_parts.m_port.Wake();
  for (int i = 0; answering && i < 200 && !m_bParked && m_bRunning; ++i) m_parts.m_clock.Sleep(1);
  return ok;
}

bool CFirmwareWorker::WaitAnswer(Answer answer) {
  m_hEventThread.Set();  // the write result is taken
  auto failed = [this] { return CurrentState() == State::REQUEST_FAILED; };
  if (answer == Answer::CHECK) {
    // Records come one per report; each completion is only the end marker.
    while (!m_parts.m_decoder.Valid(Answer::CHECK) && !failed() &&
           m_hEventFunction.Wait(m_timeouts.m_iCommandMs)) {
    }
  } else {
    m_hEventFunction.Wait(m_timeouts.m_iCommandMs);
  }
  return !failed() && m_parts.m_decoder.Valid(answer);
}

}  // namespace kv
