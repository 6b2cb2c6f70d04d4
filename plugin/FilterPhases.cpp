/*
 * Splits a filter run over three host calls that share state. The lock and the returned settings
 * sit at module level because they must outlast a single call, while the action text and the
 * resultRead flag sit in the call's globals. startFilter resets that state, takes the lock and
 * writes the input record; continueFilter relies on the rectangles and buffers the request left in
 * the filter record; finishFilter stores the settings before it drops them and gives up the lock
 * last. Start and continue mostly back out by zeroing the rectangles and reporting a cancel.
 */
#include "FilterPhases.h"

#include "ExchangeFile.h"
#include "HandOffInputRecord.h"
#include "HandOffLock.h"
#include "HandOffResultRecord.h"
#include "PluginDispatch.h"
#include "RecordedAction.h"
#include "WatchDialog.h"

#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace
{
    // Module-wide between the phases of one run.
    HandOffLock handOffLock;
    // Filled by continueFilter and stored by finishFilter. Start empties it, so a run without a
    // result cannot record the settings of an earlier one.
    std::vector<char> returnedSettings;

    constexpr int16_t fallbackPlanes = 3;

    // Negative codes count as errors too: -128 becomes 0xFF80, which is not zero.
    bool isError(HostResult code) { return (uint16_t(code) & 0xFFFF) != 0; }

    bool offersCallbacks(const FilterRecord& record)
    {
        return record.abortProc != nullptr && record.progressProc != nullptr && record.advanceState != nullptr
            && record.displayPixels != nullptr;
    }

    // The cast drops the fraction towards zero: 101 at a scale of 0.5 is 50.5 and gives 50.
    int16_t scaled(int16_t coordinate, double scale) { return int16_t(coordinate * scale); }

    HostRect16 scaledRect(const HostRect16& rect, double scale)
    {
        return { scaled(rect.top, scale), scaled(rect.left, scale), scaled(rect.bottom, scale),
                 scaled(rect.right, scale) };
    }

    // Serves failures before the lock is taken as well as after, since release returns at once
    // when nothing is held.
    void failStart(PluginCall& call)
    {
        FilterPhases::clearRectangles(*call.filterRecord);
        *call.result = pluginResultUserCancelled;
        handOffLock.release();
    }

    // The view points into globals.actionText and copies nothing, so it must be used before that
    // buffer is freed.
    std::optional<std::string_view> replayedActionText(PluginCall& call)
    {
        const bool replay = RecordedAction::readRecordedAction(call);
        const PluginGlobals& globals = *call.globals;
        if (replay && globals.actionText != nullptr && globals.actionTextLength > 0)
            return std::string_view(globals.actionText, size_t(globals.actionTextLength));
        return std::nullopt;
    }
}

void FilterPhases::clearRectangles(FilterRecord& record)
{
    record.inRect = {};
    record.outRect = {};
    record.maskRect = {};
}

HostResult FilterPhases::requestWholeImage(FilterRecord& record, const HostRect16& rectangle, double scale)
{
    record.inRect = record.outRect = scaledRect(rectangle, scale);
    if (record.haveMask != 0)
        record.maskRect = scaledRect(record.filterRect, scale);
    // Both plane ends are inclusive: 3 planes ask for 0 to 2.
    record.inLoPlane = record.outLoPlane = 0;
    record.inHiPlane = record.outHiPlane = int16_t(record.planes - 1);
    record.inputRate = hostFixedOne;
    record.inputPadding = record.outputPadding = hostPaddingReplicateEdge;
    if (record.haveMask != 0)
    {
        record.maskRate = hostFixedOne;
        record.maskPadding = hostPaddingReplicateEdge;
    }
    return record.advanceState();
}

void FilterPhases::startFilter(PluginCall& call)
{
    FilterRecord& record = *call.filterRecord;
    PluginGlobals& globals = *call.globals;
    // Texts of an earlier run whose host skipped finish go now.
    std::free(globals.actionText);
    globals.actionText = nullptr;
    globals.actionTextLength = 0;
    globals.resultRead = 0;
    returnedSettings.clear();

    if (! offersCallbacks(record))
    {
        failStart(call);
        return;
    }
    record.advanceState();

    const HostRect16 wholeImage { 0, 0, record.imageSize.height, record.imageSize.width };
    record.inRect = record.outRect = wholeImage;
    record.inData = record.outData = nullptr;
    HostResult code = requestWholeImage(record, wholeImage, 1.0);
    if (isError(code))
    {
        // The host refused its own plane count, so the request is made once more for planes 0 to
        // 2. The changed count stays in the record.
        record.planes = fallbackPlanes;
        code = requestWholeImage(record, wholeImage, 1.0);
        if (isError(code))
        {
            *call.result = code;
            return;
        }
    }

    // One hand-off per user: a run that cannot take it writes nothing.
    if (! handOffLock.acquire(call.paths.lock))
    {
        failStart(call);
        return;
    }
    const auto actionText = replayedActionText(call);
    if (HandOffInputRecord::write(call.paths, record, actionText) != HandOffWriteStatus::written)
    {
        failStart(call);
        return;
    }

    WatchDialog::runPluginDialog(call);
    // Any other result leaves the lock held and the rectangles set, because continueFilter takes
    // its sizes from them.
    if (*call.result == pluginResultUserCancelled)
        failStart(call);
}

void FilterPhases::continueFilter(PluginCall& call)
{
    FilterRecord& record = *call.filterRecord;
    PluginGlobals& globals = *call.globals;
    // The flag goes up before the record is read, so neither a copied nor a broken result is read
    // a second time in the same run.
    if (globals.resultRead != 0)
        return;

    // Only the presence of this file counts here; the rows themselves come from paths.image.
    if (! ExchangeFile::openExisting(call.paths.data).isOpen())
    {
        globals.resultRead = 0;
        clearRectangles(record);
        *call.result = pluginResultUserCancelled;
        return;
    }
    globals.resultRead = 1;

    const int16_t width = int16_t(record.inRect.right - record.inRect.left);
    const int16_t height = int16_t(record.inRect.bottom - record.inRect.top);
    // Result rows are spaced by inRowBytes and the host's by outRowBytes. Both go to readInto so
    // that it can step through each side separately.
    const HostOutputArea output { record.outData, record.outRect.bottom - record.outRect.top, record.outRowBytes };
    HandOffResultRecord result;
    if (result.readInto(call.paths.image, record.inRowBytes, output) != HandOffReadStatus::read)
    {
        // A missing or broken result never reaches the host as a success.
        clearRectangles(record);
        *call.result = pluginResultUserCancelled;
        return;
    }
    returnedSettings = result.settingsText();

    // The host must see the filled rectangle during advanceState. Clearing before that call would
    // hand it an empty outRect.
    record.outRect = { 0, 0, height, width };
    record.inData = record.outData = nullptr;
    record.advanceState();
    clearRectangles(record);
    *call.result = pluginResultSuccess;
}

void FilterPhases::finishFilter(PluginCall& call)
{
    FilterRecord& record = *call.filterRecord;
    removeExchangeFiles(call.paths);
    WatchDialog::releaseApplication();
    // Must come before the clear below, since the view points into returnedSettings. It is empty
    // when no result was read.
    RecordedAction::storeRecordedAction(call, std::string_view(returnedSettings.data(), returnedSettings.size()));
    returnedSettings.clear();
    returnedSettings.shrink_to_fit();
    record.haveMask = 0;
    // The replayed text went out at start; it is not kept past the run.
    std::free(call.globals->actionText);
    // Nulled because startFilter frees this pointer again on the next run, and freeing null does
    // nothing.
    call.globals->actionText = nullptr;
    call.globals->actionTextLength = 0;
    // Comes last: once the lock is free, another run may write to the very paths that
    // removeExchangeFiles deletes.
    handOffLock.release();
}
