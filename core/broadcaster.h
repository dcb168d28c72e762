#pragma once
// A process-wide event hub keyed by integer codes: one global table and one table per scene
// object (by instance id). Every delivery is a synchronous call by the sender.

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/object/delegate.h"
#include "platform/object/scene_object.h"

namespace Vantor::Utils {

// The argument pack of an event, copied whenever it is passed; each copy has its own cursor.
class EventParams {
public:
    EventParams() : m_Args(std::make_shared<const std::vector<std::any>>()) {}
    explicit EventParams(std::vector<std::any> args)
        : m_Args(std::make_shared<const std::vector<std::any>>(std::move(args))) {}
    template <class... A>
    static EventParams Of(A&&... args) {
        return EventParams(std::vector<std::any>{std::any(std::forward<A>(args))...});
    }
    static const EventParams Empty;

    // An index outside the pack is an out-of-range error.
    const std::any& operator[](int index) const;
    std::size_t Count() const { return m_Args->size(); }

    template <class T>
    T Next() {
        T v = ElementAt<T>(m_CurrentPosition);
        ++m_CurrentPosition;
        return v;
    }
    // The value at `index` when it is a T; otherwise T's default (with an error when the index
    // lies past the end).
    template <class T>
    T ElementAt(std::uint32_t index) const {
        if (index >= m_Args->size()) {
            LogIndexError(index);
            return T{};
        }
        if (auto* p = std::any_cast<T>(&(*m_Args)[index])) return *p;
        return T{};
    }
    template <class T>
    T FirstOf() const {
        for (auto& a : *m_Args)
            if (auto* p = std::any_cast<T>(&a)) return *p;
        return T{};
    }
    explicit operator std::vector<std::any>() const { return *m_Args; }
    auto begin() const { return m_Args->begin(); }
    auto end() const { return m_Args->end(); }
    std::uint32_t Position() const { return m_CurrentPosition; }

private:
    void LogIndexError(std::uint32_t index) const;
    std::shared_ptr<const std::vector<std::any>> m_Args;
    std::uint32_t m_CurrentPosition = 0;
};

using EventListener = platform::Delegate<void(EventParams)>;

class IBroadcaster {
public:
    virtual ~IBroadcaster() = default;
    virtual void SetListener(bool isSubscribe, int eventCode, const EventListener& listener) = 0;
    virtual void AddListener(int eventCode, const EventListener& listener) = 0;
    virtual void AddListener(const platform::SceneObject* sceneObject, int eventCode,
                             const EventListener& listener) = 0;
    virtual void RemoveListener(int eventCode, const EventListener& listener) = 0;
    virtual void RemoveListener(const platform::SceneObject* sceneObject, int eventCode,
                                const EventListener& listener) = 0;
    virtual void Invoke(int eventCode, const EventParams& args) = 0;
    virtual void Invoke(const platform::SceneObject* sceneObject, int eventCode,
                        bool requireReceiver, const EventParams& args) = 0;
    virtual void Invoke(const platform::Component* component, int eventCode, bool requireReceiver,
                        const EventParams& args) = 0;
    virtual void ClearAndRemoveAllListeners() = 0;
    virtual void PrintListenersFor(int eventCode) = 0;
};

class Broadcaster : public IBroadcaster {
public:
    // Created on first use; one per run.
    static Broadcaster& Instance();

    void SetListener(bool isSubscribe, int eventCode, const EventListener& listener) override;
    void AddListener(int eventCode, const EventListener& listener) override;
    void AddListener(const platform::SceneObject* sceneObject, int eventCode,
                     const EventListener& listener) override;
    void RemoveListener(int eventCode, const EventListener& listener) override;
    void RemoveListener(const platform::SceneObject* sceneObject, int eventCode,
                        const EventListener& listener) override;
    void Invoke(int eventCode, const EventParams& args) override;
    void Invoke(const platform::SceneObject* sceneObject, int eventCode, bool requireReceiver,
                const EventParams& args) override;
    void Invoke(const platform::Component* component, int eventCode, bool requireReceiver,
                const EventParams& args) override;
    void ClearAndRemoveAllListeners() override;
    void PrintListenersFor(int eventCode) override;

    class InternalEvent {
    public:
        platform::Multicast<void(EventParams)> m_Event;
        int ListenerCount() const { return static_cast<int>(m_Event.Count()); }
        bool IsEmpty() const { return m_Event.Empty(); }
    };
    class InternalEventCollection {
    public:
        std::map<int, InternalEvent> m_Events;
        void Add(int code, const EventListener& l);
        void Remove(int code, const EventListener& l);
        // Whether the code has an event here; when it has, calls it.
        bool Call(int code, const EventParams& args) const;
        auto begin() const { return m_Events.begin(); }
        auto end() const { return m_Events.end(); }
    };

    // For tests and tools.
    bool HasTableFor(const platform::SceneObject& o) const {
        return m_GameObjectEventCollection.count(o.InstanceId()) > 0;
    }

private:
    InternalEventCollection m_DefaultEventCollection;
    std::unordered_map<std::uint64_t, InternalEventCollection> m_GameObjectEventCollection;
};

}  // namespace Vantor::Utils
