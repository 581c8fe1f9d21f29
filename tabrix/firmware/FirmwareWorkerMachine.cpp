/*
 * Holds the worker's state and moves it on events. Handle passes the event to the current state's
 * handler, which returns the next state or nothing when the event does not apply. Only a real
 * transition reaches Enter, which sets deadlines, and the sink. Command states run from
 * REQUEST_POSTED through ANSWER_HOLD or ANSWER_HELD to ANSWER_WAIT, or end in REQUEST_DONE or
 * REQUEST_FAILED, and REQUEST_WITHDRAWN returns each of them to IDLE. Touch states alternate
 * TOUCH_REPORT and TOUCH_LOOP, and a PAUSE takes them out through TOUCH_LEAVE. The machine has no
 * lock of its own; the worker calls it under m_section.
 */
#include "tabrix/firmware/FirmwareWorkerMachine.h"

namespace kv {

using S = FirmwareWorkerState;
using E = FirmwareWorkerEvent;
using Next = std::optional<S>;

// Names for trace lines; "?" only for a value outside the enum.
const char* FirmwareWorkerStateName(FirmwareWorkerState state) {
  switch (state) {
    case S::IDLE: return "IDLE";
    case S::PAUSED: return "PAUSED";
    case S::REQUEST_POSTED: return "REQUEST_POSTED";
    case S::ANSWER_HOLD: return "ANSWER_HOLD";
    case S::ANSWER_HELD: return "ANSWER_HELD";
    case S::ANSWER_WAIT: return "ANSWER_WAIT";
    case S::REQUEST_DONE: return "REQUEST_DONE";
    case S::REQUEST_FAILED: return "REQUEST_FAILED";
    case S::TOUCH_REPORT: return "TOUCH_REPORT";
    case S::TOUCH_LOOP: return "TOUCH_LOOP";
    case S::TOUCH_LEAVE: return "TOUCH_LEAVE";
  }
  return "?";
}

const char* FirmwareWorkerEventName(FirmwareWorkerEvent event) {
  switch (event) {
    case E::PAUSE: return "PAUSE";
    case E::REQUEST_HANDED_OVER: return "REQUEST_HANDED_OVER";
    case E::REQUEST_WRITTEN: return "REQUEST_WRITTEN";
    case E::REQUEST_SENT: return "REQUEST_SENT";
    case E::ANSWER_COMPLETE: return "ANSWER_COMPLETE";
    case E::WRITE_TAKEN: return "WRITE_TAKEN";
    case E::READ_DONE: return "READ_DONE";
    case E::REQUEST_WITHDRAWN: return "REQUEST_WITHDRAWN";
    case E::TOUCH_REQUESTED: return "TOUCH_REQUESTED";
    case E::TOUCH_ANSWERED: return "TOUCH_ANSWERED";
    case E::TOUCH_OVER: return "TOUCH_OVER";
    case E::PORT_LOST: return "PORT_LOST";
  }
  return "?";
}

// REQUEST_DONE and REQUEST_FAILED share one handler.
bool CFirmwareWorkerMachine::Handle(FirmwareWorkerEvent event) {
  Next to;
  switch (m_state) {
    case S::IDLE: to = HandleIdle(event); break;
    case S::PAUSED: to = HandlePaused(event); break;
    case S::REQUEST_POSTED: to = HandleRequestPosted(event); break;
    case S::ANSWER_HOLD: to = HandleAnswerHold(event); break;
    case S::ANSWER_HELD: to = HandleAnswerHeld(event); break;
    case S::ANSWER_WAIT: to = HandleAnswerWait(event); break;
    case S::REQUEST_DONE:
    case S::REQUEST_FAILED: to = HandleRequestOver(event); break;
    case S::TOUCH_REPORT: to = HandleTouchReport(event); break;
    case S::TOUCH_LOOP: to = HandleTouchLoop(event); break;
    case S::TOUCH_LEAVE: to = HandleTouchLeave(event); break;
  }
  // A rejected event changes nothing and skips the sink; Dispatch relies on this false.
  if (!to) return false;
  const S from = m_state;
  Enter(from, *to);
  // The sink may be empty; it gets the old state, the event and the new one after the state has
  // changed.
  if (m_sink) m_sink(from, event, *to);
  return true;
}

void CFirmwareWorkerMachine::Enter(FirmwareWorkerState from, FirmwareWorkerState to) {
  // A held answer keeps the hold's time; only a fresh hold or leave starts the clock. A
  // leave between two touch requests has no answer to wait for.
  if (to == S::ANSWER_HOLD) m_uDeadline = m_clock.TickCount() + static_cast<uint32_t>(m_iHoldMs);
  // A leave from TOUCH_LOOP gets the current tick as its deadline, so it has no time left at once.
  if (to == S::TOUCH_LEAVE)
    m_uDeadline = m_clock.TickCount() +
                  (from == S::TOUCH_REPORT ? static_cast<uint32_t>(m_iLeaveMs) : 0u);
  m_state = to;
}

// False for the states still expecting a report or a deadline: the three answer states,
// TOUCH_REPORT and TOUCH_LEAVE.
bool CFirmwareWorkerMachine::Resting() const {
  switch (m_state) {
    case S::IDLE:
    case S::PAUSED:
    case S::REQUEST_POSTED:
    case S::REQUEST_DONE:
    case S::REQUEST_FAILED:
    case S::TOUCH_LOOP:
      return true;
    case S::ANSWER_HOLD:
    case S::ANSWER_HELD:
    case S::ANSWER_WAIT:
    case S::TOUCH_REPORT:
    case S::TOUCH_LEAVE:
      return false;
  }
  return true;
}

// True from the hand-over until the caller withdraws, including the two outcome states.
bool CFirmwareWorkerMachine::CommandInFlight() const {
  switch (m_state) {
    case S::REQUEST_POSTED:
    case S::ANSWER_HOLD:
    case S::ANSWER_HELD:
    case S::ANSWER_WAIT:
    case S::REQUEST_DONE:
    case S::REQUEST_FAILED:
      return true;
    case S::IDLE:
    case S::PAUSED:
    case S::TOUCH_REPORT:
    case S::TOUCH_LOOP:
    case S::TOUCH_LEAVE:
      return false;
  }
  return false;
}

// REQUEST_FAILED does not count as written, and neither does REQUEST_POSTED; REQUEST_DONE does,
// since REQUEST_SENT reaches it straight from the post.
bool CFirmwareWorkerMachine::Written() const {
  return m_state == S::ANSWER_HOLD || m_state == S::ANSWER_HELD ||
         m_state == S::ANSWER_WAIT || m_state == S::REQUEST_DONE;
}

int CFirmwareWorkerMachine::TimeLeftMs() const {
  if (m_state != S::ANSWER_HOLD && m_state != S::ANSWER_HELD && m_state != S::TOUCH_LEAVE)
    return 0;
  // Tick counts wrap; the difference does not.
  const auto left = static_cast<int32_t>(m_uDeadline - m_clock.TickCount());
  return left > 0 ? left : 0;
}

// Only PAUSE and TOUCH_REQUESTED leave IDLE, so a request can be handed over only after a pause.
Next CFirmwareWorkerMachine::HandleIdle(FirmwareWorkerEvent event) {
  switch (event) {
    case E::PAUSE: return S::PAUSED;
    case E::TOUCH_REQUESTED: return S::TOUCH_REPORT;
    case E::REQUEST_HANDED_OVER:
    case E::REQUEST_WRITTEN:
    case E::REQUEST_SENT:
    case E::ANSWER_COMPLETE:
    case E::WRITE_TAKEN:
    case E::READ_DONE:
    case E::REQUEST_WITHDRAWN:
    case E::TOUCH_ANSWERED:
    case E::TOUCH_OVER:
    case E::PORT_LOST:
      return {};
  }
  return {};
}

Next CFirmwareWorkerMachine::HandlePaused(FirmwareWorkerEvent event) {
  switch (event) {
    // Run's hand-over fails unless Park reached PAUSED first.
    case E::REQUEST_HANDED_OVER: return S::REQUEST_POSTED;
    case E::REQUEST_WITHDRAWN: return S::IDLE;  // the worker did not park in time
    // Reports read in the pass the pause interrupted change nothing.
    case E::PAUSE:
    case E::REQUEST_WRITTEN:
    case E::REQUEST_SENT:
    case E::ANSWER_COMPLETE:
    case E::WRITE_TAKEN:
    case E::READ_DONE:
    case E::TOUCH_REQUESTED:
    case E::TOUCH_ANSWERED:
    case E::TOUCH_OVER:
    case E::PORT_LOST:
      return {};
  }
  return {};
}

Next CFirmwareWorkerMachine::HandleRequestPosted(FirmwareWorkerEvent event) {
  switch (event) {
    // REQUEST_WRITTEN starts a hold with its deadline; REQUEST_SENT ends the request as done at
    // once.
    case E::REQUEST_WRITTEN: return S::ANSWER_HOLD;
    case E::REQUEST_SENT: return S::REQUEST_DONE;
    case E::PORT_LOST: return S::REQUEST_FAILED;
    case E::REQUEST_WITHDRAWN: return S::IDLE;
    // Not yet written: no report can answer it.
    case E::PAUSE:
    case E::REQUEST_HANDED_OVER:
    case E::ANSWER_COMPLETE:
    case E::WRITE_TAKEN:
    case E::READ_DONE:
    case E::TOUCH_REQUESTED:
    case E::TOUCH_ANSWERED:
    case E::TOUCH_OVER:
      return {};
  }
  return {};
}

Next CFirmwareWorkerMachine::HandleAnswerHold(FirmwareWorkerEvent event) {
  switch (event) {
    // A completion during the hold is kept in ANSWER_HELD; the worker signals it when WRITE_TAKEN
    // or the deadline moves the state to ANSWER_WAIT, so it stays separate from the write's own
    // signal.
    case E::ANSWER_COMPLETE:
    case E::TOUCH_ANSWERED:
      return S::ANSWER_HELD;
    case E::WRITE_TAKEN: return S::ANSWER_WAIT;
    // A read moves on only once the hold's deadline has passed; before that it changes nothing.
    case E::READ_DONE: return TimeOver() ? Next(S::ANSWER_WAIT) : Next();
    case E::REQUEST_WITHDRAWN: return S::IDLE;
    case E::PORT_LOST: return S::REQUEST_FAILED;
    case E::PAUSE:
    case E::REQUEST_HANDED_OVER:
    case E::REQUEST_WRITTEN:
    case E::REQUEST_SENT:
    case E::TOUCH_REQUESTED:
    case E::TOUCH_OVER:
      return {};
  }
  return {};
}

Next CFirmwareWorkerMachine::HandleAnswerHeld(FirmwareWorkerEvent event) {
  switch (event) {
    case E::WRITE_TAKEN: return S::ANSWER_WAIT;
    case E::READ_DONE: return TimeOver() ? Next(S::ANSWER_WAIT) : Next();
    case E::REQUEST_WITHDRAWN: return S::IDLE;
    case E::PORT_LOST: return S::REQUEST_FAILED;
    // One held completion is signalled; more change nothing until then.
    case E::ANSWER_COMPLETE:
    case E::TOUCH_ANSWERED:
    case E::PAUSE:
    case E::REQUEST_HANDED_OVER:
    case E::REQUEST_WRITTEN:
    case E::REQUEST_SENT:
    case E::TOUCH_REQUESTED:
    case E::TOUCH_OVER:
      return {};
  }
  return {};
}

Next CFirmwareWorkerMachine::HandleAnswerWait(FirmwareWorkerEvent event) {
  switch (event) {
    // Each completion is told to the caller, who decides whether it was its own answer.
    case E::ANSWER_COMPLETE:
    case E::TOUCH_ANSWERED:
      // Staying in ANSWER_WAIT still counts as a transition, so the sink fires and every
      // completion is signalled.
      return S::ANSWER_WAIT;
    case E::REQUEST_WITHDRAWN: return S::IDLE;
    case E::PORT_LOST: return S::REQUEST_FAILED;
    case E::PAUSE:
    case E::REQUEST_HANDED_OVER:
    case E::REQUEST_WRITTEN:
    case E::REQUEST_SENT:
    case E::WRITE_TAKEN:
    case E::READ_DONE:
    case E::TOUCH_REQUESTED:
    case E::TOUCH_OVER:
      return {};
  }
  return {};
}

// REQUEST_DONE and REQUEST_FAILED: the outcome is told; only the caller ends them.
Next CFirmwareWorkerMachine::HandleRequestOver(FirmwareWorkerEvent event) {
  // PORT_LOST is ignored here: the outcome stands until withdrawn.
  switch (event) {
    case E::REQUEST_WITHDRAWN: return S::IDLE;
    case E::PAUSE:
    case E::REQUEST_HANDED_OVER:
    case E::REQUEST_WRITTEN:
    case E::REQUEST_SENT:
    case E::ANSWER_COMPLETE:
    case E::WRITE_TAKEN:
    case E::READ_DONE:
    case E::TOUCH_REQUESTED:
    case E::TOUCH_ANSWERED:
    case E::TOUCH_OVER:
    case E::PORT_LOST:
      return {};
  }
  return {};
}

Next CFirmwareWorkerMachine::HandleTouchReport(FirmwareWorkerEvent event) {
  switch (event) {
    case E::TOUCH_ANSWERED:
    // A lost port ends the touch request but not the touch, which waits in TOUCH_LOOP.
    case E::PORT_LOST:
      return S::TOUCH_LOOP;
    // Leaving from here takes the full leave time, to take the answer to the touch request already
    // sent.
    case E::PAUSE: return S::TOUCH_LEAVE;
    case E::REQUEST_HANDED_OVER:
    case E::REQUEST_WRITTEN:
    case E::REQUEST_SENT:
    case E::ANSWER_COMPLETE:
    case E::WRITE_TAKEN:
    case E::READ_DONE:
    case E::REQUEST_WITHDRAWN:
    case E::TOUCH_REQUESTED:
    case E::TOUCH_OVER:
      return {};
  }
  return {};
}

Next CFirmwareWorkerMachine::HandleTouchLoop(FirmwareWorkerEvent event) {
  switch (event) {
    case E::TOUCH_REQUESTED: return S::TOUCH_REPORT;
    // TOUCH_OVER is the only way out of the loop other than a pause.
    case E::TOUCH_OVER: return S::IDLE;
    case E::PAUSE: return S::TOUCH_LEAVE;
    // The touch outlives a lost port: once it reopens, the panel is asked again.
    case E::PORT_LOST:
    case E::REQUEST_HANDED_OVER:
    case E::REQUEST_WRITTEN:
    case E::REQUEST_SENT:
    case E::ANSWER_COMPLETE:
    case E::WRITE_TAKEN:
    case E::READ_DONE:
    case E::REQUEST_WITHDRAWN:
    case E::TOUCH_ANSWERED:
      return {};
  }
  return {};
}

// Every exit goes to IDLE, not PAUSED, so a caller parking the worker must send PAUSE again;
// leaving also abandons the touch in OnTransition.
Next CFirmwareWorkerMachine::HandleTouchLeave(FirmwareWorkerEvent event) {
  switch (event) {
    case E::TOUCH_ANSWERED:
    case E::PORT_LOST:
      return S::IDLE;
    // A read ends the leave only once its deadline has passed, which is at once for a leave
    // entered from TOUCH_LOOP.
    case E::READ_DONE: return TimeOver() ? Next(S::IDLE) : Next();
    // A caller that gave up parking leaves the leave to end by itself.
    case E::PAUSE:
    case E::REQUEST_HANDED_OVER:
    case E::REQUEST_WRITTEN:
    case E::REQUEST_SENT:
    case E::ANSWER_COMPLETE:
    case E::WRITE_TAKEN:
    case E::REQUEST_WITHDRAWN:
    case E::TOUCH_REQUESTED:
    case E::TOUCH_OVER:
      return {};
  }
  return {};
}

}  // namespace kv
