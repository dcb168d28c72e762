#pragma once
// Between tasks and streams: a task's outcome as a stream, and a stream's first value as a task.

#include <memory>

#include "platform/async/cancellation.h"
#include "platform/async/task.h"
#include "platform/rx/observable.h"

namespace platform {

namespace async_detail {
template <class T>
using StreamValue = std::conditional_t<std::is_void_v<T>, Unit, T>;
}

// One value (Unit for Task<>) and completion when the task succeeds; its error otherwise (a
// CancellationError when it was abandoned). A task already complete answers synchronously
// inside Subscribe.
template <class T>
Observable<async_detail::StreamValue<T>> ToObservable(Task<T> task) {
    using V = async_detail::StreamValue<T>;
    return Observable<V>([task](Observer<V> o) {
        auto down = std::make_shared<Observer<V>>(std::move(o));
        auto live = std::make_shared<bool>(true);
        task.OnCompleted([task, down, live] {
            if (!*live) return;
            *live = false;
            auto d = std::exchange(*down, Observer<V>{});
            std::exception_ptr error;
            try {
                if constexpr (std::is_void_v<T>) {
                    task.Result();
                    d.Next(Unit{});
                } else {
                    d.Next(task.Result());
                }
            } catch (...) {
                error = std::current_exception();
            }
            if (error)
                d.Error(error);
            else
                d.Completed();
        });
        return Disposable::Create([live, down] {
            *live = false;
            *down = Observer<V>{};
        });
    });
}

// The first value of `source` (at once when it has a current value). Fails with the stream's
// error, with "Sequence contains no elements" when it completes empty, and with a
// CancellationError when `token` is cancelled first. Once nobody holds the task or awaits it any
// more (its coroutine was destroyed with its owner, say), the subscription is disposed, so a
// long-lived stream does not keep it and what it holds.
template <class Source>
Task<typename Source::ValueType> FirstValue(const Source& source, CancellationToken token = {}) {
    using T = typename Source::ValueType;
    TaskCompletionSource<T> src;
    if (token.IsCancellationRequested()) {
        src.TrySetCanceled();
        return src.GetTask();
    }
    Task<T> task = src.GetTask();
    auto sub = std::make_shared<Disposable>();
    auto reg = std::make_shared<Disposable>();
    *sub = source.First().Subscribe(Observer<T>{[src, reg](const T& v) {
                                                    reg->Dispose();
                                                    src.TrySetResult(v);
                                                },
                                                [src, reg](std::exception_ptr e) {
                                                    reg->Dispose();
                                                    src.TrySetException(e);
                                                },
                                                nullptr});
    if (task.IsCompleted()) return task;
    if (token.CanBeCanceled()) {
        *reg = token.Register([src, sub] {
            sub->Dispose();
            src.TrySetCanceled();
        });
    }
    src.OnForsaken([sub, reg] {
        reg->Dispose();
        sub->Dispose();
    });
    return task;
}

}  // namespace platform
