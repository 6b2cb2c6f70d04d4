/*
 * Builds the sign-up GET address and hands it to the caller's fetcher, turning the outcome into a
 * plain true or false.
 */
#include "core/SxNewsletterSignup.h"

namespace
{
    constexpr size_t maxAnswerBytes = 64 * 1024;
}

juce::URL makeNewsletterSignupRequest(const juce::String& email, const juce::String& message,
                                      const SxPublisherServer& server)
{
    const auto address = server.addressFor(newsletterSignupPath);
    // An empty URL here makes submitNewsletterSignup answer false before anything is fetched.
    if (address.isEmpty())
        return {};
    return address.withParameter("email", email).withParameter("message", message);
}

bool submitNewsletterSignup(const juce::String& email, const juce::String& message,
                            const SxPublisherServer& server, SxPublisherFetch& fetch)
{
    const auto request = makeNewsletterSignupRequest(email, message, server);
    if (request.isEmpty())
        return false;
    SxFetchLimits limits;
    limits.maxBytes = maxAnswerBytes;
    limits.connectTimeoutMs = server.connectTimeoutMs;
    limits.transferTimeoutMs = server.transferTimeoutMs;
    // Passing true keeps "email" and "message" in the address; without it the bare path would be
    // requested.
    return fetch.get(request.toString(true), limits).succeeded();
}
