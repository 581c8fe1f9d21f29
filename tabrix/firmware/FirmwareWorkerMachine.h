#pragma once
// Where the firmware link stands, as a state machine: the worker's reads and writes and the
// one command a caller has in flight. One handler per state, every state and event named,
// every transition reported (the link writes it to the memory log). The machine only
// decides; the worker does the I/O that the state calls for, and both the worker and the
// caller tell the machine what happened (caller events: PAUSE, REQUEST_HANDED_OVER,
// REQUEST_WITHDRAWN).
//
//   IDLE --PAUSE--> PAUSED --REQUEST_HANDED_OVER--> REQUEST_POSTED --REQUEST_SENT--> REQUEST_DONE
//                                                   |
//                                            REQUEST_WRITTEN
//                                                   v
//        ANSWER_HOLD ---ANSWER_COMPLETE / TOUCH_ANSWERED---> ANSWER_HELD
//             |  WRITE_TAKEN / hold time over                     |
//             v                                                   v
//        ANSWER_WAIT <------- WRITE_TAKEN / hold time over -------+
//        (each ANSWER_COMPLETE / TOUCH_ANSWERED signals the caller again)
//
//   PORT_LOST in REQUEST_POSTED or an ANSWER_ state: REQUEST_FAILED.
//   REQUEST_WITHDRAWN from PAUSED, a request or answer state, REQUEST_DONE or
//   REQUEST_FAILED: IDLE.
//
//   IDLE/TOUCH_LOOP ---TOUCH_REQUESTED---> TOUCH_REPORT ---TOUCH_ANSWERED/PORT_LOST---> TOUCH_LOOP
//   TOUCH_LOOP/TOUCH_REPORT ---PAUSE---> TOUCH_LEAVE ---answer, PORT_LOST or time over---> IDLE
//   TOUCH_LOOP ---TOUCH_OVER---> IDLE
//
// A leave from TOUCH_REPORT waits for the answer to the touch request still out; a leave
// from TOUCH_LOOP has none to wait for and is over at once.
//
// Not thread-safe: the link serialises the events of its worker and its callers.
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/Clock.h"

namespace kv {

enum class FirmwareWorkerState : uint8_t {
  IDLE,            // reads reports as they come; starts touch reporting when wanted
  PAUSED,          // a caller is parking the worker for a command: no pass runs
  REQUEST_POSTED,  // the caller's request waits for the worker's next pass to write it
  ANSWER_HOLD,     // request written; the caller has not yet taken the write result
  ANSWER_HELD,     // ... and its answer arrived meanwhile: signalled once the result is taken
  ANSWER_WAIT,     // reads until the caller withdraws the request
  REQUEST_DONE,    // a request without an answer went out; the caller withdraws it
  REQUEST_FAILED,  // the request's write or read failed; the caller withdraws it
  TOUCH_REPORT,    // the worker's own touch report request is out; reads its answer
  TOUCH_LOOP,      // between two touch report requests of one touch
  TOUCH_LEAVE,     // a command came during touch reporting: takes the outstanding answer
};

enum class FirmwareWorkerEvent : uint8_t {
  PAUSE,              // caller: park the worker for a command
  REQUEST_HANDED_OVER,  // caller: the request is handed over
  REQUEST_WRITTEN,    // a request's report went out and its answer is awaited
  REQUEST_SENT,       // a request's report went out and it has no answer
  ANSWER_COMPLETE,    // a report completed the awaited answer
  WRITE_TAKEN,        // the caller took the write result
  READ_DONE,          // a read ended with nothing else to tell (time-outs are checked here)
  REQUEST_WITHDRAWN,  // caller: the request is over for it
  TOUCH_REQUESTED,    // the touch report request went out
  TOUCH_ANSWERED,     // its answer arrived (which completes an awaited answer as well)
  TOUCH_OVER,         // the touch ended between two requests
  PORT_LOST,          // the port closed or failed, the panel went away or the worker stops
};

const char* FirmwareWorkerStateName(FirmwareWorkerState state);
const char* FirmwareWorkerEventName(FirmwareWorkerEvent event);

class CFirmwareWorkerMachine {
 public:
  using TransitionSink =
      std::function<void(FirmwareWorkerState from, FirmwareWorkerEvent event,
                          FirmwareWorkerState to)>;

  // holdMs: how long the answer is held for the caller to take the write result;
  // leaveMs: how long a leave waits for the answer to the outstanding touch request.
  CFirmwareWorkerMachine(Clock& clock, int holdMs, int leaveMs, TransitionSink sink = {})
      : m_clock(clock), m_iHoldMs(holdMs), m_iLeaveMs(leaveMs), m_sink(std::move(sink)) {}

  // True when the event made a transition (a signalling answer in ANSWER_WAIT is one,
  // although the state stays).
  bool Handle(FirmwareWorkerEvent event);
  FirmwareWorkerState State() const { return m_state; }
  // The worker parks between passes only in these; in the others it steps until it rests.
  bool Resting() const;
  // A caller's request is handed over and not yet withdrawn.
  bool CommandInFlight() const;
  // The request went out (the write result the caller waits for first).
  bool Written() const;
  // A caller is parking the worker (a leave runs only for one).
  bool Paused() const {
    return m_state == FirmwareWorkerState::PAUSED || m_state == FirmwareWorkerState::TOUCH_LEAVE;
  }
  // Milliseconds left of the current hold or leave (0 once over, or in other states).
  int TimeLeftMs() const;

 private:
  using S = FirmwareWorkerState;
  using E = FirmwareWorkerEvent;
  using Next = std::optional<S>;

  // Each handler returns the state the event leads to, or nothing when it changes nothing.
  Next HandleIdle(E event);
  Next HandlePaused(E event);
  Next HandleRequestPosted(E event);
  Next HandleAnswerHold(E event);
  Next HandleAnswerHeld(E event);
  Next HandleAnswerWait(E event);
  Next HandleRequestOver(E event);
  Next HandleTouchReport(E event);
  Next HandleTouchLoop(E event);
  Next HandleTouchLeave(E event);
  bool TimeOver() const { return TimeLeftMs() == 0; }
  void Enter(S from, S to);

  Clock& m_clock;
  int m_iHoldMs;
  int m_iLeaveMs;
  TransitionSink m_sink;
  S m_state = S::IDLE;
  uint32_t m_uDeadline = 0;  // tick count at which a hold or leave is over
};

}  // namespace kv
