/*
 * Registers the graphics types, with the core types ahead of them, once however often
 * RegisterGraphicsTypes is called.
 */
#include "graphics/register_types.h"

#include "core/register_types.h"
#include "graphics/graphics_tools.h"
#include "graphics/image_effects.h"
#include "platform/content/fields.h"

namespace Vantor::GameGraphics {

void RegisterGraphicsTypes() {
    // A function-local static runs the lambda on the first call only, and concurrent callers wait
    // for it to finish.
    static const bool registered = [] {
        Nimbrel::Common::RegisterCoreTypes();
        platform::RegisterFields<QualityDependent>();
        platform::RegisterFields<RenderToTexture>();
        platform::RegisterFields<MShadersWarmUpHelper>();
        platform::RegisterType<Screenshot>();
        platform::RegisterFields<ImageEffects>();
        platform::RegisterFields<QualityData>();
        platform::RegisterFields<QualityConfig>();
        platform::RegisterFields<QualityManager>();
        // Only gives the static a value to hold.
        return true;
    }();
    (void)registered;
}

}  // namespace Vantor::GameGraphics
