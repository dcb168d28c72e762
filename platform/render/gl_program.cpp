/*
 * Compiles the vertex stage, then the fragment stage, and links the two into one program. Each
 * failing step turns the driver's log into an exception after deleting the GL objects made so far,
 * so the caller owns nothing but the program name returned on success.
 */
#include "platform/render/gl_program.h"

#include <stdexcept>

namespace platform {

namespace {

GLuint CompileStage(GLenum type, const std::string& src, const std::string& name) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zero-filled and passed with its full size, so a longer log is cut to 2047 characters and
        // stays terminated.
        char log[2048] = {0};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error("Shader '" + name +
                                 "': " + (type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                                 " stage does not compile: " + log);
    }
    return s;
}

}  // namespace

GLuint LinkProgram(const std::string& name, const std::string& vertexSource,
                   const std::string& fragmentSource) {
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource, name);
    GLuint fs = 0;
    try {
        fs = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, name);
    } catch (...) {
        // The vertex shader already exists when the fragment stage throws, and no other code holds
        // its name.
        glDeleteShader(vs);
        throw;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    // Locations bound here take effect at the next link, so these calls must come before
    // glLinkProgram.
    glBindAttribLocation(prog, 0, "a_Position");
    glBindAttribLocation(prog, 1, "a_Normal");
    glBindAttribLocation(prog, 2, "a_UV");
    glBindAttribLocation(prog, 3, "a_Color");
    glLinkProgram(prog);
    // A shader still attached is merely flagged for deletion and goes away with the program, so
    // both names can be dropped before the link result is known.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetProgramInfoLog(prog, sizeof log, nullptr, log);
        glDeleteProgram(prog);
        throw std::runtime_error("Shader '" + name + "': program does not link: " + log);
    }
    return prog;
}

}  // namespace platform
