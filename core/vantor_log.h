#pragma once
// The logging facade of the core helpers, the GUI framework, the widgets and the graphics code.
// Every call becomes a deferred write handed to one gate; the shipped gate discards it. Apart
// from that, from before the first scene the facade turns the engine logger off and keeps the
// newest error and exception entries of the engine's message event.

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "core/extended_stack.h"
#include "platform/log/log.h"
#include "platform/object/component.h"
#include "platform/text/format.h"

// 1 builds a facade whose gate runs the writes (a debugging build); the shipped gate discards.
#ifndef QUILLET_VANTORLOG_PASS
#define QUILLET_VANTORLOG_PASS 0
#endif

namespace Vantor::Utils {

class VantorLog : public platform::Behaviour {
    PLATFORM_TYPE(VantorLog, platform::Behaviour, "Vantor.Utils.VantorLog")
public:
    static constexpr int c_BufferSize = 100;

    class Message {
    public:
        Message(platform::LogType logType, std::string condition, std::string stackTrace)
            : Type(logType), Condition(std::move(condition)), StackTrace(std::move(stackTrace)) {}
        const platform::LogType Type;
        const std::string Condition;
        const std::string StackTrace;
        std::string ToString() const;
        std::string ToColoredString() const;
    };
    using MessagePtr = std::shared_ptr<const Message>;

    static void Log(const std::string& message);
    static void Log(const std::string& message, const platform::Object* context);
    template <class T>
    requires(!std::is_convertible_v<T, std::string>) static void Log(const T& message) {
        Log(platform::ToText(message));
    }
    static void LogWarning(const std::string& message, const platform::Object* context = nullptr);
    static void LogError(const std::string& message, const platform::Object* context = nullptr);
    template <class... A>
    static void LogFormat(std::string_view format, const A&... args) {
        DeferFormat(platform::LogType::Log, std::string(format), {platform::ToText(args)...});
    }
    template <class... A>
    static void LogWarningFormat(std::string_view format, const A&... args) {
        DeferFormat(platform::LogType::Warning, std::string(format), {platform::ToText(args)...});
    }
    template <class... A>
    static void LogErrorFormat(std::string_view format, const A&... args) {
        DeferFormat(platform::LogType::Error, std::string(format), {platform::ToText(args)...});
    }
    static void LogException(const std::exception& exception);
    static void LogException(std::exception_ptr exception);

    static void SetLogFilter(platform::LogType type) { s_LogFilter = type; }
    static platform::LogType LogFilter() { return s_LogFilter; }
    static void SetHandlingEnabled(bool value);
    static bool HandlingEnabled() { return s_HandlingEnabled; }
    static bool GUIEnabled;
    static void Clear();

    // The buffer of kept entries (newest at the top). Nothing in the system reads it.
    static const ExtendedStack<MessagePtr>& CurrentMessages();

    // Whether the gate runs the deferred writes. Defaults to the build switch; tests open it to
    // see the facade's messages in the engine log.
    static void SetPassThrough(bool pass) { s_PassThrough = pass; }
    static bool PassThrough() { return s_PassThrough; }

    // The start-up step; the engine runs it before the first scene of every run.
    static void Init();

    void OnDestroyed() override;

private:
    static void CheckLog(std::function<void()> action);
    static void DeferFormat(platform::LogType type, std::string format,
                            std::vector<std::string> args);
    static void HandleLog(const std::string& condition, const std::string& stackTrace,
                          platform::LogType type);
    void RemoveAll(const std::function<bool(const MessagePtr&)>& predicate);

    static std::unique_ptr<ExtendedStack<MessagePtr>> s_CurrentMessages;
    static bool s_HandlingEnabled;
    static platform::LogType s_LogFilter;
    static bool s_PassThrough;
};

// Opens the facade's gate for its lifetime (tests).
class VantorLogPassScope {
public:
    VantorLogPassScope() : was_(VantorLog::PassThrough()) { VantorLog::SetPassThrough(true); }
    ~VantorLogPassScope() { VantorLog::SetPassThrough(was_); }
    VantorLogPassScope(const VantorLogPassScope&) = delete;
    VantorLogPassScope& operator=(const VantorLogPassScope&) = delete;

private:
    bool was_;
};

}  // namespace Vantor::Utils
