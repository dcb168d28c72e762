#pragma once
// Builds a GL program from the sources of its two stages, with the engine's fixed vertex
// attribute locations (0 a_Position, 1 a_Normal, 2 a_UV, 3 a_Color), so meshes bind the same
// way for every program. Needs a current context.

#include <string>

#include "platform/render/gl.h"

namespace platform {

// The linked program. Throws std::runtime_error naming `name`, the stage and the driver's log
// when a stage does not compile or the program does not link; nothing is left behind then.
GLuint LinkProgram(const std::string& name, const std::string& vertexSource,
                   const std::string& fragmentSource);

}  // namespace platform
