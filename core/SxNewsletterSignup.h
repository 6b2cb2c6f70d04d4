#pragma once

#include "core/SxPublisherFetch.h"
#include "core/SxPublisherServer.h"

#include <juce_core/juce_core.h>

// The sign-up request: an HTTP GET of "/style/js/newsletterparams.php" on the
// publisher's web server with "email" and "message" ("InApp Email Signup:"
// followed by the product name), in that order. An empty URL while the
// online services are off.
juce::URL makeNewsletterSignupRequest(const juce::String& email, const juce::String& productName,
                                      const SxPublisherServer& server);

// Sends the request on the calling thread (the sign-up worker) within the
// server's time-outs; the answer's body is dropped. True when the server
// answered 2xx. The address is never logged.
bool submitNewsletterSignup(const juce::String& email, const juce::String& productName,
                            const SxPublisherServer& server, SxPublisherFetch& fetch);
