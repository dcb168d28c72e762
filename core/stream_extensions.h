#pragma once
// An awaitable time span and two stream helpers: a throttled click stream and the subscription
// of an action object.

#include "core/extensions.h"
#include "platform/async/awaitables.h"
#include "platform/rx/rx.h"
#include "platform/types/time_span.h"
#include "platform/ui/selectable.h"

namespace Nimbrel::Common::Extensions {

struct TimeSpanExtension {
    // `co_await TimeSpanExtension::GetAwaiter(span)`: a one-shot scaled timer on the main loop.
    static auto GetAwaiter(platform::TimeSpan timeSpan) {
        return platform::Delay(timeSpan, platform::TimeKind::Scaled).operator co_await();
    }
};

struct IObservableExtensions {
    // The first click passes, the rest of the following 0.5 s is dropped.
    static platform::Observable<platform::Unit> OnThrottledClickAsObservable(
        platform::Button& button) {
        return button.OnClickAsObservable().ThrottleFirst(0.5);
    }
    template <class Source, class T>
    static platform::Disposable SubscribeScenario(const Source& source,
                                                  std::shared_ptr<Scenario<T>> scenario) {
        return source.Subscribe([scenario](const T& value) { scenario->Run(value); });
    }
};

}  // namespace Nimbrel::Common::Extensions
