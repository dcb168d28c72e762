#pragma once
// Sprite fields in authored content: a path string (an image file), {"texture", "size", "uv",
// "color", "name"}, or null. Declared here so that any class may hold a sprite field.

#include <memory>

#include "platform/content/fields.h"
#include "platform/ui/sprite.h"

namespace platform {
template <>
struct Codec<std::shared_ptr<const Sprite>> {
    static void Read(const Json& j, std::shared_ptr<const Sprite>& v, ReadContext& cx);
    static Json Write(const std::shared_ptr<const Sprite>& v, WriteContext& wx);
};
}  // namespace platform
