#pragma once
// The base behaviour of managers, entity systems and components: writes to the engine log with
// a bold tag of the concrete class's short name and the behaviour's object as context.

#include <string>

#include "platform/log/log.h"
#include "platform/object/component.h"
#include "platform/text/format.h"

namespace Brindle::Utilities {

class MBWithLog : public platform::Behaviour {
    PLATFORM_TYPE(MBWithLog, platform::Behaviour, "Brindle.Utilities.MBWithLog")
protected:
    MBWithLog() = default;

    template <class M>
    void Log(const M& message) const {
        Write(platform::LogType::Log, platform::ToText(message));
    }
    template <class M>
    void LogWarning(const M& message) const {
        Write(platform::LogType::Warning, platform::ToText(message));
    }
    template <class M>
    void LogError(const M& message) const {
        Write(platform::LogType::Error, platform::ToText(message));
    }

private:
    std::string GetPrefix() const;
    void Write(platform::LogType type, const std::string& message) const;
};

}  // namespace Brindle::Utilities
