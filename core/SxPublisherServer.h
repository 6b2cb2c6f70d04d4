#pragma once

#include <juce_core/juce_core.h>

// Where the online services reach the publisher's web server, read from the
// main settings:
//   "PublisherServer"             base address: scheme, host and optional port,
//                                 no path ("https://www.korvalin.com" by default)
//   "PublisherConnectTimeoutMs"   time allowed to connect and to receive the
//                                 answer's head (default 10000)
//   "PublisherTransferTimeoutMs"  time allowed for a whole answer (default 30000)
// A base is taken only when it is https, or plain http to a loopback host
// (127.0.0.0/8, "localhost", "[::1]"); any other value switches the online
// services off instead of sending anything in clear over the network.
struct SxPublisherServer
{
    static constexpr const char* baseKey = "PublisherServer";
    static constexpr const char* connectTimeoutKey = "PublisherConnectTimeoutMs";
    static constexpr const char* transferTimeoutKey = "PublisherTransferTimeoutMs";
    static constexpr const char* defaultBase = "https://www.korvalin.com";
    static constexpr int defaultConnectTimeoutMs = 10000;
    static constexpr int defaultTransferTimeoutMs = 30000;

    // Lower-cased "scheme://host[:port]" when the text is an acceptable base,
    // else empty.
    static juce::String acceptedBase(const juce::String& text);
    static bool isLoopbackHost(const juce::String& host);

    // The defaults when settings is null or holds no value for a key.
    static SxPublisherServer fromSettings(const juce::PropertySet* settings);

    bool isEnabled() const { return base.isNotEmpty(); }

    // base + path (path starting with "/"); an empty URL when disabled.
    juce::URL addressFor(const juce::String& path) const;

    juce::String base { defaultBase };
    int connectTimeoutMs = defaultConnectTimeoutMs;
    int transferTimeoutMs = defaultTransferTimeoutMs;
};
