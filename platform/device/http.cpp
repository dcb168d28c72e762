/*
 * Runs each accepted GET on its own thread with libcurl and brings the response back through the
 * engine's queue. Callbacks wait in a map under their request number; the posted closure looks its
 * callback up there if the service still exists. Finished threads are joined at the next request,
 * and the destructor raises a shared abort flag and joins the rest, because workers use the
 * service's members until they end.
 */
#include "platform/device/http.h"

#include <curl/curl.h>

#include "platform/device/application.h"
#include "platform/loop/engine.h"

namespace platform {

namespace {

// Called once per chunk of the body; returning any count other than the one received would make
// libcurl fail the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

// A non-zero answer makes libcurl abort the transfer, which is how the destructor cuts short a
// running one.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

HttpResponse Fetch(const std::string& url, double timeout, std::atomic<bool>& abort) {
    HttpResponse r;
    CURL* c = curl_easy_init();
    if (!c) {
        r.error = "could not start a transfer";
        return r;
    }
    char err[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects need their own limit, since the address check in Get sees only the first URL and
    // not where a server points next.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // Keeps libcurl from using signals for timeouts, which would not work reliably with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Limits the whole transfer: 2.5 seconds becomes 2500, while 0 means no limit to libcurl.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout * 1000.0));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.body);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &abort);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err);
    CURLcode rc = curl_easy_perform(c);
    // A 404 still counts as CURLE_OK, so it leaves the error empty and sets the status. The buffer
    // can stay empty on failure, hence the generic text.
    if (rc != CURLE_OK)
        r.error = err[0] ? err : curl_easy_strerror(rc);
    else
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    curl_easy_cleanup(c);
    return r;
}

}  // namespace

Http::Http(Engine& engine)
    : engine_(engine),
      abort_(std::make_shared<std::atomic<bool>>(false)),
      alive_(std::make_shared<int>(0)) {
    // A static, so libcurl's global setup runs once per process however many engines create this
    // service.
    static const bool inited = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)inited;
}

Http::~Http() {
    abort_->store(true);
    Reap(true);
}

Http* Http::Get() {
    Engine* e = Engine::Current();
    return e ? &e->GetService<Http>() : nullptr;
}

void Http::Reap(bool all) {
    std::vector<Worker> finished;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            if (all || it->done->load()) {
                finished.push_back(std::move(*it));
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Joins after the lock is released, so the mutex is never held while waiting for a transfer.
    for (auto& w : finished)
        if (w.thread.joinable()) w.thread.join();
}

void Http::WaitForWorkers() { Reap(true); }

void Http::Complete(std::uint64_t id, const HttpResponse& r) {
    auto it = completions_.find(id);
    if (it == completions_.end()) return;
    // Taken out of the map before the call, so the callback may start another request, which adds
    // to the same map.
    Callback done = std::move(it->second);
    completions_.erase(it);
    if (done) done(r);
}

void Http::Get(const std::string& url, Callback done, double timeoutSeconds) {
    Reap(false);
    const std::uint64_t id = ++next_id_;
    completions_.emplace(id, std::move(done));
    // Expires when the service is destroyed, so a closure still queued then returns without
    // touching it.
    std::weak_ptr<int> alive = alive_;
    Engine* engine = &engine_;
    // Carries only the request number and the response: safe to build and drop on a worker.
    auto deliver = [this, engine, alive, id](HttpResponse r) {
        engine->Post([this, alive, id, r = std::move(r)] {
            // The service lives and dies on the main thread, where this runs.
            if (!alive.expired()) Complete(id, r);
        });
    };
    if (!Application::IsOpenableUrl(url)) {
        HttpResponse r;
        r.error = "only http and https addresses are fetched: \"" + url + "\"";
        deliver(std::move(r));
        return;
    }
    auto flag = std::make_shared<std::atomic<bool>>(false);
    // Raised before the thread starts, so the worker's decrement cannot come first.
    running_.fetch_add(1);
    std::thread t([this, url, timeoutSeconds, deliver, flag, abort = abort_] {
        HttpResponse r = Fetch(url, timeoutSeconds, *abort);
        deliver(std::move(r));
        // Lowered after the response is posted, so a count of zero means no response is still to
        // be handed over.
        running_.fetch_sub(1);
        flag->store(true);
    });
    std::lock_guard<std::mutex> lock(mutex_);
    workers_.push_back({std::move(t), flag});
}

}  // namespace platform
