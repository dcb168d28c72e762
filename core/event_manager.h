/*
 * Keeps its listener lists inside one scene component and offers static calls that reach it
 * through Instance. Starting adds to a name's list, stopping touches only a hub that was already
 * found, and triggering invokes a copy of the list. The typed calls share StartTyped, StopTyped
 * and TypedList, where the argument count picks the table and the stored signature has to match.
 * With no hub, starting and triggering do nothing beyond the error that Instance logs.
 */
#pragma once
// An event hub keyed by event names, placed on an object of the scene (found, never created).
// Listeners take no argument, one loosely typed argument, or one, two or three typed arguments;
// each kind has its own table.

#include <any>
#include <map>
#include <string>
#include <typeinfo>

#include "platform/log/log.h"
#include "platform/object/component.h"
#include "platform/object/delegate.h"

class EventManager : public platform::Behaviour {
    PLATFORM_TYPE(EventManager, platform::Behaviour, "EventManager")
public:
    using Listener = platform::Delegate<void()>;
    using ParamListener = platform::Delegate<void(std::any)>;
    template <class... T>
    using TypedListener = platform::Delegate<void(T...)>;

    EventManager() = default;

    bool EnableLogging = false;

    // The hub found in the loaded scenes; null (with an error) when there is none.
    static EventManager* Instance();

    static void StartListening(const std::string& eventName, const Listener& listener);
    static void StopListening(const std::string& eventName, const Listener& listener);
    static void TriggerEvent(const std::string& eventName);

    static void StartListening(const std::string& eventName, const ParamListener& listener);
    static void StopListening(const std::string& eventName, const ParamListener& listener);
    // Chosen when the argument already is a std::any. A plain value such as 5 matches the
    // one-argument template better and takes that path instead.
    static void TriggerEvent(const std::string& eventName, const std::any& eventParam);

    template <class T>
    static void StartListening(const std::string& eventName, const TypedListener<T>& listener) {
        StartTyped<T>(1, "[T]", eventName, listener);
    }
    template <class T>
    static void StopListening(const std::string& eventName, const TypedListener<T>& listener) {
        StopTyped<T>(1, "[T]", eventName, listener);
    }
    // Typed listeners run first, then the loosely typed ones get the same value; the no-argument
    // listeners are not called.
    template <class T>
    static void TriggerEvent(const std::string& eventName, T eventParam) {
        EventManager* m = Instance();
        if (!m) return;
        m->LogLine("[T] Firing " + eventName);
        // T follows the argument unless it is spelled out: 1.5 looks for double listeners, and
        // TypedList throws if the name has float listeners at that moment.
        if (auto* list = m->TypedList<T>(1, eventName)) {
            auto snapshot = *list;
            snapshot.Invoke(eventParam);
        }
        // The std::any holds exactly T, so after a trigger with 5 a listener has to cast to int; a
        // cast to float throws.
        m->CallParam(eventName, std::any(eventParam));
    }

    template <class T, class U>
    static void StartListening(const std::string& eventName, const TypedListener<T, U>& listener) {
        StartTyped<T, U>(2, "[T,U]", eventName, listener);
    }
    template <class T, class U>
    static void StopListening(const std::string& eventName, const TypedListener<T, U>& listener) {
        StopTyped<T, U>(2, "[T,U]", eventName, listener);
    }
    // Reaches only listeners of these two types in this order; neither the loosely typed nor the
    // no-argument table is read.
    template <class T, class U>
    static void TriggerEvent(const std::string& eventName, T eventParam1, U eventParam2) {
        EventManager* m = Instance();
        if (!m) return;
        m->LogLine("[T,U] Firing " + eventName);
        if (auto* list = m->TypedList<T, U>(2, eventName)) {
            auto snapshot = *list;
            snapshot.Invoke(eventParam1, eventParam2);
        }
    }

    template <class T, class U, class V>
    static void StartListening(const std::string& eventName,
                               const TypedListener<T, U, V>& listener) {
        StartTyped<T, U, V>(3, "[T,U,V]", eventName, listener);
    }
    template <class T, class U, class V>
    static void StopListening(const std::string& eventName,
                              const TypedListener<T, U, V>& listener) {
        StopTyped<T, U, V>(3, "[T,U,V]", eventName, listener);
    }
    template <class T, class U, class V>
    static void TriggerEvent(const std::string& eventName, T eventParam1, U eventParam2,
                             V eventParam3) {
        EventManager* m = Instance();
        if (!m) return;
        m->LogLine("[T,U,V] Firing " + eventName);
        if (auto* list = m->TypedList<T, U, V>(3, eventName)) {
            auto snapshot = *list;
            snapshot.Invoke(eventParam1, eventParam2, eventParam3);
        }
    }

    // Whether a table holds the name (names stay once added).
    bool HasEntry(const std::string& eventName) const {
        // Reads the no-argument table alone: a name used just by the other kinds gives false.
        // Starting to listen adds a name, firing does not.
        return eventDictionary.count(eventName) > 0;
    }

private:
    void Init();
    void LogLine(const std::string& line) const {
        if (EnableLogging) platform::Log::Error(line);
    }
    void CallParam(const std::string& eventName, const std::any& value);
    // Lets callers ask for a live hub without the search and the error log of Instance.
    static bool Cached();

    // One typed name's listeners, of the one argument signature they share.
    struct TypedEntry {
        std::any list;
        // Set together with the list, where its type is still known, so that a call with another
        // signature can test for listeners. Null while the entry holds no list.
        bool (*empty)(const std::any&) = nullptr;
    };
    // Typed tables keep, per name, the list of one argument signature while it has listeners;
    // another signature under a name with listeners is an invalid cast.
    template <class... T>
    platform::Multicast<void(T...)>* TypedList(int arity, const std::string& eventName,
                                               bool create = false) {
        using List = platform::Multicast<void(T...)>;
        auto& table = arity == 1   ? oneParamDictionary
                      : arity == 2 ? twoParamDictionary
                                   : threeParamDictionary;
        auto it = table.find(eventName);
        if (it == table.end()) {
            // Firing and stopping come without `create`, so an unknown name adds no entry.
            if (!create) return nullptr;
            it = table.emplace(eventName, TypedEntry{}).first;
        }
        TypedEntry& entry = it->second;
        // The pointer form of any_cast gives null on another type instead of throwing, which
        // leaves the decision to the next check.
        if (auto* list = std::any_cast<List>(&entry.list)) return list;
        // has_value is tested first because a new entry has no `empty` function yet. Example:
        // while "Hit" has an int listener, starting a float one throws; once the int listener is
        // removed, the float one is accepted.
        if (entry.list.has_value() && !entry.empty(entry.list)) throw std::bad_any_cast();
        // No listeners left: the name takes the signature it is used with now.
        if (!create) return nullptr;
        // List and `empty` are replaced as a pair: the function casts to this exact list type and
        // would throw on the list of another signature.
        entry.list = List();
        entry.empty = [](const std::any& a) { return std::any_cast<const List&>(a).Empty(); };
        return std::any_cast<List>(&entry.list);
    }
    template <class... T>
    static void StartTyped(int arity, const char* tag, const std::string& eventName,
                           const TypedListener<T...>& l) {
        EventManager* m = Instance();
        if (!m) return;
        m->LogLine(std::string(tag) + " Subscribed to " + eventName);
        *m->TypedList<T...>(arity, eventName, true) += l;
    }
    template <class... T>
    static void StopTyped(int arity, const char* tag, const std::string& eventName,
                          const TypedListener<T...>& l) {
        if (!Cached()) return;
        EventManager* m = Instance();
        if (!m) return;
        m->LogLine(std::string(tag) + " Unsubscribed from " + eventName);
        // Stopping with another signature throws while the name has listeners and does nothing
        // once its list is empty.
        if (auto* list = m->TypedList<T...>(arity, eventName)) *list -= l;
    }

    std::map<std::string, platform::Multicast<void()>> eventDictionary;
    std::map<std::string, platform::Multicast<void(std::any)>> eventParamDictionary;
    // The one-signature rule holds within a table: a name may have int listeners here and (int,
    // float) listeners in the two-argument table.
    std::map<std::string, TypedEntry> oneParamDictionary;
    std::map<std::string, TypedEntry> twoParamDictionary;
    std::map<std::string, TypedEntry> threeParamDictionary;
};
