/*
 * Makes a chain of filters act as one node. Input calls go to entryFilters, those members run the
 * rest through their own target links, and targets, read-back and output size are all forwarded to
 * exitFilter. Only filters carries ownership, so a member given as entry or exit must also be
 * added with addMember to be deleted.
 */
#include "gpu/GPUImageFilterGroup.h"

#include "core/SxImageRgbaBytes.h"

GPUImageFilterGroup::~GPUImageFilterGroup()
{
    // Members not cleaned up still belong to the group.
    for (auto* member : filters)
        delete member;
}

bool GPUImageFilterGroup::frameReady()
{
    // Entry members run in list order, and the first failure ends the frame.
    for (auto* member : entryFilters)
        if (member != ignoredInputFilter && ! member->frameReady())
            return false;
    return true;
}

void GPUImageFilterGroup::setInputTexture(GLuint texture, int inputIndex)
{
    for (auto* member : entryFilters)
        member->setInputTexture(texture, inputIndex);
}

int GPUImageFilterGroup::freeInputIndex()
{
    // Only the first entry member is asked; the others receive the same index.
    return entryFilters.isEmpty() ? 0 : entryFilters.getFirst()->freeInputIndex();
}

void GPUImageFilterGroup::setInputSize(const SxPoint& size, int inputIndex)
{
    for (auto* member : entryFilters)
        member->setInputSize(size, inputIndex);
}

void GPUImageFilterGroup::setInputRotation(GpuInputRotation rotation, int inputIndex)
{
    for (auto* member : entryFilters)
        member->setInputRotation(rotation, inputIndex);
}

void GPUImageFilterGroup::finishProcessing()
{
    for (auto* member : entryFilters)
        member->finishProcessing();
}

void GPUImageFilterGroup::cleanup()
{
    deleteAllFilters();
    // The group's own override forwards to exitFilter, which is null by now, so the base version
    // is named to clear the group's own list.
    GPUImageOutput::removeAllTargets();
    deleteOutputTexture();
}

void GPUImageFilterGroup::addTargetAtIndex(GPUImageInput* target, int inputIndex)
{
    // Without a terminal filter the call has no effect, so setTerminalFilter must come before
    // targets are linked.
    if (exitFilter != nullptr)
        exitFilter->addTargetAtIndex(target, inputIndex);
}

void GPUImageFilterGroup::addTarget(GPUImageInput* target)
{
    if (exitFilter != nullptr)
        exitFilter->addTarget(target);
}

void GPUImageFilterGroup::removeTarget(GPUImageInput* target)
{
    if (exitFilter != nullptr)
        exitFilter->removeTarget(target);
}

void GPUImageFilterGroup::removeAllTargets()
{
    if (exitFilter != nullptr)
        exitFilter->removeAllTargets();
}

void GPUImageFilterGroup::fixProcessingSize(const SxPoint& size)
{
    // Goes to all members, not just the entry ones.
    for (auto* member : filters)
        member->fixProcessingSize(size);
}

uint8_t* GPUImageFilterGroup::readPixels(int& rowStride)
{
    return exitFilter != nullptr ? exitFilter->readPixels(rowStride) : nullptr;
}

void GPUImageFilterGroup::freeReadPixels()
{
    if (exitFilter != nullptr)
        exitFilter->freeReadPixels();
}

bool GPUImageFilterGroup::readPixelsInto(SxImageRgbaBytes& raster)
{
    return exitFilter != nullptr && exitFilter->readPixelsInto(raster);
}

SxPoint GPUImageFilterGroup::outputSize()
{
    return exitFilter != nullptr ? exitFilter->outputSize() : zeroFrameSize();
}

void GPUImageFilterGroup::deleteAllFilters()
{
    // All links are cut before the second loop deletes anything, so no member still lists a
    // deleted one as its target.
    for (auto* member : filters)
    {
        member->removeAllTargets();
        member->deleteOutputTexture();
    }
    removeAllTargets();
    deleteOutputTexture();

    for (auto* member : filters)
    {
        member->cleanup();
        delete member;
    }

    // The entry and exit pointers refer to deleted members now and must go too.
    filters.clear();
    entryFilters.clear();
    exitFilter = nullptr;
    ignoredInputFilter = nullptr;
}

void GPUImageFilterGroup::setIgnoredTarget(GPUImageInput* target)
{
    if (exitFilter != nullptr)
        exitFilter->ignoredTarget = target;
}

void GPUImageFilterGroup::addMember(GPUImageOutput* member)
{
    // A duplicate entry would be deleted twice.
    if (member != nullptr)
        filters.addIfNotAlreadyThere(member);
}
