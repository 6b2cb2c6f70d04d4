#pragma once

// The host side of the filter interface, as this plug-in and its test host see
// it: the parameter block a host image editor passes on every call,
// its callbacks and handle procedures, the selectors and the result codes.
// Plain C layout so that a host written in C can include it.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int16_t HostResult;

enum PluginSelector
{
    pluginSelectorAbout = 0,
    pluginSelectorParameters = 1,
    pluginSelectorPrepare = 2,
    pluginSelectorStart = 3,
    pluginSelectorContinue = 4,
    pluginSelectorFinish = 5
};

enum PluginResultCode
{
    pluginResultSuccess = 0,
    pluginResultOutOfMemory = -108,
    pluginResultUserCancelled = -128
};

enum HostImageMode
{
    hostImageModeGrey = 1,
    hostImageModeRgb = 3,
    hostImageModeGrey16 = 10,
    hostImageModeRgb16 = 11
};

// 16-bit rectangle; empty when bottom <= top or right <= left.
typedef struct HostRect16
{
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
} HostRect16;

typedef struct HostSize16
{
    int16_t height;
    int16_t width;
} HostSize16;

// 16.16 fixed point: 1.0 is 0x10000.
typedef int32_t HostFixed16_16;
enum { hostFixedOne = 0x10000 };

// Padding -1: the host replicates the edge pixels.
enum { hostPaddingReplicateEdge = -1 };

// The host's movable memory blocks.
typedef struct HostHandleOpaque* HostHandle;

typedef HostHandle (*HostNewHandleProc)(int32_t size);
typedef void (*HostDisposeHandleProc)(HostHandle handle);
typedef void* (*HostLockHandleProc)(HostHandle handle, uint8_t moveHigh);
typedef void (*HostUnlockHandleProc)(HostHandle handle);
typedef int32_t (*HostGetHandleSizeProc)(HostHandle handle);

typedef struct HostHandleProcs
{
    int16_t handleProcsVersion;
    int16_t numHandleProcs;
    HostNewHandleProc newProc;
    HostDisposeHandleProc disposeProc;
    HostLockHandleProc lockProc;
    HostUnlockHandleProc unlockProc;
    HostGetHandleSizeProc getSizeProc;
} HostHandleProcs;

// The record callbacks. Only advanceState is ever called; the others must be
// present for a filter run to go on.
typedef uint8_t (*HostAbortProc)(void);
typedef void (*HostProgressProc)(int32_t done, int32_t total);
typedef HostResult (*HostAdvanceStateProc)(void);
typedef HostResult (*HostDisplayPixelsProc)(const void* source, const HostRect16* sourceRect,
                                            int32_t destinationRow, int32_t destinationColumn,
                                            void* platformContext);

// The two descriptor suites through which settings are recorded and replayed.
typedef struct ReadDescriptorProcs ReadDescriptorProcs;
typedef struct WriteDescriptorProcs WriteDescriptorProcs;

typedef struct DescriptorParameters
{
    int16_t descriptorParametersVersion;
    int16_t playInfo;   // 1: the host shows the filter's dialog
    int16_t recordInfo; // 0: the dialog is optional on replay
    HostHandle descriptor;
    WriteDescriptorProcs* writeDescriptorProcs;
    ReadDescriptorProcs* readDescriptorProcs;
} DescriptorParameters;

// On Linux the host's window is an X11 window id; 0 for none.
typedef unsigned long HostWindowId;

typedef struct FilterRecord
{
    HostAbortProc abortProc;
    HostProgressProc progressProc;
    HostAdvanceStateProc advanceState;
    HostDisplayPixelsProc displayPixels;

    HostSize16 imageSize;
    int16_t planes;
    HostRect16 filterRect;

    HostRect16 inRect;
    int16_t inLoPlane;
    int16_t inHiPlane;
    void* inData;
    int32_t inRowBytes;

    HostRect16 outRect;
    int16_t outLoPlane;
    int16_t outHiPlane;
    void* outData;
    int32_t outRowBytes;

    uint8_t haveMask;
    HostRect16 maskRect;
    void* maskData;
    int32_t maskRowBytes;

    HostFixed16_16 inputRate;
    HostFixed16_16 maskRate;
    int16_t inputPadding;
    int16_t outputPadding;
    int16_t maskPadding;

    int16_t imageMode;

    void* iCCprofileData;
    int32_t iCCprofileSize;

    HostWindowId platformData;
    HostHandleProcs* handleProcs;
    DescriptorParameters* descriptorParameters;
} FilterRecord;

// The parameter block of the about selector.
typedef struct AboutRecord
{
    HostWindowId platformData;
} AboutRecord;

// The two entry points the library exports.
typedef void (*PluginMainProc)(int16_t selector, void* parameterBlock, intptr_t* data, int16_t* result);
typedef int (*PluginDialogProc)(HostWindowId window, uint32_t message, uintptr_t wordParameter,
                                intptr_t longParameter);

#ifdef __cplusplus
}
#endif
