#pragma once
// The info registry's scene singleton: the core's find-or-create mechanism, naming a created
// object after the full class name plus " (Singleton)".

#include <string>

#include "core/singleton.h"

namespace Nimbrel::Common::InfoSystems::SystemImplementation {

struct SingletonObjectName {
    template <class T>
    static std::string Of() {
        return T::StaticType().FullName() + " (Singleton)";
    }
};

template <class T>
using Singleton = Zonder::Utilities::SceneSingleton<T, SingletonObjectName>;

}  // namespace Nimbrel::Common::InfoSystems::SystemImplementation
