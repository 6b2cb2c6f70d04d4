/*
 * Compiles, links and binds a GLSL program, keeping the GL names and the outcome of each stage.
 * The constructor compiles and attaches the shaders, attribute names are bound next, and link()
 * comes after them because bindings take effect at the next link. use() and uniformIndex() need a
 * successful link() first. A failed compile does not throw: it leaves compiled false, and link()
 * then refuses.
 */
#include "gpu/GLProgram.h"

#include "gpu/GPUImageOpenGLESContext.h"

#include <atomic>

namespace
{
    std::atomic<int> compiledProgramCount { 0 };

    juce::String shaderLog(GLuint shader)
    {
        if (shader == 0)
            return {};
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        if (length <= 0)
            return {};
        // The extra zeroed byte ends the text even if the driver writes no terminator.
        juce::HeapBlock<char> log((size_t) length + 1, true);
        glGetShaderInfoLog(shader, length, nullptr, log.get());
        return juce::String::fromUTF8(log.get());
    }
}

GLProgram::GLProgram(const juce::String& vertexText, const juce::String& fragmentText)
{
    // Counted before the outcome is known, so a program whose shaders fail is included.
    ++compiledProgramCount;
    program = glCreateProgram();

    const juce::String vertex = useDesktopGL ? removePrecisionWords(vertexText) : vertexText;
    const juce::String fragment = useDesktopGL ? removePrecisionWords(fragmentText) : fragmentText;

    bool vertexOk = false, fragmentOk = false;
    vertexShader = compileShader(GL_VERTEX_SHADER, vertex, vertexOk);
    fragmentShader = compileShader(GL_FRAGMENT_SHADER, fragment, fragmentOk);
    compiled = program != 0 && vertexOk && fragmentOk;

    if (program != 0)
    {
        if (vertexShader != 0)
            glAttachShader(program, vertexShader);
        if (fragmentShader != 0)
            glAttachShader(program, fragmentShader);
    }
}

GLProgram::~GLProgram()
{
    if (vertexShader != 0)
        glDeleteShader(vertexShader);
    if (fragmentShader != 0)
        glDeleteShader(fragmentShader);
    if (program != 0)
    {
        // A program still in use is only flagged for deletion, so it is unbound first. After
        // abandonGLObjects() the names are zero and the destructor makes no GL call.
        glUseProgram(0);
        glDeleteProgram(program);
    }
}

GLuint GLProgram::compileShader(GLenum type, const juce::String& text, bool& ok)
{
    ok = false;
    const GLuint shader = glCreateShader(type);
    if (shader == 0)
        return 0;

    const char* source = text.toRawUTF8();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);

    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    ok = status == GL_TRUE;
    if (! ok)
        logGpuFailure(juce::String(type == GL_VERTEX_SHADER ? "vertex" : "fragment")
                          + " shader did not compile: " + shaderLog(shader),
                      "the graphics driver could not build a shader");
    // A shader that failed to compile is still returned, so its log stays readable and the
    // destructor can delete it.
    return shader;
}

void GLProgram::addAttribute(const juce::String& name)
{
    if (attributes.contains(name))
        return;
    attributes.add(name);
    // The location is the name's place in the list: the first name added gets 0, the second 1.
    glBindAttribLocation(program, (GLuint) attributes.indexOf(name), name.toRawUTF8());
}

int GLProgram::attributeIndex(const juce::String& name) const
{
    return attributes.indexOf(name);
}

GLint GLProgram::uniformIndex(const juce::String& name) const
{
    return glGetUniformLocation(program, name.toRawUTF8());
}

bool GLProgram::link()
{
    if (! compiled)
    {
        logGpuFailure("program not linked: a shader did not compile");
        return false;
    }

    glLinkProgram(program);
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE)
    {
        logGpuFailure("program did not link: " + programLog(), "the graphics driver could not build a shader");
        return false;
    }

    // Attached shaders are only flagged here and live on until the program goes. With the names
    // zeroed the destructor does not delete them twice, and the shader logs read empty from now
    // on.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    vertexShader = fragmentShader = 0;
    initialized = true;
    return true;
}

void GLProgram::use()
{
    glUseProgram(program);
}

juce::String GLProgram::vertexShaderLog() const { return shaderLog(vertexShader); }
juce::String GLProgram::fragmentShaderLog() const { return shaderLog(fragmentShader); }

juce::String GLProgram::programLog() const
{
    if (program == 0)
        return {};
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return {};
    juce::HeapBlock<char> log((size_t) length + 1, true);
    glGetProgramInfoLog(program, length, nullptr, log.get());
    return juce::String::fromUTF8(log.get());
}

void GLProgram::abandonGLObjects() noexcept
{
    program = vertexShader = fragmentShader = 0;
}

juce::String GLProgram::removePrecisionWords(const juce::String& text)
{
    // Order matters: the statements go before the bare words they contain.
    static const char* const words[] = {
        "precision highp float;", "precision highp int;", "highp ", "mediump ", "lowp "
    };
    // Taking "highp " out first would turn "precision highp float;" into "precision float;", which
    // the full statement no longer matches.
    juce::String result = text;
    for (const char* word : words)
        result = result.replace(word, "", false);
    return result;
}

int GLProgram::getCompiledProgramCount() noexcept
{
    return compiledProgramCount.load();
}
