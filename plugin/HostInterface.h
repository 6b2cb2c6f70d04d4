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
// A descriptor is a host handle holding keyed values; a key is a
// four-character code read as a big-endian 32-bit number ('aeSA' is
// 0x61655341).
typedef uint32_t DescriptorKey;
typedef uint32_t DescriptorValueType;
enum { descriptorValueText = 0x54455854 }; // 'TEXT'

typedef struct DescriptorReaderOpaque* DescriptorReader;
typedef struct DescriptorWriterOpaque* DescriptorWriter;

// A slot for a value kind this plug-in never reads or writes; a complete host
// fills every slot.
typedef void (*DescriptorFurtherProc)(void);

// Opens a reader over a descriptor; keyList ends with a 0 key (an empty list:
// just the 0). None when the descriptor cannot be read.
typedef DescriptorReader (*OpenReadDescriptorProc)(HostHandle descriptor, const DescriptorKey* keyList);
// Closes the reader and disposes of the descriptor it read.
typedef HostResult (*CloseReadDescriptorProc)(DescriptorReader reader);
// Moves to the next key; false when there is none.
typedef uint8_t (*GetDescriptorKeyProc)(DescriptorReader reader, DescriptorKey* key, DescriptorValueType* type,
                                        int32_t* flags);
// The current key's text as a new handle that the caller disposes of.
typedef HostResult (*GetDescriptorTextProc)(DescriptorReader reader, HostHandle* text);

enum { readDescriptorFurtherProcCount = 14 };

typedef struct ReadDescriptorProcs
{
    int16_t readDescriptorProcsVersion;
    int16_t numReadDescriptorProcs; // how many of the procedures below the host fills in
    OpenReadDescriptorProc openReadDescriptorProc;
    CloseReadDescriptorProc closeReadDescriptorProc;
    GetDescriptorKeyProc getKeyProc;
    GetDescriptorTextProc getTextProc;
    DescriptorFurtherProc furtherProcs[readDescriptorFurtherProcCount];
} ReadDescriptorProcs;

typedef DescriptorWriter (*OpenWriteDescriptorProc)(void);
// Closes the writer into a new descriptor.
typedef HostResult (*CloseWriteDescriptorProc)(DescriptorWriter writer, HostHandle* newDescriptor);
// Copies the handle's bytes as a text value; the caller keeps and disposes of
// the handle.
typedef HostResult (*PutDescriptorTextProc)(DescriptorWriter writer, DescriptorKey key, HostHandle text);

enum { writeDescriptorFurtherProcCount = 13 };

typedef struct WriteDescriptorProcs
{
    int16_t writeDescriptorProcsVersion;
    int16_t numWriteDescriptorProcs;
    OpenWriteDescriptorProc openWriteDescriptorProc;
    CloseWriteDescriptorProc closeWriteDescriptorProc;
    PutDescriptorTextProc putTextProc;
    DescriptorFurtherProc furtherProcs[writeDescriptorFurtherProcCount];
} WriteDescriptorProcs;

enum
{
    readDescriptorProcsFullCount = 4 + readDescriptorFurtherProcCount,  // 18
    writeDescriptorProcsFullCount = 3 + writeDescriptorFurtherProcCount // 16
};

typedef struct DescriptorParameters
{
    int16_t descriptorParametersVersion;
    int16_t playInfo;   // 1: the host shows the filter's dialog
    int16_t recordInfo; // 0: the dialog is optional on replay
    HostHandle descriptor;
    WriteDescriptorProcs* writeDescriptorProcs;
    ReadDescriptorProcs* readDescriptorProcs;
} DescriptorParameters;

enum { playInfoShowDialog = 1, recordInfoDialogOptional = 0 };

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

// The watch dialog's messages, as its loop hands them to PluginProc. A
// command carries the control id in the low 16 bits of the word parameter and
// the notification in the high 16 bits; a timer carries its id.
enum PluginDialogMessage
{
    pluginMessageInitDialog = 1,
    pluginMessageCommand = 2,
    pluginMessageTimer = 3,
    pluginMessagePaint = 4,
    pluginMessagePointerMove = 5,
    pluginMessageKey = 6,          // a key that is no command
    pluginMessageCloseRequest = 7  // the window manager's close, which the dialog ignores
};

enum PluginDialogControl
{
    pluginControlOk = 1,       // Enter
    pluginControlCancel = 2,   // Esc, the "Cancel" button, Alt+C
    pluginControlMarquee = 50
};

enum { pluginNotifyClicked = 0 };
enum { pluginWatchTimerId = 1000, pluginWatchTimerPeriodMs = 100 };

// The two entry points the library exports.
typedef void (*PluginMainProc)(int16_t selector, void* parameterBlock, intptr_t* data, int16_t* result);
typedef int (*PluginDialogProc)(HostWindowId window, uint32_t message, uintptr_t wordParameter,
                                intptr_t longParameter);

#ifdef __cplusplus
}
#endif
