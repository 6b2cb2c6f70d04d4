/*
 * Gathers failure reasons in a list that belongs to the calling thread, so the setters need no
 * lock. A reason set on a worker thread must be taken on that same thread, because a take
 * elsewhere reads a different list. Taking joins the list into one text and empties it.
 */
#include "core/SxOperationError.h"

#include "core/SxPixelLimit.h"

namespace
{
    // Bounds the text when a loop of tiles or passes keeps failing.
    constexpr int maxReasonsKept = 8;

    struct OperationErrorText
    {
        juce::StringArray reasons;
    };

    OperationErrorText& threadOperationError()
    {
        thread_local OperationErrorText text;
        return text;
    }
}

void sxSetOperationError(const juce::String& reason)
{
    const auto trimmed = reason.trim();
    if (trimmed.isEmpty())
        return;
    auto& reasons = threadOperationError().reasons;
    // Once eight reasons are held, later ones are dropped, so the earliest causes survive.
    // Comparison is with the last reason alone: A, A keeps one, while A, B, A keeps all three.
    if (reasons.size() >= maxReasonsKept || (! reasons.isEmpty() && reasons[reasons.size() - 1] == trimmed))
        return;
    reasons.add(trimmed);
}

bool sxRefuse(const juce::String& reason)
{
    sxSetOperationError(reason);
    return false;
}

juce::String sxTakeOperationError()
{
    auto& reasons = threadOperationError().reasons;
    const auto joined = reasons.joinIntoString("; ");
    reasons.clear();
    return joined;
}

juce::String describeImageMemoryFailure(int width, int height)
{
    const juce::String times(juce::CharPointer_UTF8(" \xc3\x97 "));
    return "there was not enough memory for a " + juce::String(width) + times + juce::String(height) + " image";
}

void noteImageAllocationFailure(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0)
        return;
    const juce::String times(juce::CharPointer_UTF8(" \xc3\x97 "));
    // Under the default limit, 20000 x 10000 (200 million pixels) is reported as too large, and
    // 10000 x 10000 as a lack of memory.
    if (! SxPixelLimit::isAcceptableSize(width, height))
        sxSetOperationError("a " + juce::String(width) + times + juce::String(height)
                            + " image is larger than the program can hold");
    else
        sxSetOperationError(describeImageMemoryFailure((int) juce::jmin<int64_t>(width, INT32_MAX),
                                                       (int) juce::jmin<int64_t>(height, INT32_MAX)));
}
