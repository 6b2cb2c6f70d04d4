#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Requests to the publisher's services. POST bodies are the framework's own
// (URL-encoded parameters followed by the raw post data with a Content-Type
// unless the headers hold one, and Content-length; or a multipart form with a
// random hexadecimal boundary when files are attached). The HTTP client sets
// Host from the URL; the only line added here is a well-formed keep-alive.
// GET requests carry nothing added.

// The extra header lines a request gets.
juce::String addPublisherRequestHeaders(const juce::String& callerHeaders, bool isPost);

// Opens the request: POST with the URL's parameters and files in the body,
// GET with them in the address. Null when the connection fails.
std::unique_ptr<juce::InputStream> openPublisherRequest(const juce::URL& url, bool isPost,
                                                        const juce::String& callerHeaders = {},
                                                        int timeoutMs = 10000, int* statusCode = nullptr);
