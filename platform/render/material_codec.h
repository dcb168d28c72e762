#pragma once
// Material fields in authored content: {"asset": "<path>"} to a shared material asset, the same
// fields inline (a material of its own), or null. Declared here so that any class may hold one.

#include <memory>

#include "platform/content/fields.h"
#include "platform/render/material.h"

namespace platform {
template <>
struct Codec<std::shared_ptr<Material>> {
    static void Read(const Json& j, std::shared_ptr<Material>& v, ReadContext& cx);
    static Json Write(const std::shared_ptr<Material>& v, WriteContext& wx);
};
}  // namespace platform
