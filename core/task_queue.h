/*
 * Launch raises the running flag and fills the free slots; each start moves a job from the front
 * of the waiting deque to the running list and attaches the queue's handlers to it. The job's
 * report comes back through those handlers into Finished, which takes it off the list and either
 * ends the run or starts the next job. The running jobs and their start times are parallel lists
 * that must change together. Jobs taken off the running list are held a while longer, because a
 * report arrives while the job's own code is still executing.
 */
#pragma once
// Runs jobs from a queue with a limit on how many run at once. Nothing waits or uses threads:
// jobs report back through their callback lists and the queue reacts inside that report.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/loop/tick_count.h"
#include "platform/object/delegate.h"

namespace Vantor::Common {

// A job: it calls Complete or Error with itself when it has finished or failed.
template <class T>
class ITask {
public:
    virtual ~ITask() = default;
    platform::Multicast<void(T*)> Complete;
    platform::Multicast<void(T*)> Error;
    virtual void Launch() = 0;
    virtual void Stop() = 0;
};

// The mode picks which report ends the run early. With RunAll a failed job just frees its slot and
// the queue's Error is not invoked; with StopOnError a completed job frees its slot and the next
// one starts.
enum class TaskQueueMode { RunAll = 0, StopOnComplete = 1, StopOnError = 2 };

template <class TTask>
class TaskQueue {
public:
    using TaskPtr = std::shared_ptr<TTask>;

    TaskQueue() : TaskQueue(1, TaskQueueMode::RunAll) {}
    // The limit is raised to at least 1: with 0 no job could start, and FillSlots would report
    // completion with jobs still waiting.
    TaskQueue(int maxThreads, TaskQueueMode mode)
        : _maxThreads(std::max(1, maxThreads)), _mode(mode) {}
    virtual ~TaskQueue() {
        // Jobs that outlive the queue must not call back into it.
        for (auto& t : _runningTasks) Detach(*t);
    }
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // The queue's own notifications: called with none when everything has run, or with the job
    // that stopped the queue.
    platform::Multicast<void(TTask*)> Complete;
    platform::Multicast<void(TTask*)> Error;

    // Launching an empty queue invokes Complete with null at once.
    void Launch() {
        ReleaseRetired();
        if (_running) return;
        _running = true;
        FillSlots();
    }
    // Jobs already running carry on and stay attached, but no successor starts when they finish;
    // Launch resumes with the waiting jobs.
    void Stop() { _running = false; }
    void StopImmediately() {
        StopRunning();
        Stop();
    }
    // The running flag is left as it was, so on a launched queue the next Add starts its job at
    // once.
    void Clear() {
        _queuedTasks.clear();
        StopRunning();
    }
    virtual TaskPtr Add(TaskPtr task) {
        ReleaseRetired();
        if (!task) throw std::invalid_argument("Value cannot be null. (Parameter 'task')");
        _queuedTasks.push_back(task);
        FillSlots();
        return task;
    }
    virtual TaskPtr AddFront(TaskPtr task) {
        ReleaseRetired();
        if (!task) throw std::invalid_argument("Value cannot be null. (Parameter 'task')");
        _queuedTasks.push_front(task);
        FillSlots();
        return task;
    }
    void Remove(const TaskPtr& task) {
        if (!task) throw std::invalid_argument("Value cannot be null. (Parameter 'task')");
        auto q = std::find(_queuedTasks.begin(), _queuedTasks.end(), task);
        if (q != _queuedTasks.end()) {
            _queuedTasks.erase(q);
            return;
        }
        auto r = std::find(_runningTasks.begin(), _runningTasks.end(), task);
        if (r == _runningTasks.end()) return;
        TaskPtr keep = *r;
        // Detached before Stop, so a report the job makes while stopping does not reach the queue.
        Detach(*keep);
        EraseRunning(r);
        keep->Stop();
        // Hands the freed slot to the next waiting job, or reports completion if this was the last
        // one.
        FillSlots();
    }

    std::vector<TaskPtr> GetRunningTasks() const {
        return {_runningTasks.begin(), _runningTasks.end()};
    }
    std::vector<TaskPtr> GetAllTasks() const {
        std::vector<TaskPtr> all(_runningTasks.begin(), _runningTasks.end());
        all.insert(all.end(), _queuedTasks.begin(), _queuedTasks.end());
        return all;
    }
    int TaskCount() const { return RunningTasks() + QueuedTasks(); }
    int RunningTasks() const { return static_cast<int>(_runningTasks.size()); }
    int QueuedTasks() const { return static_cast<int>(_queuedTasks.size()); }
    const std::vector<std::int32_t>& GetRunningTasksTimeStart() const {
        return _runningTasksTimeStart;
    }
    bool IsRunning() const { return _running; }

protected:
    // An override has to call this version, or the finished job keeps its slot.
    virtual void OnTaskComplete(TTask* task) {
        Finished(task, TaskQueueMode::StopOnComplete, Complete);
    }

    std::deque<TaskPtr> _queuedTasks;
    std::vector<TaskPtr> _runningTasks;
    // Entry i is the tick count taken just before job i of _runningTasks was launched.
    std::vector<std::int32_t> _runningTasksTimeStart;
    bool _running = false;
    int _maxThreads;
    const TaskQueueMode _mode;

private:
    enum Slot { kComplete = 1, kError = 2 };

    // Lambdas cannot be compared, so the owner key and slot identify a handler: Detach builds a
    // new delegate with the same pair to remove the attached one.
    typename platform::Multicast<void(TTask*)>::Callback Handler(Slot slot) {
        if (slot == kComplete)
            return platform::Delegate<void(TTask*)>::Keyed(key_, slot,
                                                           [this](TTask* t) { OnTaskComplete(t); });
        return platform::Delegate<void(TTask*)>::Keyed(key_, slot,
                                                       [this](TTask* t) { OnTaskError(t); });
    }
    void Attach(TTask& t) {
        t.Complete += Handler(kComplete);
        t.Error += Handler(kError);
    }
    void Detach(TTask& t) {
        t.Complete -= Handler(kComplete);
        t.Error -= Handler(kError);
    }
    void EraseRunning(typename std::vector<TaskPtr>::iterator it) {
        auto i = it - _runningTasks.begin();
        // The job may be reporting from inside one of its own methods: keep it alive until the
        // next report or operation instead of freeing it under its own feet.
        _retired.push_back(*it);
        _runningTasks.erase(it);
        _runningTasksTimeStart.erase(_runningTasksTimeStart.begin() + i);
    }
    void StopRunning() {
        auto running = std::move(_runningTasks);
        _runningTasks.clear();
        _runningTasksTimeStart.clear();
        // All jobs are detached before the first is stopped, so a report made from within Stop
        // cannot start another job.
        for (auto& t : running) Detach(*t);
        for (auto& t : running) t->Stop();
        for (auto& t : running) _retired.push_back(t);
    }
    void OnTaskError(TTask* task) { Finished(task, TaskQueueMode::StopOnError, Error); }

    void Finished(TTask* task, TaskQueueMode stopMode, platform::Multicast<void(TTask*)>& notify) {
        // A count, not a flag, because reports nest: a job started from here may finish inside its
        // own Launch, taking the count from 1 to 2. Above zero ReleaseRetired frees nothing, and
        // Leave lowers it on every way out, exceptions included.
        ++reporting_;
        struct Leave {
            int& d;
            ~Leave() { --d; }
        } leave{reporting_};
        auto it = std::find_if(_runningTasks.begin(), _runningTasks.end(),
                               [&](const TaskPtr& p) { return p.get() == task; });
        if (it == _runningTasks.end()) return;
        TaskPtr keep = *it;
        Detach(*keep);
        EraseRunning(it);
        if (_mode == stopMode) {
            StopImmediately();
            notify.Invoke(keep.get());
        } else {
            FillSlots();
        }
    }

    // With a limit of 2 and jobs A, B and C, the loop starts A and B and returns; when A reports,
    // Finished calls in again and C starts.
    void FillSlots() {
        while (_running) {
            if (!_queuedTasks.empty() && static_cast<int>(_runningTasks.size()) < _maxThreads) {
                StartNext();
                continue;
            }
            if (_runningTasks.empty()) {
                // Cleared before the call so that a listener can Launch again; with the flag still
                // up Launch would return early.
                _running = false;
                Complete.Invoke(nullptr);
            }
            return;
        }
    }
    void StartNext() {
        TaskPtr t = _queuedTasks.front();
        _queuedTasks.pop_front();
        // Attached and listed before Launch, since the job may report from inside it and Finished
        // ignores a job that is not listed.
        Attach(*t);
        _runningTasks.push_back(t);
        _runningTasksTimeStart.push_back(platform::TickCountMs());
        t->Launch();
    }

    void ReleaseRetired() {
        if (reporting_ == 0) _retired.clear();
    }

    int reporting_ = 0;
    const std::uint64_t key_ = platform::Delegate<void(TTask*)>::NewOwnerKey();
    std::vector<TaskPtr> _retired;
};

}  // namespace Vantor::Common
