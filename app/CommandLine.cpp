/*
 * Turns command-line text into paths and then into work for the frame. Text starting with "-r" is
 * split into an input and an output path; checkBatchCommandLine tests such a request and gives a
 * reason for a refusal, while handleCommandLine passes it to the frame's photo workflow. Other
 * text is taken as one path. A later start's text goes through handleOtherInstanceCommandLine,
 * which also accepts projects and has unsaved work dealt with before the photo changes. Quote
 * marks come off before a path becomes a file, and relative paths depend on the process's working
 * folder at the time of the call.
 */
#include "CommandLine.h"

#include "GenericAppComponent.h"
#include "KorvMainWindow.h"
#include "PhotoFileWriter.h"
#include "StartupReport.h"

#include <cstdio>

juce::String unquoteCommandLinePath(const juce::String& text)
{
    auto path = text;
    if (path.startsWithChar('"'))
        path = path.trimCharactersAtStart("\"").trimCharactersAtStart("\\");
    // Tested apart from the start, so a lone closing quote mark goes too. parseBatchCommandLine
    // relies on this: "a.png","b.png" first loses its outer marks, and the halves a.png" and
    // "b.png are then cleaned one by one.
    if (path.endsWithChar('"'))
        path = path.dropLastCharacters(1);
    return path;
}

juce::File commandLineFile(const juce::String& path)
{
    // getChildFile with an empty path would give the working folder itself; an empty File lets
    // callers tell that no path was given.
    if (path.isEmpty())
        return {};
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

bool parseBatchCommandLine(const juce::String& commandLine, juce::String& inputPath, juce::String& outputPath)
{
    inputPath.clear();
    outputPath.clear();

    const auto text = commandLine.trim();
    if (! text.startsWith("-r"))
        return false;

    const auto paths = unquoteCommandLinePath(text.substring(2).trim());
    int split = -1;
    // For a,b.png,out.png the first comma leaves "a" on the left. If no such file exists, the
    // comma at index 7 is tried, and an existing a,b.png makes that the split. The disk decides,
    // so the same text can split differently in another folder.
    for (int comma = paths.indexOfChar(','); comma >= 0; comma = paths.indexOfChar(comma + 1, ','))
    {
        if (split < 0)
            split = comma;
        const auto left = unquoteCommandLinePath(paths.substring(0, comma).trim());
        if (left.isNotEmpty() && commandLineFile(left).existsAsFile())
        {
            split = comma;
            break;
        }
    }
    if (split < 0)
        return false;

    inputPath = unquoteCommandLinePath(paths.substring(0, split).trim());
    outputPath = unquoteCommandLinePath(paths.substring(split + 1).trim());
    return inputPath.isNotEmpty() && outputPath.isNotEmpty();
}

bool isBatchCommandLine(const juce::String& commandLine) { return commandLine.trim().startsWith("-r"); }

namespace
{
    juce::String quotedPath(const juce::File& file) { return "\"" + file.getFullPathName() + "\""; }

    // failureReason must come in empty, because the result is read from it; checkBatchCommandLine
    // clears it first.
    bool checkBatchInput(const juce::File& input, juce::String& failureReason)
    {
        if (input.isDirectory())
            failureReason = quotedPath(input) + " is a folder, not a photo.";
        else if (! input.existsAsFile())
            failureReason = quotedPath(input) + " does not exist.";
        return failureReason.isEmpty();
    }

    bool checkBatchOutput(const juce::File& input, const juce::File& output, juce::String& failureReason)
    {
        // Only the checks use this name: output "out" with input "photo.jpg" is tested as out.jpg,
        // while the request keeps "out".
        const auto named = output.getFileExtension().isEmpty()
                               ? output.getParentDirectory().getChildFile(output.getFileName() + input.getFileExtension())
                               : output;
        const auto folder = named.getParentDirectory();
        if (photoFileKindForName(named) == SxPhotoFileKind::none)
            failureReason = quotedPath(named) + " has no known ending (.png, .jpg, .jpeg, .tif or .tiff).";
        else if (! folder.isDirectory())
            failureReason = "the output folder " + quotedPath(folder) + " does not exist.";
        else if (! folder.hasWriteAccess())
            failureReason = "the output folder " + quotedPath(folder) + " is not writable.";
        return failureReason.isEmpty();
    }
}

bool checkBatchCommandLine(const juce::String& commandLine, BatchRequest& request, juce::String& failureReason)
{
    failureReason.clear();
    juce::String input, output;
    if (! parseBatchCommandLine(commandLine, input, output))
    {
        failureReason = "\"-r\" needs an input and an output path: -r input,output";
        return false;
    }
    request.input = commandLineFile(input);
    request.output = commandLineFile(output);
    // The output is checked only once the input has passed, so the reason names the first failure.
    return checkBatchInput(request.input, failureReason)
           && checkBatchOutput(request.input, request.output, failureReason);
}

void printBatchFailure(const juce::String& reason)
{
    const auto line = reason.replaceCharacters("\r\n", "  ").trim();
    std::fprintf(stderr, "Tessaryn Art: the batch render failed: %s\n", line.toRawUTF8());
    std::fflush(stderr);
}

juce::String joinCommandLineArguments(const juce::StringArray& arguments)
{
    juce::String joined;
    for (const auto& argument : arguments)
    {
        const bool quote = argument.containsChar(' ') && ! argument.isQuotedString();
        joined << (quote ? argument.quoted('"') : argument) << ' ';
    }
    return joined.trim();
}

void handleCommandLine(GenericAppComponent& frame, const juce::String& commandLine)
{
    if (commandLine.isEmpty())
        return;

    if (isBatchCommandLine(commandLine))
    {
        juce::String input, output;
        if (parseBatchCommandLine(commandLine, input, output) && commandLineFile(input).exists())
            frame.getPhotoWorkflow().requestBatch(commandLineFile(input).getFullPathName(),
                                                  commandLineFile(output).getFullPathName());
        // A "-r" line ends here even when it is malformed or its input is missing, so it is never
        // tried as a photo path.
        return;
    }

    const auto file = commandLineFile(unquoteCommandLinePath(commandLine));
    if (file != juce::File() && file.existsAsFile())
        frame.openImageFile(file, true);
}

void handleCommandLine(KorvMainWindow* mainWindow, const juce::String& commandLine)
{
    if (mainWindow != nullptr && mainWindow->getFrame() != nullptr)
        handleCommandLine(*mainWindow->getFrame(), commandLine);
}

void handleOtherInstanceCommandLine(GenericAppComponent& frame, const juce::String& commandLine)
{
    if (commandLine.isEmpty())
        return;

    const auto path = unquoteCommandLinePath(commandLine);
    const auto file = commandLineFile(path);
    if (file == juce::File())
        return;

    const auto projectExtension = frame.getProjectExtension();
    if (path.endsWithIgnoreCase(".kvh") || path.endsWithIgnoreCase(".kvr")
        || (projectExtension.isNotEmpty() && path.endsWithIgnoreCase("." + projectExtension)))
        frame.openProjectFile(file);
    else if (file.existsAsFile())
    {
        reportStartupMark("opening a later start's image");
        // file is captured by value because it is local to this call; frame is captured by
        // reference and has to outlive the callback.
        frame.getUnsavedWork().leavePhotoThen([&frame, file] { frame.openImageFile(file, true); });
    }
}

void handleOtherInstanceCommandLine(KorvMainWindow* mainWindow, const juce::String& commandLine)
{
    if (mainWindow != nullptr && mainWindow->getFrame() != nullptr)
        handleOtherInstanceCommandLine(*mainWindow->getFrame(), commandLine);
}
