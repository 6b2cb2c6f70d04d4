#pragma once

#include <juce_core/juce_core.h>

class GenericAppComponent;
class KorvMainWindow;

// Removes the quote marks the framework or a shell left around a path: when
// it starts with a quote mark, the leading quote marks and then any leading
// backslashes; when it ends with one, its last character.
juce::String unquoteCommandLinePath(const juce::String& text);

// The "-r" batch request: the text after the leading "-r", split at the
// first "," whose left side names an existing file (else at the first ","),
// both sides trimmed and unquoted. Any other "-r" and "," stay part of the
// paths. False when the command line is not a batch request or either path
// is empty.
bool parseBatchCommandLine(const juce::String& commandLine, juce::String& inputPath, juce::String& outputPath);

// Whether the command line asks for a "-r" batch, well formed or not.
bool isBatchCommandLine(const juce::String& commandLine);

// A batch request whose paths were checked before anything renders.
struct BatchRequest
{
    juce::File input;
    // The output as given; without an ending it takes the input's.
    juce::File output;
};

// Parses a "-r" command line and checks it: two paths, an input that is an
// existing file, an output with a known ending (its own or the input's) in
// an existing, writable folder. False, with a one-line reason, otherwise.
bool checkBatchCommandLine(const juce::String& commandLine, BatchRequest& request, juce::String& failureReason);

// Prints a batch failure as one line on stderr.
void printBatchFailure(const juce::String& reason);

// The arguments joined the way the framework joins its own: blank-separated,
// an argument holding a blank in double quotes.
juce::String joinCommandLineArguments(const juce::StringArray& arguments);

// A path of the command line as a file; a relative path is taken from the
// current working folder.
juce::File commandLineFile(const juce::String& path);

// The first start's command line: a batch request whose input exists is
// stored in the frame (postInitialise runs it); otherwise an existing file is
// opened with openImageFile(file, true). Anything else opens nothing.
void handleCommandLine(GenericAppComponent& frame, const juce::String& commandLine);
void handleCommandLine(KorvMainWindow* mainWindow, const juce::String& commandLine);

// A later start's command line: ".kvh", ".kvr" or ".<project extension>"
// (any case) goes to openProjectFile; another existing file that is not a
// folder to openImageFile(file, true); anything else does nothing.
void handleOtherInstanceCommandLine(GenericAppComponent& frame, const juce::String& commandLine);
void handleOtherInstanceCommandLine(KorvMainWindow* mainWindow, const juce::String& commandLine);
