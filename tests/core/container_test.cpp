/*
 * Checks contracts, which are created on demand for a target and an identifier, and the container
 * that holds one registration per contract class. A contract is first obtained from its class and
 * then registered; lookups either answer at once or wait for a later registration. Callbacks
 * append to a list, so the tests can compare the order in which waiting subscribers are served.
 * Disposal is followed from several sides: the contract, the registration handle, the container
 * and the target object.
 */
#include "core/container.h"

#include <gtest/gtest.h>

#include "platform/testing/harness.h"

using namespace Nimbrel::Common;
using platform::testing::Harness;

namespace Tests::Contracts {
class IFadeService {
public:
    virtual ~IFadeService() = default;
};
class CFade : public Contract<CFade>, public IFadeService {
    PLATFORM_TYPE(CFade, Contract<CFade>, "Tests.Contracts.CFade")
public:
    // Counts runs of Initialize, so a test can tell a reused contract from one that was set up
    // again.
    int initialized = 0;

protected:
    void Initialize() override { ++initialized; }
};
// A class derived from a registered contract class.
class CFadeExtra : public CFade {
    PLATFORM_TYPE(CFadeExtra, CFade, "Tests.Contracts.CFadeExtra")
};
// Stands for a second contract class on the same object, reaching CFade through GetSub instead of
// through CFade's own lookup.
class COther : public Contract<COther> {
    PLATFORM_TYPE(COther, Contract<COther>, "Tests.Contracts.COther")
public:
    std::shared_ptr<CFade> Sibling() { return GetSub<CFade>(""); }
};
}  // namespace Tests::Contracts

using Tests::Contracts::CFade;
using Tests::Contracts::CFadeExtra;
using Tests::Contracts::COther;
using Tests::Contracts::IFadeService;

TEST(ContractTest, GetCreatesOncePerTargetAndIdentifier) {
    Harness h;
    auto& o = h.Make("Service");
    auto a = CFade::Get(&o, "");
    auto b = CFade::Get(&o.GetTransform(), "");  // a component stands for its object
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->initialized, 1);
    auto c = CFade::Get(&o, "second");
    EXPECT_NE(a, c);
    EXPECT_EQ(CFade::Contracts().size(), 2u);
    // Without an identifier the lookup gives null here, although the object carries two CFade
    // contracts.
    EXPECT_EQ(CFade::TryGet(&o, std::nullopt), nullptr);
    auto sib = COther::Get(&o, "")->Sibling();
    EXPECT_EQ(sib, a);
    // The casts pick the overload, since a bare nullptr would fit both pointer types.
    EXPECT_THROW(CFade::Get(static_cast<const platform::SceneObject*>(nullptr), ""),
                 std::invalid_argument);
    EXPECT_THROW(CFade::Get(static_cast<const platform::Component*>(nullptr), ""),
                 std::invalid_argument);
    a->Dispose();
    EXPECT_EQ(CFade::Contracts().size(), 1u);
    // The old contract is still held by a, so its address cannot be reused and the inequality
    // really proves that a new one was built.
    EXPECT_NE(CFade::Get(&o, ""), a);
}

TEST(ContainerTest, ResolutionTable) {
    Harness h;
    Container box;
    auto& o = h.Make("Service");
    auto fade = CFade::Get(&o, "");

    EXPECT_EQ(box.Resolve<CFade>(), nullptr);
    std::vector<std::string> got;
    // Subscribed while the container is empty, so it waits. It is served once and then completes,
    // which is why the second registration at the end adds no further "fade".
    auto before = box.ResolveAsync<CFade>().Subscribe(
        [&](const std::shared_ptr<CFade>& c) { got.push_back(c ? "fade" : "null"); },
        [&] { got.push_back("done"); });
    // The stream asks by interface, not by registered class, and stays subscribed after its first
    // value.
    auto stream = box.ResolveStream<IFadeService>().Subscribe(
        [&](const std::shared_ptr<IFadeService>&) { got.push_back("stream"); });
    auto handle = box.Register(fade);
    // Both served inside Register, in subscription order.
    EXPECT_EQ(got, (std::vector<std::string>{"fade", "done", "stream"}));
    EXPECT_EQ(box.Resolve<CFade>(), fade);

    got.clear();
    // With a contract already registered, value and completion both arrive before Subscribe
    // returns.
    box.ResolveAsync<CFade>().Subscribe(
        [&](const std::shared_ptr<CFade>&) { got.push_back("now"); },
        [&] { got.push_back("done"); });
    EXPECT_EQ(got, (std::vector<std::string>{"now", "done"}));

    // Duplicates: another object of the class, or the same contract again.
    auto& o2 = h.Make("Second");
    for (const auto& again : {CFade::Get(&o2, ""), fade}) {
        try {
            box.Register(again);
            ADD_FAILURE() << "a second contract of the class was registered";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(),
                         "Current type Tests.Contracts.CFade of contract is exists in container");
        }
    }
    // The refused attempts leave the first registration in place.
    EXPECT_EQ(box.Resolve<CFade>(), fade);
    EXPECT_THROW(box.Register(nullptr), std::invalid_argument);

    // Unregistering tells nobody; a new wait waits for the next registration.
    got.clear();
    handle.Dispose();
    // A second Dispose on the same handle has no effect.
    handle.Dispose();
    EXPECT_EQ(box.Resolve<CFade>(), nullptr);
    EXPECT_TRUE(got.empty());
    // The returned handle is dropped, yet the wait stays active: "later" arrives below, after the
    // older stream subscription.
    box.ResolveAsync<CFade>().Subscribe(
        [&](const std::shared_ptr<CFade>&) { got.push_back("later"); });
    EXPECT_TRUE(got.empty());
    auto again = box.Register(CFade::Get(&o2, ""));
    EXPECT_EQ(got, (std::vector<std::string>{"stream", "later"}));
}

TEST(ContainerTest, DerivedClassesAreFoundLaterButNotNow) {
    Harness h;
    Container box;
    auto extra = std::make_shared<CFadeExtra>();
    box.ResolveAsync<CFade>().Subscribe(
        [&](const std::shared_ptr<CFade>& c) { EXPECT_EQ(c, extra); });
    int later = 0;
    auto pending =
        box.ResolveAsync<CFade>().Subscribe([&](const std::shared_ptr<CFade>&) { ++later; });
    // Serves both waits for the base class, because a waiting request accepts a derived contract.
    // A lookup made afterwards goes by the exact class and misses it.
    box.Register(extra);
    EXPECT_EQ(later, 1);
    // Now registered under CFadeExtra: an exact wait for CFade finds nothing at once.
    int now = 0;
    auto sub = box.ResolveAsync<CFade>().Subscribe([&](const std::shared_ptr<CFade>&) { ++now; });
    EXPECT_EQ(now, 0);
    EXPECT_EQ(box.Resolve<CFade>(), nullptr);
    EXPECT_EQ(box.Resolve<CFadeExtra>(), extra);
    // Ends the wait that is still open, so its callback cannot run after now has gone out of
    // scope.
    sub.Dispose();
}

TEST(ContainerTest, AStaleHandleDoesNotRemoveALaterRegistration) {
    Harness h;
    Container box;
    auto first = box.Register(CFade::Get(&h.Make("A"), ""));
    first.Dispose();
    auto second = CFade::Get(&h.Make("B"), "");
    auto h2 = box.Register(second);
    // The handle belongs to the first registration, already removed. Disposing it again must not
    // take out the contract now held under the same class.
    first.Dispose();
    EXPECT_EQ(box.Resolve<CFade>(), second);
    box.Dispose();
    EXPECT_EQ(box.Count(), 0u);
}

TEST(ContainerTest, ModulesAllIsPerRunAndAddToFollowsTheTarget) {
    {
        // This harness ends with the block, and the next one must find the shared container empty.
        Harness h;
        Modules::Modules::All().Register(CFade::Get(&h.Make("A"), ""));
        EXPECT_EQ(Modules::Modules::All().Count(), 1u);
    }
    Harness h;
    EXPECT_EQ(Modules::Modules::All().Count(), 0u);

    auto& o = h.Make("Owner");
    auto onObject = CFade::Get(&o, "");
    // Cast to Object, the transform itself becomes the target. Passed as a component, as in the
    // first test, it would stand for its scene object.
    auto onComponent = CFade::Get(static_cast<const platform::Object*>(&o.GetTransform()), "");
    int disposed = 0;
    auto d1 = platform::Disposable::Create([&] { ++disposed; });
    auto d2 = platform::Disposable::Create([&] { ++disposed; });
    Extensions::IDisposableExtension::AddTo(d1, onObject);
    EXPECT_EQ(disposed, 0);
    Extensions::IDisposableExtension::AddTo(d2, onComponent);  // not a scene object: at once
    EXPECT_EQ(disposed, 1);
    // Destroying the owner disposes d1 by the end of the step, raising the count from 1 to 2.
    platform::Object::Destroy(&o);
    h.Step();
    EXPECT_EQ(disposed, 2);
}
