#pragma once

#include <functional>

// Waiting on the message loop for something the test can observe, instead of
// running it for a fixed time: a slow or loaded machine delays timers, posted
// messages and X events by an unknown amount. The deadline only bounds a
// failing run, so it is generous.
namespace testloop
{
    constexpr int defaultTimeoutMs = 20000;

    // Runs the message loop in short turns until the condition holds or the
    // time is up. True when the condition held.
    bool runUntil(const std::function<bool()>& condition, int timeoutMs = defaultTimeoutMs);

    // Runs the message loop until every message posted before the call (a
    // button's triggerClick, an async update) has been delivered: messages
    // arrive in order, so a marker posted now arrives after them.
    bool runPostedMessages(int timeoutMs = defaultTimeoutMs);
}
