#pragma once

#include <juce_core/juce_core.h>

#include <GLES2/gl2.h>

// One GLSL program built from a vertex and a fragment text. The caller holds
// the shared context (makeSharedGLContextCurrent) around every call.
class GLProgram
{
public:
    // Creates the program and compiles and attaches both shaders; on the
    // desktop-GL path the ES precision words are removed first.
    GLProgram(const juce::String& vertexText, const juce::String& fragmentText);
    virtual ~GLProgram();

    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    // Binds a new name to the next location; a name already present is ignored.
    void addAttribute(const juce::String& name);
    // Location of the name in the attribute list, -1 when absent.
    int attributeIndex(const juce::String& name) const;
    GLint uniformIndex(const juce::String& name) const;

    // False when a shader did not compile or the program did not link (the
    // logs are written to the log); the shaders are dropped on success.
    bool link();
    void use();

    juce::String vertexShaderLog() const;
    juce::String fragmentShaderLog() const;
    juce::String programLog() const;

    // Forgets the GL names without deleting them: at exit the context is gone.
    void abandonGLObjects() noexcept;

    // The texts as the desktop path compiles them.
    static juce::String removePrecisionWords(const juce::String& text);

    // Test hook: programs built (each compiles two shaders) in this process.
    static int getCompiledProgramCount() noexcept;

    juce::StringArray attributes;
    bool initialized = false;
    bool compiled = false;
    GLuint program = 0;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;

private:
    GLuint compileShader(GLenum type, const juce::String& text, bool& ok);
};
