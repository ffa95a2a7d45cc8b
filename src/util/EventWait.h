#pragma once
// Waits that keep the GUI thread alive: they sleep inside the Qt event loop
// until an event arrives or a precise (sub-millisecond) wake-up fires, so a
// reply posted to the GUI thread is seen at once and an idle wait costs no CPU.
#include <chrono>
#include <functional>

using SteadyClock = std::chrono::steady_clock;

// Pumps the event loop until done() is true, the deadline passes or the
// application is terminating. Returns done() as last seen.
bool PumpUntil(const std::function<bool()>& done, SteadyClock::time_point deadline);
bool PumpUntil(const std::function<bool()>& done, std::chrono::microseconds timeout);

// Processes events for the given time (or until termination).
void WaitPumping(int milliseconds);

// Milliseconds since an arbitrary start, wrapping at 32 bits like a system tick.
uint32_t TickCount();
