#pragma once
// The network-status module: finds out whether the internet is reachable by fetching a public
// page (its body is ignored and nothing of the player's is sent). While not reachable, a new
// check runs after a delay until one succeeds.

#include <memory>
#include <string>

#include "core/contract.h"
#include "platform/device/http.h"
#include "platform/object/component.h"
#include "platform/routines/routine.h"
#include "platform/rx/disposable.h"
#include "platform/rx/reactive_command.h"
#include "platform/rx/reactive_property.h"

namespace Nimbrel::Common::Modules::Networking {

class CNetworkManager;

class NetworkManager : public platform::Behaviour {
    PLATFORM_TYPE(NetworkManager, platform::Behaviour,
                  "Nimbrel.Common.Modules.Networking.NetworkManager")
public:
    enum class InternetStatus { None = 0, Connected = 1, NotReachable = 2 };
    enum class ConnectionAttemptState { None = 0, Wait = 1, Success = 2, Error = 3 };

    NetworkManager() = default;

    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend struct platform::TypeAccess;
    friend struct NetworkManagerTestAccess;
    // One GET whose completion may be ignored (an aborted request).
    struct Request : platform::AwaitableOperation {
        platform::HttpResponse response;
        bool aborted = false;
        void Complete(const platform::HttpResponse& r) {
            if (aborted) return;
            response = r;
            Finish();
        }
    };

    void Check();
    void StopRoutines();
    void AbortRequest();
    platform::Routine WaitingRoutine(float timer);
    platform::Routine RequestRoutine();
    platform::Routine AutoCheckRoutine();

    float _timeout = 0.0f;
    float _autoCheckDelay = 10.0f;
    bool _stateAlwaysConnected = false;
    bool _wwwForChinese = false;
    // The reachability pages, settings (https).
    std::string _defaultPage = "https://www.example.com/";
    std::string _alternativePage = "https://www.example.org/";
    ConnectionAttemptState _lastAttemptState = ConnectionAttemptState::None;
    platform::ReactiveProperty<InternetStatus> _state{InternetStatus::None};
    std::shared_ptr<CNetworkManager> _contract;
    std::shared_ptr<Request> _www;
    platform::RoutineHandle _waiterForInternet, _connectionRequestRoutine, _autoCheckCoroutine;
    platform::CompositeDisposable _lifeTimeDisposables;
};

class CNetworkManager : public Contract<CNetworkManager> {
    PLATFORM_TYPE(CNetworkManager, Contract<CNetworkManager>,
                  "Nimbrel.Common.Modules.Networking.CNetworkManager")
public:
    CNetworkManager() = default;

    // Starts a check.
    platform::ReactiveCommand<> UpdateConnectionStatus;
    platform::ReadOnlyReactiveProperty<NetworkManager::InternetStatus> InternetStatus;
};

}  // namespace Nimbrel::Common::Modules::Networking
