#pragma once

#include "gpu/GPUImageOutput.h"

#include <juce_core/juce_core.h>

// Several member nodes behind one graph node. The group's input goes to its
// initial members (entryFilters); its output is its terminal member's
// (exitFilter). The group owns its members and deletes them in cleanup.
class GPUImageFilterGroup : public GPUImageOutput
{
public:
    ~GPUImageFilterGroup() override;

    bool frameReady() override;
    void setInputTexture(GLuint texture, int inputIndex) override;
    int freeInputIndex() override;
    void setInputSize(const SxPoint& size, int inputIndex) override;
    void setInputRotation(GpuInputRotation rotation, int inputIndex) override;
    void finishProcessing() override;

    void cleanup() override;
    void addTargetAtIndex(GPUImageInput* target, int inputIndex) override;
    void addTarget(GPUImageInput* target) override;
    void removeTarget(GPUImageInput* target) override;
    void removeAllTargets() override;
    void fixProcessingSize(const SxPoint& size) override;
    uint8_t* readPixels(int& rowStride) override;
    void freeReadPixels() override;
    bool readPixelsInto(SxImageRgbaBytes& raster) override;
    SxPoint outputSize() override;

    // Cleans up and deletes every member; the member lists are emptied.
    virtual void deleteAllFilters();
    virtual void setIgnoredTarget(GPUImageInput* target);

    // The group takes ownership.
    void addMember(GPUImageOutput* member);
    GPUImageOutput* memberAt(int index) const { return filters[index]; }
    void addInitialFilter(GPUImageOutput* member) { entryFilters.addIfNotAlreadyThere(member); }
    void setTerminalFilter(GPUImageOutput* member) { exitFilter = member; }

    juce::Array<GPUImageOutput*> filters;
    juce::Array<GPUImageOutput*> entryFilters;
    GPUImageOutput* exitFilter = nullptr;
    GPUImageOutput* ignoredInputFilter = nullptr;
    juce::String name;
};
