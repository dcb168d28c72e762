/*
 * Checks the run-time type registry, the enum name tables and the log. The classes in the
 * anonymous namespace are specimens: they differ in what they declare, inherit or leave abstract,
 * and the type tests compare what StaticType() reports about each with what its source says. The
 * log test instead needs a live Harness, whose capture it reads back next to a message handler of
 * its own.
 */
#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/object/component.h"
#include "platform/testing/harness.h"

using namespace platform;

namespace {
// Carries a value, so a test can tell which class an attribute came from and in which order the
// attributes are returned.
struct Tagged : Attribute {
    explicit Tagged(std::string t) : tag(std::move(t)) {}
    std::string tag;
};
struct Marker : Attribute {};

class Root : public Behaviour {
    // Two Tagged attributes stand around a Marker, so a lookup by type has to skip the Marker and
    // still keep root-a before root-b.
    PLATFORM_TYPE_DESCRIBED(Root, Behaviour, "Tests.Types.Root", [](TypeInfo& t) {
        t.AddAttribute<Tagged>("root-a").AddAttribute<Marker>().AddAttribute<Tagged>("root-b");
    })
public:
    void OnFrame() override {}
    int calls = 0;
};
class Leaf : public Root {
    PLATFORM_TYPE_DESCRIBED(Leaf, Root, "Tests.Types.Leaf", [](TypeInfo& t) {
        t.AddAttribute<Tagged>("leaf");
        // The static_cast checks nothing, so this method may only be called on a Leaf or a class
        // derived from it.
        t.AddMethod("Poke", [](Object& o) { ++static_cast<Leaf&>(o).calls; });
    })
};

// Declares two callbacks itself, one of them private.
class Declares : public Behaviour {
    PLATFORM_TYPE(Declares, Behaviour, "Tests.Types.Declares")
public:
    void OnWake() override {}

private:
    void OnDisabled() override {}
};
// Only inherits, re-exposes through using, and has look-alike non-methods.
class InheritsOnly : public Declares {
    PLATFORM_TYPE(InheritsOnly, Declares, "Tests.Types.InheritsOnly")
public:
    using Declares::OnWake;
    // Shares its name with a callback but is data, so finding callbacks by name alone would
    // wrongly count it.
    int OnFrame = 0;
};
class StaticOnly : public Component {
    PLATFORM_TYPE(StaticOnly, Component, "Tests.Types.StaticOnly")
public:
    // The address of a static function is a plain function pointer, not a member pointer, so this
    // does not count as a callback.
    static void OnLateFrame() {}
};
class AbstractOne : public Behaviour {
    PLATFORM_TYPE(AbstractOne, Behaviour, "_Tests.Types.AbstractOne")
public:
    // Never overridden here, which keeps the class abstract and makes Create() throw instead of
    // returning an object.
    virtual void Must() = 0;
};

// The values have gaps on purpose of the test: 3 lies between Apple and Pear and belongs to no
// member.
enum class Fruit { Apple = 2, Pear = 5, Plum = 7 };
}  // namespace

PLATFORM_ENUM(Fruit, "Tests.Fruit", {Fruit::Apple, "Apple"}, {Fruit::Pear, "Pear"},
              {Fruit::Plum, "Plum"})

TEST(Types, NamesBasesAndFactories) {
    const TypeInfo& t = Leaf::StaticType();
    EXPECT_EQ(t.FullName(), "Tests.Types.Leaf");
    EXPECT_EQ(t.Name(), "Leaf");
    EXPECT_EQ(t.Base(), &Root::StaticType());
    EXPECT_TRUE(t.IsA(Behaviour::StaticType()));
    EXPECT_FALSE(Root::StaticType().IsA(t));
    EXPECT_EQ(TypeRegistry::Find("Tests.Types.Leaf"), &t);
    EXPECT_EQ(AbstractOne::StaticType().Name(), "AbstractOne");
    // The underscore belongs to the full name only; the short name is the part after the last dot.
    EXPECT_EQ(AbstractOne::StaticType().FullName(), "_Tests.Types.AbstractOne");
    EXPECT_TRUE(AbstractOne::StaticType().IsAbstract());
    EXPECT_THROW(AbstractOne::StaticType().Create(), std::logic_error);
    auto made = t.Create();
    // Types are compared by address, so the created object must refer to the very TypeInfo that
    // StaticType() returns.
    EXPECT_EQ(&made->GetType(), &t);
    const TypeInfo* probe = TypeRegistry::Find("Platform.Testing.LinkProbe");
    ASSERT_NE(probe, nullptr) << "a registration nobody references survived static linking";
    auto all = TypeRegistry::ConcreteSubclassesOf(Behaviour::StaticType());
    EXPECT_NE(std::find(all.begin(), all.end(), probe), all.end());
}

TEST(Types, AttributesInheritAlongTheBaseChain) {
    const TypeInfo& leaf = Leaf::StaticType();
    // The class's own attributes come first, then those of its base, each group in the order it
    // was added.
    auto tags = leaf.GetAttributes<Tagged>();
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0]->tag, "leaf");
    EXPECT_EQ(tags[1]->tag, "root-a");
    EXPECT_EQ(tags[2]->tag, "root-b");
    EXPECT_TRUE(leaf.HasAttribute<Marker>());
    EXPECT_EQ(leaf.GetAttribute<Tagged>()->tag, "leaf") << "own attribute first";
    // Attributes pass down the chain only: what Root adds does not show on its base Behaviour.
    EXPECT_FALSE(Behaviour::StaticType().HasAttribute<Marker>());
}

TEST(Types, MethodsByName) {
    Leaf l;
    const auto* m = Leaf::StaticType().FindMethod("Poke");
    ASSERT_NE(m, nullptr);
    (*m)(l);
    EXPECT_EQ(l.calls, 1);
    EXPECT_EQ(Root::StaticType().FindMethod("Poke"), nullptr) << "not on the base";
}

TEST(Types, DeclaredEngineCallbacks) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Declares::StaticType().DeclaredCallbacks(), (V{"OnWake", "OnDisabled"}))
        << "private ones count";
    EXPECT_EQ(InheritsOnly::StaticType().DeclaredCallbacks(), V{})
        << "inherited, using, data, static do not";
    EXPECT_EQ(StaticOnly::StaticType().DeclaredCallbacks(), V{});
    EXPECT_EQ(Root::StaticType().DeclaredCallbacks(), V{"OnFrame"});
    // Leaf inherits OnFrame from Root, yet its list is empty, because the list covers a single
    // class and not its bases.
    EXPECT_EQ(Leaf::StaticType().DeclaredCallbacks(), V{});
}

TEST(Types, EnumNamesInOrder) {
    EXPECT_EQ(EnumNames<Fruit>(), (std::vector<std::string>{"Apple", "Pear", "Plum"}));
    EXPECT_EQ(EnumName(Fruit::Pear), "Pear");
    // A value without a name is written as its number, while parsing an unknown name throws.
    EXPECT_EQ(EnumName(static_cast<Fruit>(3)), "3");
    EXPECT_EQ(EnumParse<Fruit>("Plum"), Fruit::Plum);
    EXPECT_THROW(EnumParse<Fruit>("Kiwi"), std::invalid_argument);
}

TEST(Log, CaptureEventAndSwitch) {
    platform::testing::Harness h;
    std::vector<std::string> seen;
    // The handler holds a reference to seen, which is destroyed before the harness, so it must be
    // removed before the test ends.
    auto id = Log::AddMessageHandler(
        [&](const std::string& text, const std::string& stack, LogType type) {
            seen.push_back(std::string(LogTypeName(type)) + ":" + text + ":" + stack);
        });
    auto& o = h.Make("ctx");
    Log::SetEnabled(false);
    Log::Error("bad", &o);
    Log::Warning("careful");
    Log::Write(LogType::Assert, "asserted");
    Log::Exception(std::runtime_error("thrown"));
    Log::RemoveMessageHandler(id);
    Log::RemoveMessageHandler(id);  // absent: nothing happens
    Log::Info("after");
    // Five entries against four in seen: the handler was removed before the Info message, while
    // the capture went on recording.
    ASSERT_EQ(h.log().Entries().size(), 5u) << "capture records with the logger off";
    EXPECT_EQ(h.log().Entries()[0].type, LogType::Error);
    EXPECT_EQ(h.log().Entries()[0].contextId, o.InstanceId());
    // For an exception the logged text is the type name, a colon and then what().
    EXPECT_EQ(h.log().Entries()[3].text, "std::runtime_error: thrown");
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "Error:bad:test stack trace", "Warning:careful:test stack trace",
                        "Assert:asserted:test stack trace",
                        "Exception:std::runtime_error: thrown:test stack trace"}));
    EXPECT_EQ(static_cast<int>(LogType::Error), 0);
    EXPECT_EQ(static_cast<int>(LogType::Exception), 4);
    // Clears the fixed trace that the expectations above rely on, so this has to come after them.
    Log::SetStackTraceOverride(std::nullopt);
    EXPECT_FALSE(Log::CurrentStackTrace().empty()) << "a real trace where the platform offers one";
}
