#pragma once
// Manager base for persisted data: typed reads and writes in the preference store, and bindings
// that tie a reactive property to a key so that every value it takes is written under that key.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/managers.h"
#include "core/misc_utils.h"
#include "platform/device/preferences.h"
#include "platform/rx/reactive_property.h"

namespace Nimbrel::Common::Modules::Data {

namespace detail {
// The error of a stored JSON value that cannot be used; `reason` (if any) follows the key.
void LogSerializedError(const std::string& prefKey, const std::string& reason = "");
// A date-time as its signed 64-bit serial: ticks in the low 62 bits, the kind in the top two.
std::int64_t ToSerial(const Misc::DateTime& value);
Misc::DateTime FromSerial(std::int64_t serial);
// Reads decimal serial text; nothing for text that is no 64-bit integer.
std::optional<std::int64_t> ParseSerial(const std::string& text);
}  // namespace detail

template <class T>
class DataManager : public ManagersCore::Manager<T> {
public:
    // Writes everything in the store to durable storage now.
    void SaveData() { platform::Preferences::Save(); }
    // Deletes every key of the store, keys of other modules included.
    void ResetData() { platform::Preferences::DeleteAll(); }

protected:
    DataManager() = default;

    static int GetIntFromPrefs(const std::string& prefKey, int noKeyValue) {
        return platform::Preferences::HasKey(prefKey)
                   ? platform::Preferences::GetInt(prefKey, noKeyValue)
                   : noKeyValue;
    }
    static float GetFloatFromPrefs(const std::string& prefKey, float noKeyValue) {
        return platform::Preferences::HasKey(prefKey)
                   ? platform::Preferences::GetFloat(prefKey, noKeyValue)
                   : noKeyValue;
    }
    static std::string GetStringFromPrefs(const std::string& prefKey,
                                          const std::string& noKeyResult) {
        return platform::Preferences::HasKey(prefKey)
                   ? platform::Preferences::GetString(prefKey, noKeyResult)
                   : noKeyResult;
    }
    static bool GetBoolFromPrefs(const std::string& prefKey, bool noKeyValue) {
        if (!platform::Preferences::HasKey(prefKey)) return noKeyValue;
        return platform::Preferences::GetInt(prefKey, noKeyValue ? 1 : 0) != 0;
    }
    // The stored JSON text read as a V. Absent key: the default. Empty text, JSON null, text that
    // is no JSON or JSON of another shape: an error naming the key, and the default. The stored
    // text is left as it is.
    template <class V>
    static V GetSerializedFromPrefs(const std::string& prefKey, V noKeyResult) {
        if (!platform::Preferences::HasKey(prefKey)) return noKeyResult;
        std::string text = platform::Preferences::GetString(prefKey, "");
        if (text.empty()) {
            detail::LogSerializedError(prefKey);
            return noKeyResult;
        }
        try {
            nlohmann::json j = nlohmann::json::parse(text);
            if (j.is_null()) {
                detail::LogSerializedError(prefKey);
                return noKeyResult;
            }
            return j.get<V>();
        } catch (const nlohmann::json::exception& e) {
            detail::LogSerializedError(prefKey, e.what());
            return noKeyResult;
        }
    }
    static Misc::DateTime GetDateTimeFromPrefs(const std::string& prefKey,
                                               Misc::DateTime noKeyValue) {
        std::string text = GetStringFromPrefs(prefKey, "-1");
        if (text == "-1") return noKeyValue;
        auto serial = detail::ParseSerial(text);
        if (!serial) {
            detail::LogSerializedError(prefKey, "not a date-time serial: " + text);
            return noKeyValue;
        }
        return detail::FromSerial(*serial);
    }

    static void SetIntToPrefs(const std::string& prefKey, int setValue) {
        platform::Preferences::SetInt(prefKey, setValue);
    }
    static void SetFloatToPrefs(const std::string& prefKey, float setValue) {
        platform::Preferences::SetFloat(prefKey, setValue);
    }
    static void SetStringToPrefs(const std::string& prefKey, const std::string& setValue) {
        platform::Preferences::SetString(prefKey, setValue);
    }
    static void SetBoolToPrefs(const std::string& prefKey, bool setValue) {
        platform::Preferences::SetInt(prefKey, setValue ? 1 : 0);
    }
    // Compact JSON text of the value.
    template <class V>
    static void SetSerializableToPrefs(const std::string& prefKey, const V& setValue) {
        platform::Preferences::SetString(prefKey, nlohmann::json(setValue).dump());
    }
    static void SetDateTimeToPrefs(const std::string& prefKey, const Misc::DateTime& setValue) {
        platform::Preferences::SetString(prefKey, std::to_string(detail::ToSerial(setValue)));
    }

    void BindIntRP(platform::ReactiveProperty<int>& reactiveProperty, const std::string& prefKey,
                   int noKeyValue, bool saveOnChange) {
        Bind(reactiveProperty, prefKey, GetIntFromPrefs(prefKey, noKeyValue), saveOnChange,
             &SetIntToPrefs);
    }
    void BindFloatRP(platform::ReactiveProperty<float>& reactiveProperty,
                     const std::string& prefKey, float noKeyValue, bool saveOnChange) {
        Bind(reactiveProperty, prefKey, GetFloatFromPrefs(prefKey, noKeyValue), saveOnChange,
             &SetFloatToPrefs);
    }
    void BindBoolRP(platform::ReactiveProperty<bool>& reactiveProperty, const std::string& prefKey,
                    bool noKeyValue, bool saveOnChange) {
        Bind(reactiveProperty, prefKey, GetBoolFromPrefs(prefKey, noKeyValue), saveOnChange,
             &SetBoolToPrefs);
    }
    void BindStringRP(platform::ReactiveProperty<std::string>& reactiveProperty,
                      const std::string& prefKey, const std::string& noKeyValue,
                      bool saveOnChange) {
        Bind(reactiveProperty, prefKey, GetStringFromPrefs(prefKey, noKeyValue), saveOnChange,
             &SetStringToPrefs);
    }
    void BindDateTimeRP(platform::ReactiveProperty<Misc::DateTime>& reactiveProperty,
                        const std::string& prefKey, Misc::DateTime noKeyValue, bool saveOnChange) {
        Bind(reactiveProperty, prefKey, GetDateTimeFromPrefs(prefKey, noKeyValue), saveOnChange,
             &SetDateTimeToPrefs);
    }

private:
    template <class V, class Setter>
    void Bind(platform::ReactiveProperty<V>& property, const std::string& prefKey, V initial,
              bool saveOnChange, Setter set) {
        property.SetValue(std::move(initial));
        // The subscription hears the current value at once, so the key is written right here.
        property
            .Subscribe([this, prefKey, saveOnChange, set](const V& value) {
                set(prefKey, value);
                if (saveOnChange) SaveData();
            })
            .AddTo(this->LifetimeDisposables);
    }
};

}  // namespace Nimbrel::Common::Modules::Data
