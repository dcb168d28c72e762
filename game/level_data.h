#pragma once
// The root component of every level template; everything below it is content for the round
// components.

#include "core/mb_with_log.h"

namespace Vantor::Quillet::Scripts::DataContainers {

class LevelData : public Brindle::Utilities::MBWithLog {
    PLATFORM_TYPE(LevelData, Brindle::Utilities::MBWithLog,
                  "Vantor.Quillet._Scripts._DataContainers.LevelData")
public:
    LevelData() = default;

    // Whether the player's hand is shown in this level.
    bool ShowHand = false;
};

}  // namespace Vantor::Quillet::Scripts::DataContainers
