/*
 * Declares five small infos, each carrying one number, and three systems that observe them. A
 * system names its info types as template arguments of its base, which fixes the hooks it can
 * override and the order of the lists passed to its updates. The marker interfaces decide which
 * provider callbacks it is subscribed to.
 */
#pragma once
// Sample infos and info systems that show the framework's timing: an asynchronous info enable
// hook, an asynchronous system enable hook, and systems over one, two and five info types.

#include "infosystems/base_system.h"

namespace Nimbrel::Common::InfoSystems::Example {

// Passes itself to its base as the type argument. Systems match an info by comparing the address
// of its type record with that of the type they name.
class ExampleInfo1 : public BaseInfo<ExampleInfo1> {
    PLATFORM_TYPE(ExampleInfo1, BaseInfo<ExampleInfo1>,
                  "Nimbrel.Common.InfoSystems.Example.ExampleInfo1")
public:
    int IntProperty() const { return _intProperty; }
    // Only stores the value and notifies nobody. ExampleSystem reads it when logging, so a change
    // from 1 to 5 after registration shows as 5 in the removal line.
    void SetIntProperty(int v) { _intProperty = v; }

protected:
    // Overridden to make enabling take time; the other sample infos keep the base behaviour.
    platform::Task<> OnInfoEnable() override;

private:
    int _intProperty = 0;
};

class ExampleInfo2 : public BaseInfo<ExampleInfo2> {
    PLATFORM_TYPE(ExampleInfo2, BaseInfo<ExampleInfo2>,
                  "Nimbrel.Common.InfoSystems.Example.ExampleInfo2")
public:
    float FloatProperty() const { return _floatProperty; }
    void SetFloatProperty(float v) { _floatProperty = v; }

private:
    float _floatProperty = 0;
};

class ExampleInfo3 : public BaseInfo<ExampleInfo3> {
    PLATFORM_TYPE(ExampleInfo3, BaseInfo<ExampleInfo3>,
                  "Nimbrel.Common.InfoSystems.Example.ExampleInfo3")
public:
    // A plain public field, unlike the accessor pair in ExampleInfo2; ExampleSystem2 reads it
    // directly.
    float floatProperty = 0;
};

class ExampleInfo4 : public BaseInfo<ExampleInfo4> {
    PLATFORM_TYPE(ExampleInfo4, BaseInfo<ExampleInfo4>,
                  "Nimbrel.Common.InfoSystems.Example.ExampleInfo4")
public:
    int intProperty = 0;
};

class ExampleInfo5 : public BaseInfo<ExampleInfo5> {
    PLATFORM_TYPE(ExampleInfo5, BaseInfo<ExampleInfo5>,
                  "Nimbrel.Common.InfoSystems.Example.ExampleInfo5")
public:
    int intProperty = 0;
};

using Lists1 = SystemImplementation::TypedInfoList<ExampleInfo1>;
using Lists2 = SystemImplementation::TypedInfoList<ExampleInfo2>;

// Without the two markers, OnWake would subscribe to neither callback and the update overrides
// below would not be called by the provider.
class ExampleSystem : public BaseSystem<ExampleInfo1, ExampleInfo2>,
                      public ISystemWithUpdate,
                      public ISystemWithFixedUpdate {
    using Base = BaseSystem<ExampleInfo1, ExampleInfo2>;
    // The alias is needed because the preprocessor would split BaseSystem<ExampleInfo1,
    // ExampleInfo2> at its comma into two macro arguments.
    PLATFORM_TYPE(ExampleSystem, Base, "Nimbrel.Common.InfoSystems.Example.ExampleSystem")
protected:
    platform::Task<> OnSystemEnable() override;
    void OnSystemDisable() override;
    // One overload per info type, each overriding the hook of its own InfoHooks base.
    void OnInfoRegistered(ExampleInfo1* info) override;
    void OnInfoRegistered(ExampleInfo2* info) override;
    void OnInfoRemoved(ExampleInfo1* info) override;
    void OnInfoRemoved(ExampleInfo2* info) override;
    void OnUpdate(float dt, Lists1 info0LinkedList, Lists2 info1LinkedList) override;
    void OnFixedUpdate(Lists1 info0LinkedList, Lists2 info1LinkedList) override;
};

// With a single info type there is no comma, so the base can be written straight into the macro.
class ExampleSystem1 : public BaseSystem<ExampleInfo1>, public ISystemWithUpdate {
    PLATFORM_TYPE(ExampleSystem1, BaseSystem<ExampleInfo1>,
                  "Nimbrel.Common.InfoSystems.Example.ExampleSystem1")
protected:
    // The list parameters must match the base's types in number and order; override turns a
    // mismatch into a compile error.
    void OnUpdate(float dt, Lists1 info0LinkedList) override;
};

// Five info types is the most that the static_assert in BaseSystemCore accepts.
class ExampleSystem2
    : public BaseSystem<ExampleInfo1, ExampleInfo2, ExampleInfo3, ExampleInfo4, ExampleInfo5>,
      public ISystemWithUpdate {
    using Base = BaseSystem<ExampleInfo1, ExampleInfo2, ExampleInfo3, ExampleInfo4, ExampleInfo5>;
    PLATFORM_TYPE(ExampleSystem2, Base, "Nimbrel.Common.InfoSystems.Example.ExampleSystem2")
protected:
    // Only infos 3 and 5 have hooks here. The base calls through InfoHooks<T>, so the other three
    // types reach the empty defaults even though these overloads hide those names.
    void OnInfoRegistered(ExampleInfo3* info) override;
    void OnInfoRegistered(ExampleInfo5* info) override;
    void OnUpdate(float dt, Lists1 l1, Lists2 l2,
                  SystemImplementation::TypedInfoList<ExampleInfo3> l3,
                  SystemImplementation::TypedInfoList<ExampleInfo4> l4,
                  SystemImplementation::TypedInfoList<ExampleInfo5> l5) override;
};

}  // namespace Nimbrel::Common::InfoSystems::Example
