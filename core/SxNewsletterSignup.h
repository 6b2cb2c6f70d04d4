#pragma once

#include "core/SxPublisherFetch.h"
#include "core/SxPublisherServer.h"

#include <juce_core/juce_core.h>

// Where the sign-up goes on the publisher's web server.
inline constexpr const char* newsletterSignupPath = "/style/js/newsletterparams.php";

// The sign-up request: an HTTP GET of "/style/js/newsletterparams.php" on the
// publisher's web server with "email" and "message", in that order, each
// URL-encoded. The message says where the address was typed. An empty URL
// while the online services are off.
juce::URL makeNewsletterSignupRequest(const juce::String& email, const juce::String& message,
                                      const SxPublisherServer& server);

// Sends the request on the calling thread (a sign-up thread, never the
// message thread) within the server's time-outs, reading at most 64 KB of the
// answer, whose body is dropped: only the status counts. True when the
// server answered 2xx. The address is never logged.
bool submitNewsletterSignup(const juce::String& email, const juce::String& message,
                            const SxPublisherServer& server, SxPublisherFetch& fetch);
