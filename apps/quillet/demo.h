#pragma once
// The engine demo scene the runner shows until the game's own scenes exist: lit primitives in
// fog under a gradient sky, and a UI panel with text and a button.

#include "platform/loop/engine.h"

namespace platform {
class RenderSystem;
}

namespace quillet::demo {

void BuildDemoScene(platform::Engine& engine, platform::RenderSystem& render);

}  // namespace quillet::demo
