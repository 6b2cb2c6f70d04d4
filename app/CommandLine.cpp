#include "CommandLine.h"

#include "GenericAppComponent.h"
#include "KorvMainWindow.h"
#include "StartupReport.h"

juce::String unquoteCommandLinePath(const juce::String& text)
{
    auto path = text;
    if (path.startsWithChar('"'))
        path = path.trimCharactersAtStart("\"").trimCharactersAtStart("\\");
    if (path.endsWithChar('"'))
        path = path.dropLastCharacters(1);
    return path;
}

juce::File commandLineFile(const juce::String& path)
{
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

    if (commandLine.startsWith("-r"))
    {
        juce::String input, output;
        if (parseBatchCommandLine(commandLine, input, output) && commandLineFile(input).exists())
            frame.requestBatch(commandLineFile(input).getFullPathName(), commandLineFile(output).getFullPathName());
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
        frame.openImageFile(file, true);
    }
}

void handleOtherInstanceCommandLine(KorvMainWindow* mainWindow, const juce::String& commandLine)
{
    if (mainWindow != nullptr && mainWindow->getFrame() != nullptr)
        handleOtherInstanceCommandLine(*mainWindow->getFrame(), commandLine);
}
