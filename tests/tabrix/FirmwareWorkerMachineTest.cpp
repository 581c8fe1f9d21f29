// The firmware worker's state machine on a fake clock: which event leads where from each
// state, the hold and leave times, what the link may ask of each state, and what the trace
// hears of each transition.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tabrix/firmware/FirmwareWorkerMachine.h"
#include "tests/support/FakeClock.h"

namespace kv {
namespace {

using S = FirmwareWorkerState;
using E = FirmwareWorkerEvent;

constexpr int HOLD_MS = 40;
constexpr int LEAVE_MS = 1000;

const S ALL_STATES[] = {S::IDLE,         S::PAUSED,         S::REQUEST_POSTED, S::ANSWER_HOLD,
                        S::ANSWER_HELD,  S::ANSWER_WAIT,    S::REQUEST_DONE,   S::REQUEST_FAILED,
                        S::TOUCH_REPORT, S::TOUCH_LOOP,     S::TOUCH_LEAVE};
const E ALL_EVENTS[] = {E::PAUSE,          E::REQUEST_HANDED_OVER,    E::REQUEST_WRITTEN,
                        E::REQUEST_SENT,   E::ANSWER_COMPLETE,   E::WRITE_TAKEN,
                        E::READ_DONE,      E::REQUEST_WITHDRAWN, E::TOUCH_REQUESTED,
                        E::TOUCH_ANSWERED, E::TOUCH_OVER,        E::PORT_LOST};

// The events that bring a fresh machine to `state`.
std::vector<E> PathTo(S state) {
  const std::vector<E> posted = {E::PAUSE, E::REQUEST_HANDED_OVER};
  auto then = [&](std::vector<E> more) {
    std::vector<E> path = posted;
    path.insert(path.end(), more.begin(), more.end());
    return path;
  };
  switch (state) {
    case S::IDLE: return {};
    case S::PAUSED: return {E::PAUSE};
    case S::REQUEST_POSTED: return posted;
    case S::ANSWER_HOLD: return then({E::REQUEST_WRITTEN});
    case S::ANSWER_HELD: return then({E::REQUEST_WRITTEN, E::ANSWER_COMPLETE});
    case S::ANSWER_WAIT: return then({E::REQUEST_WRITTEN, E::WRITE_TAKEN});
    case S::REQUEST_DONE: return then({E::REQUEST_SENT});
    case S::REQUEST_FAILED: return then({E::PORT_LOST});
    case S::TOUCH_REPORT: return {E::TOUCH_REQUESTED};
    case S::TOUCH_LOOP: return {E::TOUCH_REQUESTED, E::TOUCH_ANSWERED};
    case S::TOUCH_LEAVE: return {E::TOUCH_REQUESTED, E::PAUSE};
  }
  return {};
}

TEST(FirmwareWorkerMachineTest, EveryStateAndEventHasItsOwnName) {
  std::set<std::string> names;
  for (S s : ALL_STATES) names.insert(FirmwareWorkerStateName(s));
  for (E e : ALL_EVENTS) names.insert(FirmwareWorkerEventName(e));
  EXPECT_EQ(names.size(), std::size(ALL_STATES) + std::size(ALL_EVENTS));
  EXPECT_EQ(names.count("?"), 0u);
}

// Every state against every event, before any time has passed: the transitions that exist
// (a completion in ANSWER_WAIT is one, to the same state: the caller hears of it); every
// other pair is no transition and leaves the state as it is.
TEST(FirmwareWorkerMachineTest, TransitionTable) {
  struct Move {
    S from;
    E event;
    S to;
  } moves[] = {
      {S::IDLE, E::PAUSE, S::PAUSED},
      {S::IDLE, E::TOUCH_REQUESTED, S::TOUCH_REPORT},
      {S::PAUSED, E::REQUEST_HANDED_OVER, S::REQUEST_POSTED},
      {S::PAUSED, E::REQUEST_WITHDRAWN, S::IDLE},
      {S::REQUEST_POSTED, E::REQUEST_WRITTEN, S::ANSWER_HOLD},
      {S::REQUEST_POSTED, E::REQUEST_SENT, S::REQUEST_DONE},
      {S::REQUEST_POSTED, E::PORT_LOST, S::REQUEST_FAILED},
      {S::REQUEST_POSTED, E::REQUEST_WITHDRAWN, S::IDLE},
      {S::ANSWER_HOLD, E::ANSWER_COMPLETE, S::ANSWER_HELD},
      {S::ANSWER_HOLD, E::TOUCH_ANSWERED, S::ANSWER_HELD},
      {S::ANSWER_HOLD, E::WRITE_TAKEN, S::ANSWER_WAIT},
      {S::ANSWER_HOLD, E::REQUEST_WITHDRAWN, S::IDLE},
      {S::ANSWER_HOLD, E::PORT_LOST, S::REQUEST_FAILED},
      {S::ANSWER_HELD, E::WRITE_TAKEN, S::ANSWER_WAIT},
      {S::ANSWER_HELD, E::REQUEST_WITHDRAWN, S::IDLE},
      {S::ANSWER_HELD, E::PORT_LOST, S::REQUEST_FAILED},
      {S::ANSWER_WAIT, E::ANSWER_COMPLETE, S::ANSWER_WAIT},
      {S::ANSWER_WAIT, E::TOUCH_ANSWERED, S::ANSWER_WAIT},
      {S::ANSWER_WAIT, E::REQUEST_WITHDRAWN, S::IDLE},
      {S::ANSWER_WAIT, E::PORT_LOST, S::REQUEST_FAILED},
      {S::REQUEST_DONE, E::REQUEST_WITHDRAWN, S::IDLE},
      {S::REQUEST_FAILED, E::REQUEST_WITHDRAWN, S::IDLE},
      {S::TOUCH_REPORT, E::TOUCH_ANSWERED, S::TOUCH_LOOP},
      {S::TOUCH_REPORT, E::PORT_LOST, S::TOUCH_LOOP},
      {S::TOUCH_REPORT, E::PAUSE, S::TOUCH_LEAVE},
      {S::TOUCH_LOOP, E::TOUCH_REQUESTED, S::TOUCH_REPORT},
      {S::TOUCH_LOOP, E::TOUCH_OVER, S::IDLE},
      {S::TOUCH_LOOP, E::PAUSE, S::TOUCH_LEAVE},
      {S::TOUCH_LEAVE, E::TOUCH_ANSWERED, S::IDLE},
      {S::TOUCH_LEAVE, E::PORT_LOST, S::IDLE},
  };
  for (S from : ALL_STATES) {
    for (E event : ALL_EVENTS) {
      const Move* move = nullptr;
      for (const Move& m : moves)
        if (m.from == from && m.event == event) move = &m;
      test::CFakeClock clock;
      CFirmwareWorkerMachine machine(clock, HOLD_MS, LEAVE_MS);
      for (E step : PathTo(from)) ASSERT_TRUE(machine.Handle(step));
      ASSERT_EQ(machine.State(), from);
      EXPECT_EQ(machine.Handle(event), move != nullptr)
          << FirmwareWorkerStateName(from) << " + " << FirmwareWorkerEventName(event);
      EXPECT_EQ(machine.State(), move ? move->to : from)
          << FirmwareWorkerStateName(from) << " + " << FirmwareWorkerEventName(event);
    }
  }
}

// What the link reads off each state: whether the worker parks there between passes,
// whether a caller's request is handed over (touch reporting waits, self-test records are
// taken), whether its write went out, and whether a caller is parking the worker.
TEST(FirmwareWorkerMachineTest, WhatEachStateTellsTheLink) {
  struct Row {
    S state;
    bool resting, inFlight, written, paused;
  } rows[] = {
      {S::IDLE, true, false, false, false},
      {S::PAUSED, true, false, false, true},
      {S::REQUEST_POSTED, true, true, false, false},
      {S::ANSWER_HOLD, false, true, true, false},
      {S::ANSWER_HELD, false, true, true, false},
      {S::ANSWER_WAIT, false, true, true, false},
      {S::REQUEST_DONE, true, true, true, false},
      {S::REQUEST_FAILED, true, true, false, false},
      {S::TOUCH_REPORT, false, false, false, false},
      {S::TOUCH_LOOP, true, false, false, false},
      {S::TOUCH_LEAVE, false, false, false, true},
  };
  ASSERT_EQ(std::size(rows), std::size(ALL_STATES));
  for (const Row& r : rows) {
    SCOPED_TRACE(FirmwareWorkerStateName(r.state));
    test::CFakeClock clock;
    CFirmwareWorkerMachine machine(clock, HOLD_MS, LEAVE_MS);
    for (E step : PathTo(r.state)) machine.Handle(step);
    ASSERT_EQ(machine.State(), r.state);
    EXPECT_EQ(machine.Resting(), r.resting);
    EXPECT_EQ(machine.CommandInFlight(), r.inFlight);
    EXPECT_EQ(machine.Written(), r.written);
    EXPECT_EQ(machine.Paused(), r.paused);
  }
}

// The hold lasts the poll time from the write; an answer held meanwhile does not extend it.
TEST(FirmwareWorkerMachineTest, HoldEndsAfterItsTimeEvenWithAnAnswerHeld) {
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "held" : "holding");
    test::CFakeClock clock;
    clock.Advance(5);
    CFirmwareWorkerMachine machine(clock, HOLD_MS, LEAVE_MS);
    for (E step : PathTo(S::ANSWER_HOLD)) machine.Handle(step);
    EXPECT_EQ(machine.TimeLeftMs(), HOLD_MS);
    clock.Advance(30);
    if (held) machine.Handle(E::ANSWER_COMPLETE);
    const S holding = held ? S::ANSWER_HELD : S::ANSWER_HOLD;
    EXPECT_FALSE(machine.Handle(E::READ_DONE));
    EXPECT_EQ(machine.TimeLeftMs(), HOLD_MS - 30);
    clock.Advance(HOLD_MS - 31);
    EXPECT_FALSE(machine.Handle(E::READ_DONE));
    EXPECT_EQ(machine.State(), holding);
    clock.Advance(1);
    EXPECT_EQ(machine.TimeLeftMs(), 0);
    EXPECT_TRUE(machine.Handle(E::READ_DONE));
    EXPECT_EQ(machine.State(), S::ANSWER_WAIT);
    EXPECT_EQ(machine.TimeLeftMs(), 0);
  }
}

TEST(FirmwareWorkerMachineTest, LeaveGivesUpOnTheTouchAnswerAfterItsTimeAcrossTheTickWrap) {
  test::CFakeClock clock;
  clock.Advance(UINT32_MAX - 500);  // the tick count wraps during the leave
  CFirmwareWorkerMachine machine(clock, HOLD_MS, LEAVE_MS);
  machine.Handle(E::TOUCH_REQUESTED);
  machine.Handle(E::PAUSE);
  ASSERT_EQ(machine.State(), S::TOUCH_LEAVE);
  clock.Advance(LEAVE_MS - 1);
  EXPECT_FALSE(machine.Handle(E::READ_DONE));
  EXPECT_EQ(machine.TimeLeftMs(), 1);
  clock.Advance(1);
  EXPECT_TRUE(machine.Handle(E::READ_DONE));
  EXPECT_EQ(machine.State(), S::IDLE);
}

TEST(FirmwareWorkerMachineTest, SinkHearsEachTransitionOnce) {
  test::CFakeClock clock;
  std::vector<std::string> heard;
  CFirmwareWorkerMachine machine(clock, HOLD_MS, LEAVE_MS, [&](S from, E event, S to) {
    heard.push_back(std::string(FirmwareWorkerStateName(from)) + ">" +
                    FirmwareWorkerEventName(event) + ">" + FirmwareWorkerStateName(to));
  });
  // A leave between two touch requests has no answer to wait for: the first read ends it.
  // Each completion in ANSWER_WAIT is heard, although the state stays.
  for (E e : {E::READ_DONE, E::TOUCH_REQUESTED, E::READ_DONE, E::TOUCH_ANSWERED, E::PAUSE,
              E::READ_DONE, E::PAUSE, E::PAUSE, E::REQUEST_HANDED_OVER, E::REQUEST_WRITTEN,
              E::WRITE_TAKEN, E::ANSWER_COMPLETE, E::READ_DONE, E::TOUCH_ANSWERED,
              E::REQUEST_WITHDRAWN})
    machine.Handle(e);
  EXPECT_EQ(heard, (std::vector<std::string>{
                       "IDLE>TOUCH_REQUESTED>TOUCH_REPORT",
                       "TOUCH_REPORT>TOUCH_ANSWERED>TOUCH_LOOP",
                       "TOUCH_LOOP>PAUSE>TOUCH_LEAVE",
                       "TOUCH_LEAVE>READ_DONE>IDLE",
                       "IDLE>PAUSE>PAUSED",
                       "PAUSED>REQUEST_HANDED_OVER>REQUEST_POSTED",
                       "REQUEST_POSTED>REQUEST_WRITTEN>ANSWER_HOLD",
                       "ANSWER_HOLD>WRITE_TAKEN>ANSWER_WAIT",
                       "ANSWER_WAIT>ANSWER_COMPLETE>ANSWER_WAIT",
                       "ANSWER_WAIT>TOUCH_ANSWERED>ANSWER_WAIT",
                       "ANSWER_WAIT>REQUEST_WITHDRAWN>IDLE",
                   }));
}

}  // namespace
}  // namespace kv
