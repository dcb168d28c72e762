#pragma once
// HTTP GET on worker threads (libcurl). Completions come back on the main thread through
// Engine::Post, so they run in the Timers phase of a later frame, never inside Get. A completion
// is only ever copied, called and destroyed on the main thread (workers carry a request number),
// so it may hold what is not thread-safe. Only http
// and https addresses are fetched; anything else completes with an error. Destroying the
// service (with its engine) aborts running transfers and waits for their threads.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class Engine;

struct HttpResponse {
    long status = 0;
    std::string body;
    // Empty when the transfer itself went through (whatever the status).
    std::string error;
    bool IsSuccess() const { return error.empty() && status >= 200 && status < 300; }
};

class Http {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    explicit Http(Engine& engine);
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // The current engine's service (made on first use); null without an engine.
    static Http* Get();

    void Get(const std::string& url, Callback done, double timeoutSeconds = 30.0);
    // Requests whose worker has not finished yet.
    int Running() const { return running_.load(); }
    // Blocks until every worker has finished and posted its completion (tests).
    void WaitForWorkers();

private:
    void Reap(bool all);
    // On the main thread: takes the request's completion out, calls it and destroys it.
    void Complete(std::uint64_t id, const HttpResponse& r);

    Engine& engine_;
    std::shared_ptr<std::atomic<bool>> abort_;
    std::shared_ptr<int> alive_;
    std::atomic<int> running_{0};
    std::mutex mutex_;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Worker> workers_;
    // Main thread only.
    std::map<std::uint64_t, Callback> completions_;
    std::uint64_t next_id_ = 0;
};

}  // namespace platform
