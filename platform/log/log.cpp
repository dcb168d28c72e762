/*
 * Sends each message to the live LogCapture objects, then to stderr, then to the registered
 * handlers. The logging entry points all end in Write, which works on one LogState shared by the
 * whole process. The enabled switch guards only the stderr line, so captures and handlers still
 * get messages while it is off. The Exception overloads turn an exception into text and pass it on
 * to Write.
 */
#include "platform/log/log.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdio>
#include <memory>
#include <typeinfo>

#include "platform/object/object.h"

namespace platform {

namespace {
struct LogState {
    bool enabled = true;
    std::vector<std::pair<Log::HandlerId, Log::MessageHandler>> handlers;
    Log::HandlerId nextId = 1;
    std::vector<LogCapture*> captures;
    std::optional<std::string> stackOverride;
    int depth = 0;
};
// Built on first use, so code that logs during static initialisation already finds a valid state.
LogState& State() {
    static LogState s;
    return s;
}

// The demangler returns a malloc'd buffer, hence std::free as the deleter. If it fails, the raw
// name is returned.
std::string Demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                             std::free);
    return status == 0 && d ? std::string(d.get()) : std::string(name);
}
}  // namespace

const char* LogTypeName(LogType t) {
    switch (t) {
        case LogType::Error:
            return "Error";
        case LogType::Assert:
            return "Assert";
        case LogType::Warning:
            return "Warning";
        case LogType::Log:
            return "Log";
        case LogType::Exception:
            return "Exception";
    }
    return "Log";
}

void Log::Write(LogType type, const std::string& text, const Object* context) {
    auto& s = State();
    // Walking the stack is costly; do it only when someone will read the trace.
    const bool wanted = !s.captures.empty() || !s.handlers.empty();
    LogEntry e{type, text, wanted ? CurrentStackTrace() : std::string(), 0, {}};
    if (context) {
        e.contextId = context->InstanceId();
        e.contextName = context->Name();
    }
    // Captures come before the depth check below, so they also record what handlers log.
    for (auto* c : s.captures) c->entries_.push_back(e);
    if (s.enabled) {
        std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), text.c_str());
    }
    // Handlers that log again would recurse without end; one level of re-entry is enough.
    if (s.depth > 1) return;
    // depth is 0 for an outer message and 1 for one logged by a handler, and handlers run for
    // both. A message logged in that second round finds depth 2 and returns above, after the
    // captures and stderr have had it.
    ++s.depth;
    auto handlers = s.handlers;  // a handler may add or remove handlers
    for (auto& [id, h] : handlers) {
        // A throwing handler must neither stop the ones after it nor skip the decrement of depth.
        try {
            h(e.text, e.stackTrace, type);
        } catch (...) {
        }
    }
    --s.depth;
}

void Log::Exception(const std::exception& ex, const Object* context) {
    // typeid on the reference yields the dynamic type, so a std::runtime_error holding x is logged
    // as "std::runtime_error: x".
    Write(LogType::Exception, Demangle(typeid(ex).name()) + ": " + ex.what(), context);
}

void Log::Exception(std::exception_ptr ep, const Object* context) {
    try {
        // A null pointer throws nothing, so nothing is logged for it.
        if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& ex) {
        Exception(ex, context);
    } catch (...) {
        Write(LogType::Exception, "unknown exception", context);
    }
}

void Log::SetEnabled(bool enabled) { State().enabled = enabled; }
bool Log::IsEnabled() { return State().enabled; }

Log::HandlerId Log::AddMessageHandler(MessageHandler handler) {
    auto& s = State();
    auto id = s.nextId++;
    s.handlers.emplace_back(id, std::move(handler));
    return id;
}

void Log::RemoveMessageHandler(HandlerId id) {
    auto& h = State().handlers;
    for (auto it = h.begin(); it != h.end(); ++it)
        if (it->first == id) {
            h.erase(it);
            return;
        }
}

std::string Log::CurrentStackTrace() {
    auto& s = State();
    if (s.stackOverride) return *s.stackOverride;
    void* frames[32];
    int n = backtrace(frames, 32);
    std::string out;
    char** syms = backtrace_symbols(frames, n);
    if (!syms) return out;
    // Frame 0 is this function itself, so the listing starts with its caller.
    for (int i = 1; i < n; ++i) {
        out += syms[i];
        out += '\n';
    }
    // backtrace_symbols returns the array and its strings in one block, so a single free releases
    // both.
    std::free(syms);
    return out;
}

void Log::SetStackTraceOverride(std::optional<std::string> text) {
    State().stackOverride = std::move(text);
}

LogCapture::LogCapture() { State().captures.push_back(this); }
LogCapture::~LogCapture() {
    auto& c = State().captures;
    // Searched by address, so captures may end in a different order than they began.
    for (auto it = c.begin(); it != c.end(); ++it)
        if (*it == this) {
            c.erase(it);
            break;
        }
}

std::vector<std::string> LogCapture::Texts() const {
    std::vector<std::string> out;
    for (auto& e : entries_) out.push_back(e.text);
    return out;
}
std::vector<std::string> LogCapture::Texts(LogType type) const {
    std::vector<std::string> out;
    for (auto& e : entries_)
        if (e.type == type) out.push_back(e.text);
    return out;
}
bool LogCapture::Contains(const std::string& text) const {
    for (auto& e : entries_)
        if (e.text == text) return true;
    return false;
}
bool LogCapture::ContainsSubstring(const std::string& part) const {
    for (auto& e : entries_)
        if (e.text.find(part) != std::string::npos) return true;
    return false;
}
std::size_t LogCapture::Count(LogType type) const {
    std::size_t n = 0;
    for (auto& e : entries_) n += e.type == type;
    return n;
}

}  // namespace platform
