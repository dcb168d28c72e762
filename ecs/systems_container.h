/*
 * Declares the container that owns the catalog and a static front, Systems, that forwards to it.
 * The switches act on the current instance, while the awaiters are static so that a wait can begin
 * before an instance exists. Systems are identified by the address of their TypeInfo.
 */
#pragma once
// The system catalog: one system per class, switches by tag, and awaiting initializations.

#include <string>
#include <utility>
#include <vector>

#include "core/singleton.h"
#include "ecs/base_system.h"

namespace Zonder::Core {

class SystemsContainer : public Zonder::Utilities::Singleton<SystemsContainer> {
    PLATFORM_TYPE(SystemsContainer, platform::Behaviour, "Zonder.Core.SystemsContainer")
public:
    SystemsContainer() = default;

    // Throws std::invalid_argument on a null system; a type that is already present is only
    // logged.
    void AddSystemToCatalog(BaseSystem* system, const platform::TypeInfo& systemType);
    // Removes the entry only when it holds `system` (or any system when none is given).
    void RemoveSystemFromCatalog(const platform::TypeInfo& systemType,
                                 const BaseSystem* system = nullptr);
    bool CheckIfSystemCataloged(const platform::TypeInfo& systemType) const;
    bool CheckIfSystemEnabled(const platform::TypeInfo& systemType) const;
    // The pointer is not owning and should not be kept across a suspension; hold a Ref for that.
    BaseSystem* Find(const platform::TypeInfo& systemType) const;
    std::vector<platform::Ref<BaseSystem>> CatalogedSystems() const;

    void DisableSystemsWithTag(const std::string& tag);
    void EnableSystemsWithTag(const std::string& tag);
    void DisableAllRegisteredSystems();
    void EnableAllRegisteredSystems();

    static platform::Task<> SystemInitializationAwaiter(const platform::TypeInfo& systemType);
    template <class T>
    static platform::Task<> SystemInitializationAwaiter() {
        return SystemInitializationAwaiter(T::StaticType());
    }
    // Takes the tag by value because the coroutine reads it again after suspending, when the
    // caller's string may be gone.
    static platform::Task<> SystemsWithTagInitializationAwaiter(std::string tag);
    static platform::Task<> AllSystemsInitializationAwaiter();

private:
    void SwitchSystems(const std::string* tag, bool enabled);
    // In order of adding, at most one entry per type. An entry outlives its system until
    // RemoveSystemFromCatalog is called, so the ref can resolve to null.
    std::vector<std::pair<const platform::TypeInfo*, platform::Ref<BaseSystem>>> _systemsCatalog;
};

// The entry point other code uses.
struct Systems {
    static void DisableSystemsWithTag(const std::string& tag);
    static void EnableSystemsWithTag(const std::string& tag);
    static void DisableAllRegisteredSystems();
    static void EnableAllRegisteredSystems();
    template <class T>
    static platform::Task<> SystemInitialization() {
        return SystemsContainer::SystemInitializationAwaiter(T::StaticType());
    }
    static platform::Task<> SystemsWithTagInitialization(std::string tag) {
        return SystemsContainer::SystemsWithTagInitializationAwaiter(std::move(tag));
    }
    static platform::Task<> AllSystemsInitialization() {
        return SystemsContainer::AllSystemsInitializationAwaiter();
    }
};

}  // namespace Zonder::Core
