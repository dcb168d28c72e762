#pragma once
// A round subscription often has several owners (a system, the player, a platform, an enemy); it
// ends as soon as any of them clears its composite.

#include <initializer_list>

#include "platform/rx/disposable.h"

namespace Vantor::Quillet::Scripts::Systems {

inline const platform::Disposable& OwnedBy(
    const platform::Disposable& d, std::initializer_list<platform::CompositeDisposable*> owners) {
    for (auto* o : owners)
        if (o) o->Add(d);
    return d;
}

}  // namespace Vantor::Quillet::Scripts::Systems
