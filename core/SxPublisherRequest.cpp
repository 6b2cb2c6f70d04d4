/*
 * Builds requests from a URL and the caller's header lines. openPublisherRequest passes those
 * lines through addPublisherRequestHeaders, and isPost decides both the HTTP command and whether
 * parameters travel in the body or the address.
 */
#include "core/SxPublisherRequest.h"

juce::String addPublisherRequestHeaders(const juce::String& callerHeaders, bool isPost)
{
    auto headers = callerHeaders;
    if (! isPost)
        return headers;
    // The caller's last line must be closed first, so "A: 1" becomes "A: 1", a line break, then
    // the keep-alive line.
    if (headers.isNotEmpty() && ! headers.endsWith("\r\n"))
        headers << "\r\n";
    headers << "Connection: keep-alive\r\n";
    return headers;
}

std::unique_ptr<juce::InputStream> openPublisherRequest(const juce::URL& url, bool isPost,
                                                        const juce::String& callerHeaders, int timeoutMs,
                                                        int* statusCode)
{
    const auto handling = isPost ? juce::URL::ParameterHandling::inPostData : juce::URL::ParameterHandling::inAddress;
    const auto options = juce::URL::InputStreamOptions(handling)
                             .withExtraHeaders(addPublisherRequestHeaders(callerHeaders, isPost))
                             .withConnectionTimeoutMs(timeoutMs)
                             .withStatusCode(statusCode)
                             .withHttpRequestCmd(isPost ? "POST" : "GET");
    return url.createInputStream(options);
}
