/*
 * Binds the ShowHand field of level templates to LevelData's member.
 */
#include "game/level_data.h"

#include "platform/content/fields.h"

using Vantor::Quillet::Scripts::DataContainers::LevelData;

PLATFORM_FIELDS(LevelData, f) { f.Field("ShowHand", &LevelData::ShowHand); }
