#include "infosystems/example/examples.h"

#include "platform/text/format.h"

namespace Nimbrel::Common::InfoSystems::Example {

using platform::Format;
using platform::Log;

// The co_await suspends only this coroutine, so other code goes on running between the two log
// lines.
platform::Task<> ExampleInfo1::OnInfoEnable() {
    Log::Info("[ExampleInfo1]: ExampleInfo1 started enabling.");
    co_await platform::TimeSpan::FromSeconds(2);
    Log::Info("[ExampleInfo1]: ExampleInfo1 is enabled.");
}

// EnableStep awaits this task before it marks the system initialized. An info registering one
// second in is therefore queued, and is delivered about two seconds later if it is still active.
platform::Task<> ExampleSystem::OnSystemEnable() {
    Log::Info("[ExampleSystem]: ExampleSystem started enabling.");
    co_await platform::TimeSpan::FromSeconds(3);
    Log::Info("[ExampleSystem]: ExampleSystem is enabled.");
}

// Called before the base clears LifetimeDisposables, so the registry subscriptions still exist at
// this point.
void ExampleSystem::OnSystemDisable() { Log::Info("[ExampleSystem]: ExampleSystem disabled."); }

// ExampleInfo1 is the first type (k = 0), so an exception thrown here during a registry event is
// logged by Dispatch and goes no further.
void ExampleSystem::OnInfoRegistered(ExampleInfo1* info) {
    Log::Info(Format("[ExampleSystem]: new info1 with IntProperty={0} registered. ({1})",
                     info->IntProperty(), info->ObjectName()));
}
// As the second type (k = 1), this hook is called without that catch, so an exception leaves
// Dispatch.
void ExampleSystem::OnInfoRegistered(ExampleInfo2* info) {
    Log::Info(Format("[ExampleSystem]: new info2 with FloatProperty={0} registered.",
                     info->FloatProperty()));
}
// Reads the property through the pointer, so the info must still be usable while its removal is
// announced. Removals that happen before the system is initialized are not reported.
void ExampleSystem::OnInfoRemoved(ExampleInfo1* info) {
    Log::Info(
        Format("[ExampleSystem]: info1 with IntProperty={0} was removed.", info->IntProperty()));
}
void ExampleSystem::OnInfoRemoved(ExampleInfo2* info) {
    Log::Info(Format("[ExampleSystem]: info2 with FloatProperty={0} was removed.",
                     info->FloatProperty()));
}
// Runs on each provider update once initialized, even with both lists empty, when it logs 0 and 0.
// The lists are live views, so the counts are those of this moment.
void ExampleSystem::OnUpdate(float, Lists1 info0LinkedList, Lists2 info1LinkedList) {
    Log::Info(Format("[ExampleSystem]: on update actions on {0} of infos1 and {1} of infos2.",
                     static_cast<int>(info0LinkedList.Count()),
                     static_cast<int>(info1LinkedList.Count())));
}
void ExampleSystem::OnFixedUpdate(Lists1 info0LinkedList, Lists2 info1LinkedList) {
    Log::Info(Format("[ExampleSystem]: on fixed update actions on {0} of infos1 and {1} of infos2.",
                     static_cast<int>(info0LinkedList.Count()),
                     static_cast<int>(info1LinkedList.Count())));
}

// This system has no enable hook of its own, so no three-second wait holds back its updates.
void ExampleSystem1::OnUpdate(float, Lists1 info0LinkedList) {
    Log::Info(Format("\t [EMIS1] -> info1count={0};", static_cast<int>(info0LinkedList.Count())));
}

void ExampleSystem2::OnInfoRegistered(ExampleInfo3* info) {
    Log::Info(
        Format("\t [EMIS] -> new info2 #{0}# -> {1}", info->ObjectName(), info->floatProperty));
}
void ExampleSystem2::OnInfoRegistered(ExampleInfo5* info) {
    Log::Info(Format("\t [EMIS] -> new info1 #{0}# -> {1}", info->ObjectName(), info->intProperty));
}
// The parameters follow the order of the base's type arguments. The lists for infos 1, 2 and 4 are
// filled by the registry, so they are counted here although this system has no registration hooks
// for them.
void ExampleSystem2::OnUpdate(float, Lists1 l1, Lists2 l2,
                              SystemImplementation::TypedInfoList<ExampleInfo3> l3,
                              SystemImplementation::TypedInfoList<ExampleInfo4> l4,
                              SystemImplementation::TypedInfoList<ExampleInfo5> l5) {
    Log::Info(Format(
        "\t [EMIS] -> info1count={0}; info2count={1}; info3count={2}; info4count={3}; "
        "info5count={4};",
        static_cast<int>(l1.Count()), static_cast<int>(l2.Count()), static_cast<int>(l3.Count()),
        static_cast<int>(l4.Count()), static_cast<int>(l5.Count())));
}

}  // namespace Nimbrel::Common::InfoSystems::Example
