#pragma once
// The engine log: levelled messages with an optional context object, a main-thread message event,
// the logger-enabled switch, and a capture sink for tests.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Object;

// Values and their order are part of the contract: filters compare them numerically.
enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType t);

struct LogEntry {
    LogType type;
    std::string text;
    std::string stackTrace;
    std::uint64_t contextId = 0;  // instance id of the context object, 0 for none
    std::string contextName;
};

class Log {
public:
    using MessageHandler =
        std::function<void(const std::string& text, const std::string& stackTrace, LogType type)>;
    using HandlerId = std::uint64_t;

    static void Write(LogType type, const std::string& text, const Object* context = nullptr);
    static void Info(const std::string& text, const Object* context = nullptr) {
        Write(LogType::Log, text, context);
    }
    static void Warning(const std::string& text, const Object* context = nullptr) {
        Write(LogType::Warning, text, context);
    }
    static void Error(const std::string& text, const Object* context = nullptr) {
        Write(LogType::Error, text, context);
    }
    // Writes an exception at Exception level: "<what>" with the exception's type when known.
    static void Exception(const std::exception& e, const Object* context = nullptr);
    static void Exception(std::exception_ptr e, const Object* context = nullptr);

    // The engine's logger switch. When off nothing is printed; the message event and capture
    // sinks still see every message, as the engine's own handlers do.
    static void SetEnabled(bool enabled);
    static bool IsEnabled();

    // The main-thread message event. Removing an absent handler does nothing.
    static HandlerId AddMessageHandler(MessageHandler handler);
    static void RemoveMessageHandler(HandlerId id);

    // Stack trace of the calling code: a real one where the platform offers it, or the override.
    static std::string CurrentStackTrace();
    static void SetStackTraceOverride(std::optional<std::string> text);
};

// Installs itself for its lifetime and records every message, whatever the logger switch says.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries_; }
    std::vector<std::string> Texts() const;
    std::vector<std::string> Texts(LogType type) const;
    bool Contains(const std::string& text) const;
    bool ContainsSubstring(const std::string& part) const;
    std::size_t Count(LogType type) const;
    void Clear() { entries_.clear(); }

private:
    friend class Log;
    std::vector<LogEntry> entries_;
};

}  // namespace platform
