/*
 * Turns settings text into a checked server base address and two time-outs, and joins paths to
 * that base. fromSettings passes the stored address through acceptedBase, which yields an empty
 * string on refusal; an empty base is what isEnabled and addressFor treat as switched off. The
 * helpers above it check the host and port, working on text that is already lower-cased.
 */
#include "core/SxPublisherServer.h"

#include "core/SxPropertySet.h"
#include "core/SxUntrustedText.h"

namespace
{
    // Needs four parts of one to three digits, each at most 255, so "127.1" is not taken.
    // firstOctet is written only on success.
    bool isDottedQuad(const juce::String& host, int& firstOctet)
    {
        juce::StringArray parts;
        parts.addTokens(host, ".", {});
        if (parts.size() != 4)
            return false;
        for (int i = 0; i < 4; ++i)
        {
            const auto& part = parts[i];
            if (part.isEmpty() || part.length() > 3 || ! part.containsOnly("0123456789") || SxUntrustedText::readInt(part) > 255)
                return false;
        }
        firstOctet = SxUntrustedText::readInt(parts[0]);
        return true;
    }

    // Only lower-case letters are listed, so callers must lower-case the host first.
    bool isHostName(const juce::String& host)
    {
        if (host.isEmpty() || host.length() > 253 || host.startsWithChar('.') || host.startsWithChar('-'))
            return false;
        return host.containsOnly("abcdefghijklmnopqrstuvwxyz0123456789-.");
    }

    // The five-digit cap comes before the conversion, which keeps the number small enough for an
    // int.
    bool isPort(const juce::String& text)
    {
        return text.isNotEmpty() && text.length() <= 5 && text.containsOnly("0123456789")
               && SxUntrustedText::readInt(text) >= 1 && SxUntrustedText::readInt(text) <= 65535;
    }

    int readTimeout(const juce::PropertySet* settings, const char* key, int fallback)
    {
        if (settings == nullptr || ! settings->containsKey(key))
            return fallback;
        const auto value = SxPropertySet::readInt(*settings, key, fallback);
        // Zero and negative values give the fallback, and large ones stop at ten minutes: 700000
        // becomes 600000.
        return value > 0 ? juce::jmin(value, 600000) : fallback;
    }
}

bool SxPublisherServer::isLoopbackHost(const juce::String& host)
{
    const auto lower = host.toLowerCase();
    if (lower == "localhost" || lower == "[::1]")
        return true;
    int firstOctet = 0;
    return isDottedQuad(lower, firstOctet) && firstOctet == 127;
}

juce::String SxPublisherServer::acceptedBase(const juce::String& text)
{
    auto rest = text.trim();
    juce::String scheme;
    for (auto candidate : { "https", "http" })
        if (rest.startsWithIgnoreCase(juce::String(candidate) + "://"))
        {
            scheme = candidate;
            rest = rest.substring(scheme.length() + 3);
            break;
        }
    if (scheme.isEmpty())
        return {};

    // One closing slash is forgiven. A second one, a path, a query or a user name before "@" is
    // refused by the next test.
    if (rest.endsWithChar('/'))
        rest = rest.dropLastCharacters(1);
    if (rest.containsAnyOf("/?#@\\ \t\r\n"))
        return {};

    juce::String host = rest.toLowerCase(), port;
    if (host.startsWithChar('['))
    {
        const auto close = host.indexOfChar(']');
        if (close < 0)
            return {};
        // Whatever follows the bracket must be empty or start with a colon, so "[::1]8080" is
        // refused.
        port = host.substring(close + 1);
        host = host.substring(0, close + 1);
        if (port.isNotEmpty() && ! port.startsWithChar(':'))
            return {};
        port = port.substring(1);
        if (host != "[::1]")
            return {};
    }
    else if (host.containsChar(':'))
    {
        port = host.fromLastOccurrenceOf(":", false, false);
        host = host.upToLastOccurrenceOf(":", false, false);
        // A colon with nothing behind it is refused here, because an empty port further down means
        // that none was given.
        if (port.isEmpty())
            return {};
    }
    if (host != "[::1]" && ! isHostName(host))
        return {};
    if (port.isNotEmpty() && ! isPort(port))
        return {};
    // This test needs the host without its port, so it has to follow the split above.
    if (scheme == "http" && ! isLoopbackHost(host))
        return {};

    return scheme + "://" + host + (port.isNotEmpty() ? ":" + juce::String(SxUntrustedText::readInt(port)) : juce::String());
}

SxPublisherServer SxPublisherServer::fromSettings(const juce::PropertySet* settings)
{
    SxPublisherServer server;
    if (settings != nullptr && settings->containsKey(baseKey))
        server.base = acceptedBase(settings->getValue(baseKey));
    server.connectTimeoutMs = readTimeout(settings, connectTimeoutKey, defaultConnectTimeoutMs);
    server.transferTimeoutMs = readTimeout(settings, transferTimeoutKey, defaultTransferTimeoutMs);
    return server;
}

juce::URL SxPublisherServer::addressFor(const juce::String& path) const
{
    if (! isEnabled())
        return {};
    // The base has no trailing slash, so exactly one is put in when the path lacks it.
    return juce::URL(base + (path.startsWithChar('/') ? path : "/" + path));
}
