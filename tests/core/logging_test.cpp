/*
 * Checks the bounded stack, the log facade with its message buffer, and the component base that
 * prefixes its log lines. The parts build on each other: errors and exceptions written to the
 * engine log are kept in a stack of at most 100 messages once handling is on. The facade's own
 * calls are held back by a gate that a scope object opens. Most checks clear the harness log first
 * and then compare its entries.
 */
#include <gtest/gtest.h>

#include "core/extended_stack.h"
#include "core/mb_with_log.h"
#include "core/vantor_log.h"
#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;
using Vantor::Utils::ExtendedStack;
using Vantor::Utils::VantorLog;

namespace Vantor::Quillet::AppManagers {
// Opens the inherited logging calls to the test. The long registered type name matters, because
// the prefix is expected to show just its last part.
class MData : public Brindle::Utilities::MBWithLog {
    PLATFORM_TYPE(MData, Brindle::Utilities::MBWithLog, "Vantor.Quillet.AppManagers.MData")
public:
    void Say(const std::string& s) { Log(s); }
    void Warn(int v) { LogWarning(v); }
};
}  // namespace Vantor::Quillet::AppManagers

TEST(ExtendedStack, CapacityDropsTheFarEnd) {
    ExtendedStack<int> s(3);
    for (int i = 1; i <= 4; ++i) s.Push(i);  // 4 3 2, the 1 fell off the bottom
    EXPECT_EQ(s.ToArray(), (std::vector<int>{4, 3, 2}));
    s.Add(9);  // 3 2 9: adding at the bottom drops the top
    EXPECT_EQ(s.ToArray(), (std::vector<int>{3, 2, 9}));
    EXPECT_EQ(s.Peek(), 3);
    // The top is replaced in place, so the count stays at 3 and nothing falls off the bottom.
    s.PushOverride(7);
    EXPECT_EQ(s.ToArray(), (std::vector<int>{7, 2, 9}));
    EXPECT_EQ(s.Pop(), 7);
    EXPECT_EQ(s.Count(), 2);

    ExtendedStack<int> unbounded;
    for (int i = 0; i < 1000; ++i) unbounded.Push(i);
    EXPECT_EQ(unbounded.Count(), 1000);
}

TEST(ExtendedStack, RemovalAndEmptyErrors) {
    ExtendedStack<int> s;
    // Add appends at the bottom, so the stack reads 1, 2, 1, 3 from the top. Removing the ones
    // must keep the order of the rest.
    for (int v : {1, 2, 1, 3}) s.Add(v);
    s.RemoweAll([](const int& v) { return v == 1; });
    EXPECT_EQ(s.ToArray(), (std::vector<int>{2, 3}));
    EXPECT_TRUE(s.Contains(3));
    // A null predicate matches everything and empties the stack.
    s.RemoweAll(nullptr);
    EXPECT_EQ(s.Count(), 0);
    // Peek answers the default value on an empty stack, while Pop and PushOverride throw. Callers
    // that need to tell a stored 0 from no element have to look at Count.
    EXPECT_EQ(s.Peek(), 0);
    EXPECT_THROW(s.Pop(), std::logic_error);
    EXPECT_THROW(s.PushOverride(1), std::logic_error);
}

TEST(VantorLogTest, MessageTextForms) {
    VantorLog::Message m(LogType::Warning, "a", "b");
    EXPECT_EQ(m.ToString(), "[Warning] a : b");
    EXPECT_EQ(m.ToColoredString(), "<color=yellow>[Warning] a : b</color>");
    EXPECT_EQ(VantorLog::Message(LogType::Exception, "x", "y").ToColoredString(),
              "<color=red>[Exception] x : y</color>");
    EXPECT_EQ(VantorLog::Message(LogType::Assert, "x", "y").ToColoredString(),
              "<color=gray>[Assert] x : y</color>");
}

TEST(VantorLogTest, FacadeWritesNothingUnlessTheGateIsOpen) {
    Harness h;
    h.log().Clear();
    VantorLog::Log("plain");
    VantorLog::LogWarning("warn");
    VantorLog::LogErrorFormat("{0}-{1}", 1, "x");
    VantorLog::LogException(std::runtime_error("boom"));
    EXPECT_TRUE(h.log().Entries().empty());

    // The gate stays open until this object goes out of scope at the end of the test. The earlier
    // calls are lost, not queued: "boom" and the first "1-x" do not turn up in the lists below.
    Vantor::Utils::VantorLogPassScope open;
    VantorLog::LogErrorFormat("{0}-{1}", 1, "x");
    VantorLog::LogWarning("warn");
    EXPECT_EQ(h.log().Texts(LogType::Error), (std::vector<std::string>{"1-x"}));
    EXPECT_EQ(h.log().Texts(LogType::Warning), (std::vector<std::string>{"warn"}));
}

TEST(VantorLogTest, StartUpBuffersTheNewestHundredErrorsAndExceptions) {
    Harness h;
    h.engine().LoadScene("First", nullptr);
    // The start-up step created the persistent object and switched the engine logger off.
    EXPECT_FALSE(Log::IsEnabled());
    EXPECT_TRUE(VantorLog::HandlingEnabled());
    bool found = false;
    for (auto* o : h.engine().SurvivorScene().RootObjects())
        found |= o->Name() == "VantorLog [Created in runtime]" && o->GetComponent<VantorLog>();
    EXPECT_TRUE(found);

    // These are 101 errors for 100 places, so "e0" drops off, "e100" is on top and "e1" is last.
    // The warning, info and assert lines that follow must not enter the buffer, or Peek would show
    // one of them.
    for (int i = 0; i <= 100; ++i) Log::Error("e" + std::to_string(i));
    Log::Warning("w");
    Log::Info("i");
    Log::Write(LogType::Assert, "a");
    // Held by reference, so the later checks see the effect of new messages and of Clear on the
    // same buffer.
    auto& buf = VantorLog::CurrentMessages();
    EXPECT_EQ(buf.Count(), 100);
    EXPECT_EQ(buf.Peek()->Condition, "e100");
    EXPECT_EQ(buf.ToArray().back()->Condition, "e1");

    // Filtering on Error still lets exceptions in.
    VantorLog::SetLogFilter(LogType::Error);
    Log::Exception(std::runtime_error("x"));
    EXPECT_EQ(buf.Peek()->Type, LogType::Exception);

    // Attached once however often it is switched on.
    VantorLog::SetHandlingEnabled(true);
    VantorLog::SetHandlingEnabled(true);
    VantorLog::Clear();
    Log::Error("once");
    // A handler attached twice would have stored "once" twice and made this 2.
    EXPECT_EQ(buf.Count(), 1);
    VantorLog::SetHandlingEnabled(false);
    Log::Error("ignored");
    EXPECT_EQ(buf.Count(), 1);
}

TEST(MBWithLogTest, PrefixesTheShortClassNameAndPassesTheObject) {
    Harness h;
    auto& o = h.Make("DataObject");
    auto* m = o.AddComponent<Vantor::Quillet::AppManagers::MData>();
    h.log().Clear();
    m->Say("x");
    m->Warn(5);
    ASSERT_EQ(h.log().Entries().size(), 2u);
    EXPECT_EQ(h.log().Entries()[0].text, "<b>[MData]:</b> x");
    EXPECT_EQ(h.log().Entries()[0].type, LogType::Log);
    // The context is the scene object that owns the component, which lets a log entry be traced
    // back to it.
    EXPECT_EQ(h.log().Entries()[0].contextId, o.InstanceId());
    EXPECT_EQ(h.log().Entries()[1].text, "<b>[MData]:</b> 5");
    EXPECT_EQ(h.log().Entries()[1].type, LogType::Warning);
}
