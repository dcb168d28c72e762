/*
 * Runs a connection check as a set of cooperating routines. WaitingRoutine owns the time limit and
 * starts RequestRoutine for each attempt; the two communicate through _lastAttemptState. The
 * outcome goes into _state, which other code reads through the registered contract. A failed check
 * starts AutoCheckRoutine, which calls Check again after a delay, whereas a successful one
 * schedules nothing.
 */
#include "app/network_manager.h"

#include <algorithm>

#include "core/container.h"
#include "platform/content/fields.h"
#include "platform/log/log.h"
#include "platform/loop/time.h"

using Nimbrel::Common::Modules::Networking::NetworkManager;

PLATFORM_ENUM(NetworkManager::InternetStatus,
              "Nimbrel.Common.Modules.Networking.NetworkManager.InternetStatus",
              {NetworkManager::InternetStatus::None, "None"},
              {NetworkManager::InternetStatus::Connected, "Connected"},
              {NetworkManager::InternetStatus::NotReachable, "NotReachable"})
PLATFORM_FIELDS(NetworkManager, f) {
    f.Field("_timeout", &NetworkManager::_timeout);
    f.Field("_autoCheckDelay", &NetworkManager::_autoCheckDelay);
    f.Field("_stateAlwaysConnected", &NetworkManager::_stateAlwaysConnected);
    f.Field("_wwwForChinese", &NetworkManager::_wwwForChinese);
    f.Field("_defaultPage", &NetworkManager::_defaultPage);
    f.Field("_alternativePage", &NetworkManager::_alternativePage);
}

namespace Nimbrel::Common::Modules::Networking {

void NetworkManager::OnEnabled() {
    _contract = CNetworkManager::Get(this, "");
    _contract->UpdateConnectionStatus.Subscribe([this](platform::Unit) { Check(); })
        .AddTo(_lifeTimeDisposables);
    _contract->InternetStatus = _state.AsReadOnly();
    _state = InternetStatus::None;
    // Registered last, so whoever resolves the contract finds its command connected and its status
    // filled in.
    Modules::All().Register(_contract).AddTo(_lifeTimeDisposables);
}

void NetworkManager::OnDisabled() {
    StopRoutines();
    AbortRequest();
    // Cleared, not disposed: a later enabling subscribes and registers again.
    _lifeTimeDisposables.Clear();
}

void NetworkManager::StopRoutines() {
    _waiterForInternet.Stop();
    _connectionRequestRoutine.Stop();
    _autoCheckCoroutine.Stop();
}

void NetworkManager::AbortRequest() {
    // Dropping the pointer is not enough: the HTTP callback holds its own reference, and the flag
    // makes Complete ignore a late answer.
    if (_www) _www->aborted = true;
    _www.reset();
}

void NetworkManager::Check() {
    if (_stateAlwaysConnected) {
        platform::Log::Warning("[MNetwork]: Connection state always is CONNECTED!!!", this);
        _state = InternetStatus::Connected;
        return;
    }
    // Leftovers of an earlier check go first, so two checks never write _lastAttemptState at the
    // same time.
    StopRoutines();
    AbortRequest();
    _waiterForInternet = StartRoutine(WaitingRoutine(_timeout));
}

platform::Routine NetworkManager::WaitingRoutine(float timer) {
    float t = 0.0f;
    _lastAttemptState = ConnectionAttemptState::None;
    while (t < timer) {
        if (_lastAttemptState == ConnectionAttemptState::Success) break;
        // Starts the first attempt, or a new one after an error. In state Wait the running attempt
        // is left alone, so attempts do not overlap.
        if (_lastAttemptState == ConnectionAttemptState::None ||
            _lastAttemptState == ConnectionAttemptState::Error)
            _connectionRequestRoutine = StartRoutine(RequestRoutine());
        co_yield platform::WaitForNextFrame{};
        t += static_cast<float>(platform::Time::DeltaTime());
    }
    // Read again after the loop, so a success in the very frame in which time runs out still
    // counts.
    bool success = _lastAttemptState == ConnectionAttemptState::Success;
    _state = success ? InternetStatus::Connected : InternetStatus::NotReachable;
    _connectionRequestRoutine.Stop();
    AbortRequest();
    if (!success) _autoCheckCoroutine = StartRoutine(AutoCheckRoutine());
}

platform::Routine NetworkManager::RequestRoutine() {
    // Set before the first yield; otherwise the waiting routine would start another request on its
    // next frame.
    _lastAttemptState = ConnectionAttemptState::Wait;
    AbortRequest();
    auto request = std::make_shared<Request>();
    _www = request;
    // The request gets at least one second, even when _timeout is shorter. Without an HTTP service
    // it completes at once with status 0 and follows the same path as an answer.
    if (auto* http = platform::Http::Get())
        http->Get(
            _wwwForChinese ? _alternativePage : _defaultPage,
            [request](const platform::HttpResponse& r) { request->Complete(r); },
            std::max(double{_timeout}, 1.0));
    else
        request->Complete({0, "", "no HTTP service"});
    while (!request->IsDone()) co_yield platform::WaitForNextFrame{};
    _lastAttemptState = request->response.IsSuccess() ? ConnectionAttemptState::Success
                                                      : ConnectionAttemptState::Error;
    // Clears the shared pointer only if it still refers to this request and not to a newer one.
    if (_www == request) _www.reset();
}

platform::Routine NetworkManager::AutoCheckRoutine() {
    co_yield platform::WaitForSeconds{_autoCheckDelay};
    // This routine ends here; the check stops the other two and starts afresh.
    _autoCheckCoroutine = {};
    // Check stops the routine in _autoCheckCoroutine, which is this one; with the handle emptied
    // first, it does not stop its own caller.
    Check();
}

}  // namespace Nimbrel::Common::Modules::Networking
