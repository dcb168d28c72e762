/*
 * Registers the asset's curve for reflection under the key "curve".
 */
#include "platform/content/curve_asset.h"

PLATFORM_FIELDS(platform::CurveAsset, f) { f.Field("curve", &platform::CurveAsset::curve); }
