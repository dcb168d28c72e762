#pragma once
// A curve kept as its own asset, so that several tweens or components can share one authored shape.

#include "platform/content/curve.h"
#include "platform/content/document.h"

namespace platform {

class CurveAsset : public Asset {
    PLATFORM_TYPE(CurveAsset, Asset, "Platform.CurveAsset")
public:
    CurveAsset() = default;

    AnimationCurve curve;
};

}  // namespace platform
