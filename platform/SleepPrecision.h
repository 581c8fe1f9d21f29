#pragma once
// How closely a thread's sleeps keep to their time (the backends' SystemClock.cpp).

namespace kv {

// Lets the calling thread's sleeps end close to when they are due: Linux otherwise adds up to
// 50 us of timer slack to each, which a thread that sleeps on every request pays each time.
// Does nothing where the OS has no such setting.
void TightenSleepsOfThisThread();

}  // namespace kv
