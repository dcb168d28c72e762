#include "core/mb_with_log.h"

#include <stdexcept>

#include "platform/object/scene_object.h"

namespace Brindle::Utilities {

std::string MBWithLog::GetPrefix() const { return "<b>[" + GetType().Name() + "]:</b> "; }

void MBWithLog::Write(platform::LogType type, const std::string& message) const {
    try {
        platform::SceneObject* owner = OwnerPtr();
        if (!owner || owner->IsDestroyed())
            throw std::logic_error("the behaviour's object is gone");
        platform::Log::Write(type, platform::Format("{0}{1}", GetPrefix(), message), owner);
    } catch (...) {
        // Without a reachable object the message still goes out, only without its context.
        platform::Log::Write(type, platform::Format("{0}{1}", GetPrefix(), message));
    }
}

}  // namespace Brindle::Utilities
