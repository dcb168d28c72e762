/*
 * Writes messages through a switchable gate and separately captures the platform's log messages
 * for later reading. The logging calls wrap their output in an action that CheckLog runs or drops.
 * Captured messages arrive through HandleLog, which filters them by type and pushes them on a
 * shared stack. Init sets up the stack, handler and filter, and destroying the component removes
 * the handler. All of this state is static, so it is common to all callers.
 */
#include "core/vantor_log.h"

#include "platform/loop/engine.h"
#include "platform/object/scene_object.h"

namespace Vantor::Utils {

bool VantorLog::GUIEnabled = false;
std::unique_ptr<ExtendedStack<VantorLog::MessagePtr>> VantorLog::s_CurrentMessages;
bool VantorLog::s_HandlingEnabled = false;
platform::LogType VantorLog::s_LogFilter = platform::LogType::Error;
bool VantorLog::s_PassThrough = QUILLET_VANTORLOG_PASS != 0;

namespace {
// Zero means that no handler is registered.
platform::Log::HandlerId g_handler = 0;
}  // namespace

std::string VantorLog::Message::ToString() const {
    return platform::Format("[{0}] {1} : {2}", platform::LogTypeName(Type), Condition, StackTrace);
}

// Errors and exceptions share red, and types without a case stay gray. The tag encloses the whole
// text, stack trace included.
std::string VantorLog::Message::ToColoredString() const {
    const char* colour = "gray";
    switch (Type) {
        case platform::LogType::Error:
        case platform::LogType::Exception:
            colour = "red";
            break;
        case platform::LogType::Warning:
            colour = "yellow";
            break;
        default:
            break;
    }
    return platform::Format("<color={0}>{1}</color>", colour, ToString());
}

// Runs the action before returning or drops it; nothing is queued for later.
void VantorLog::CheckLog(std::function<void()> action) {
    if (s_PassThrough && action) action();
}

void VantorLog::Log(const std::string& message) {
    CheckLog([message] { platform::Log::Info(message); });
}

void VantorLog::Log(const std::string& message, const platform::Object* context) {
    platform::Ref<platform::Object> ctx(context);
    CheckLog([message, ctx] { platform::Log::Info(message, ctx.Get()); });
}

void VantorLog::LogWarning(const std::string& message, const platform::Object* context) {
    platform::Ref<platform::Object> ctx(context);
    CheckLog([message, ctx] { platform::Log::Warning(message, ctx.Get()); });
}

void VantorLog::LogError(const std::string& message, const platform::Object* context) {
    platform::Ref<platform::Object> ctx(context);
    CheckLog([message, ctx] { platform::Log::Error(message, ctx.Get()); });
}

void VantorLog::DeferFormat(platform::LogType type, std::string format,
                            std::vector<std::string> args) {
    // The filling happens inside the deferred write, as the discarded call must cost no output.
    CheckLog([type, format = std::move(format), args = std::move(args)] {
        platform::Log::Write(type, platform::FormatArgs(format, args));
    });
}

void VantorLog::LogException(const std::exception& exception) {
    // Only the text survives: the exception is rebuilt as a runtime_error, so its own type is
    // lost. The exception_ptr overload passes the original on.
    CheckLog([ptr = std::make_exception_ptr(std::runtime_error(exception.what()))] {
        platform::Log::Exception(ptr);
    });
}

void VantorLog::LogException(std::exception_ptr exception) {
    CheckLog([exception] { platform::Log::Exception(exception); });
}

void VantorLog::SetHandlingEnabled(bool value) {
    s_HandlingEnabled = value;
    // The old handler goes first, so enabling twice leaves one registration and each message is
    // captured once.
    if (g_handler) {
        platform::Log::RemoveMessageHandler(g_handler);
        g_handler = 0;
    }
    if (value) g_handler = platform::Log::AddMessageHandler(&VantorLog::HandleLog);
}

void VantorLog::HandleLog(const std::string& condition, const std::string& stackTrace,
                          platform::LogType type) {
    // Types with a number above the filter's are dropped. Exceptions are tested by name and kept
    // whatever the filter, even if their number is higher.
    if (type != platform::LogType::Exception &&
        static_cast<int>(type) > static_cast<int>(s_LogFilter))
        return;
    if (!s_CurrentMessages)
        s_CurrentMessages = std::make_unique<ExtendedStack<MessagePtr>>(c_BufferSize);
    s_CurrentMessages->Push(std::make_shared<const Message>(type, condition, stackTrace));
}

// Creates an empty stack on demand, so it can be called before Init. Init replaces the stack, so a
// reference taken earlier must not be used after it.
const ExtendedStack<VantorLog::MessagePtr>& VantorLog::CurrentMessages() {
    if (!s_CurrentMessages)
        s_CurrentMessages = std::make_unique<ExtendedStack<MessagePtr>>(c_BufferSize);
    return *s_CurrentMessages;
}

void VantorLog::Clear() {
    if (s_CurrentMessages) s_CurrentMessages->Clear();
}

void VantorLog::RemoveAll(const std::function<bool(const MessagePtr&)>& predicate) {
    if (s_CurrentMessages) s_CurrentMessages->RemoweAll(predicate);
}

void VantorLog::Init() {
    auto& obj = platform::SceneObject::Create("VantorLog [Created in runtime]");
    obj.AddComponent<VantorLog>();
    obj.MarkSurviveSceneLoads();
    // A fresh stack discards anything captured earlier, and it is in place before the handler is
    // registered.
    s_CurrentMessages = std::make_unique<ExtendedStack<MessagePtr>>(c_BufferSize);
    SetHandlingEnabled(true);
    s_LogFilter = platform::LogType::Error;
    GUIEnabled = false;
    platform::Log::SetEnabled(false);
}

// Ends the capture only; messages already on the stack stay readable.
void VantorLog::OnDestroyed() { SetHandlingEnabled(false); }

}  // namespace Vantor::Utils
