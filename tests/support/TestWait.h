// Waiting in tests: always bounded, with the event loop running meanwhile.
#pragma once

#include <functional>

// Runs the event loop until Done() holds or TimeoutMs pass; returns Done().
bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs = 15000);

// Lets the event loop run for Ms, to see that something does not happen.
void Settle(int Ms = 100);
