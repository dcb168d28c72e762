/*
 * Exercises the device services: vibration, clocks, application calls, screen, benchmark and HTTP.
 * Most tests create a Harness and move time on with Step, which is also when finished HTTP
 * requests deliver their completions. The HTTP tests stay on the loopback address, using a small
 * socket server for a success and an unused port for failures. Services are reached through static
 * calls, so a test that changes a setting may have to put it back.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/application.h"
#include "platform/device/benchmark.h"
#include "platform/device/clocks.h"
#include "platform/device/haptics.h"
#include "platform/device/http.h"
#include "platform/device/screen.h"
#include "platform/render/graphics_device.h"
#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;

namespace {

TEST(HapticsTest, ClampsSkipsAndRecordsGameTime) {
    // Frames of 0.25 seconds, so the two steps below bring game time to 0.5, the value the first
    // call records.
    Harness h{0.25};
    Haptics& hap = *Haptics::Get();
    std::vector<std::pair<long, int>> passed;
    hap.SetBackend([&](std::int64_t ms, int a) { passed.emplace_back(static_cast<long>(ms), a); });
    h.Step(2);
    hap.Vibrate(10, 10);
    // Durations of zero or less are dropped before they are recorded or passed on, which leaves
    // three of the five calls.
    hap.Vibrate(0, 50);
    hap.Vibrate(-5, 50);
    // The strength is clamped and the call kept: 1000 becomes 255, and the 0 further down becomes
    // 1.
    hap.Vibrate(20, 1000);
    hap.Vibrate(30, 0);
    ASSERT_EQ(hap.Calls().size(), 3u);
    EXPECT_DOUBLE_EQ(hap.Calls()[0].gameTime, 0.5);
    EXPECT_EQ(hap.Calls()[0].amplitude, 10);
    EXPECT_EQ(hap.Calls()[1].amplitude, Haptics::kMaxAmplitude);
    EXPECT_EQ(hap.Calls()[2].amplitude, Haptics::kMinAmplitude);
    EXPECT_EQ(passed, (std::vector<std::pair<long, int>>{{10, 10}, {20, 255}, {30, 1}}));
}

TEST(ClocksTest, BootTimeAndCalendar) {
    std::int64_t a = Clocks::BootTimeMs();
    EXPECT_GT(a, 0);
    // Two readings may fall within the same millisecond, so equal values are allowed.
    EXPECT_GE(Clocks::BootTimeMs(), a);
    std::int64_t utc = Clocks::NowUtcMs();
    EXPECT_GT(utc, 1700000000000LL);
    // Time zones reach at most 14 hours from UTC; the fifteenth leaves room for the moment between
    // the two calls.
    EXPECT_LE(std::llabs(Clocks::NowLocalMs() - utc), 15LL * 3600 * 1000);
}

TEST(ApplicationTest, OpensOnlyWebAddresses) {
    Harness h;
    std::vector<std::string> opened;
    // Records the address in place of opening a browser.
    Application::SetUrlOpener([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    EXPECT_TRUE(Application::OpenURL("https://example.org/store/apps/details?id=a.b"));
    // The scheme is matched without regard to case.
    EXPECT_TRUE(Application::OpenURL("HTTP://example.org"));
    // Besides other schemes, the list has an address with no host, a leading dash, a space, a line
    // break and an empty string.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://", "-x",
                            "https://a b", "http://a\n--flag", ""})
        EXPECT_FALSE(Application::OpenURL(bad)) << bad;
    // Still two, so the refused addresses did not reach the opener.
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_TRUE(h.log().ContainsSubstring("OpenURL: refused \"file:///etc/passwd\""));

    EXPECT_FALSE(Application::IsAndroid());
    EXPECT_FALSE(Application::PackageId().empty());
    Application::SetDevelopmentBuild(false);
    EXPECT_FALSE(Application::IsDevelopmentBuild());
    // Quitting just raises a request on the engine, so the test carries on and can look at it.
    Application::Quit();
    EXPECT_TRUE(h.engine().QuitRequested());
}

TEST(ScreenTest, SettableSizeDpiAndSafeArea) {
    Harness h;
    Screen::Set({1080, 1920}, 420.0f);
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(Screen::Height(), 1920);
    EXPECT_FLOAT_EQ(Screen::Dpi(), 420.0f);
    // Until a safe area is set, it follows the full height of the screen.
    EXPECT_FLOAT_EQ(Screen::SafeArea().height, 1920.0f);
    Screen::SetSafeArea({0, 0, 1080, 1800});
    EXPECT_FLOAT_EQ(Screen::SafeArea().height, 1800.0f);
}

TEST(BenchmarkTest, RatesTheRenderingWhereADeviceExistsElseZeroOrTheOverride) {
    Harness h;
    EXPECT_EQ(DeviceBenchmark::AverageScore(), 0.0f);
    // A harness rates every machine alike unless a test asks for a measurement.
    DeviceBenchmark::Run();
    EXPECT_EQ(DeviceBenchmark::AverageScore(), Harness::kDeviceScore);
    // A negative override switches back to measuring.
    DeviceBenchmark::SetScoreOverride(-1.0f);
    // Each test runs in a process of its own, so no device exists yet: nothing to rate.
    if (!GraphicsDevice::Exists()) {
        DeviceBenchmark::Run();
        EXPECT_EQ(DeviceBenchmark::AverageScore(), 0.0f);
    }
    GraphicsDevice::InitHeadless(64, 64);
    DeviceBenchmark::Run();
    EXPECT_GT(DeviceBenchmark::AverageScore(), 0.0f);
    // The rating leaves the back buffer bound and no GL error behind.
    GLint bound = -1;
    // Measuring draws on the device, so it has to restore the framebuffer binding, or later
    // drawing would land in the wrong target.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), GraphicsDevice::Get()->BackBufferFramebuffer());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Zero counts as an override even though a device now exists; the sign turns it off, not the
    // value zero.
    DeviceBenchmark::SetScoreOverride(0.0f);
    DeviceBenchmark::Run();
    EXPECT_EQ(DeviceBenchmark::AverageScore(), 0.0f);
    DeviceBenchmark::SetScoreOverride(-1.0f);
}

TEST(BenchmarkTest, SoftwareRasterisersAreToldByTheirRendererString) {
    // The telling word may stand anywhere in the string, with a vendor before it or version
    // details after it.
    EXPECT_TRUE(DeviceBenchmark::IsSoftwareRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(DeviceBenchmark::IsSoftwareRenderer("Google SwiftShader"));
    EXPECT_TRUE(DeviceBenchmark::IsSoftwareRenderer("Software Rasterizer"));
    EXPECT_FALSE(DeviceBenchmark::IsSoftwareRenderer("Adreno (TM) 640"));
    EXPECT_FALSE(DeviceBenchmark::IsSoftwareRenderer("Mali-G78 MP14"));
    EXPECT_FALSE(DeviceBenchmark::IsSoftwareRenderer(""));
}

// A one-shot HTTP server on the loopback address.
struct OneShotServer {
    int fd = -1;
    int port = 0;
    std::thread thread;
    // The socket is listening before the constructor returns, so a client can connect even if the
    // thread has not reached accept yet.
    explicit OneShotServer(std::string reply) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        // The port was left at zero for the system to choose, and this reads back the choice.
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        listen(fd, 1);
        // The reply is copied because the constructor's argument is gone by the time the thread
        // uses it. Capturing this means the server must stay where it was built.
        thread = std::thread([this, reply] {
            int c = accept(fd, nullptr, nullptr);
            if (c < 0) return;
            std::string req;
            char buf[512];
            // A request can arrive in several pieces, so reading goes on to the blank line that
            // ends the headers. Closing with unread input could reset the connection and lose the
            // reply.
            while (req.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0) break;
                req.append(buf, static_cast<std::size_t>(n));
            }
            ssize_t sent = write(c, reply.data(), reply.size());
            (void)sent;
            close(c);
        });
    }
    ~OneShotServer() {
        // The thread still uses fd, so the join comes before the close. It waits for accept to
        // return, so a test has to send the server a request.
        thread.join();
        close(fd);
    }
};

TEST(HttpTest, CompletionArrivesOnTheMainThreadInALaterFrame) {
    Harness h;
    OneShotServer server("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
    std::vector<HttpResponse> got;
    auto main = std::this_thread::get_id();
    std::thread::id ranOn;
    Http::Get()->Get("http://127.0.0.1:" + std::to_string(server.port) + "/ping",
                     [&](const HttpResponse& r) {
                         ranOn = std::this_thread::get_id();
                         got.push_back(r);
                     });
    Http::Get()->WaitForWorkers();
    // The transfer is over but no frame has passed: the result waits in a queue and is not
    // delivered from the worker.
    EXPECT_TRUE(got.empty());
    h.Step();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(ranOn, main);
    EXPECT_TRUE(got[0].IsSuccess()) << got[0].error;
    EXPECT_EQ(got[0].status, 200);
    EXPECT_EQ(got[0].body, "hello");
}

// A loopback port that was just free: nothing listens there.
int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    int port = ntohs(a.sin_port);
    // Nothing ever listened on this port, so a connection to it is refused quickly.
    close(fd);
    return port;
}

TEST(HttpTest, FailuresAndRefusedSchemesReportAnError) {
    Harness h;
    const int port = FreePort();
    std::vector<HttpResponse> got;
    auto keep = [&](const HttpResponse& r) { got.push_back(r); };
    Http::Get()->Get("http://127.0.0.1:" + std::to_string(port) + "/", keep, 5.0);
    // A refused scheme takes the same route as a failed connection: the completion comes with the
    // next Step and not from inside Get.
    Http::Get()->Get("file:///etc/hostname", keep);
    Http::Get()->WaitForWorkers();
    EXPECT_TRUE(got.empty()) << "never inside Get";
    h.Step();
    ASSERT_EQ(got.size(), 2u);
    for (auto& r : got) {
        EXPECT_FALSE(r.IsSuccess());
        EXPECT_FALSE(r.error.empty());
    }
}

// A completion that notes the thread of every copy, move, call and destruction of itself.
struct ThreadProbe {
    struct Seen {
        // If a completion did get touched on a worker, two threads could add at once; the lock
        // keeps the record intact to show it.
        std::mutex m;
        std::vector<std::thread::id> threads;
        void Add() {
            std::lock_guard<std::mutex> lock(m);
            threads.push_back(std::this_thread::get_id());
        }
    };
    // Shared, because the last probe still writes to the record from its destructor and the test
    // reads it afterwards.
    std::shared_ptr<Seen> seen;
    int* calls;
    ThreadProbe(std::shared_ptr<Seen> s, int* c) : seen(std::move(s)), calls(c) {}
    ThreadProbe(const ThreadProbe& o) : seen(o.seen), calls(o.calls) { seen->Add(); }
    // Copies the pointer on purpose. Moving it would leave the source with a null seen, which its
    // destructor then uses.
    ThreadProbe(ThreadProbe&& o) noexcept : seen(o.seen), calls(o.calls) { seen->Add(); }
    ThreadProbe& operator=(const ThreadProbe&) = delete;
    ~ThreadProbe() { seen->Add(); }
    void operator()(const HttpResponse&) const {
        seen->Add();
        ++*calls;
    }
};

TEST(HttpTest, CompletionsAreCopiedCalledAndDestroyedOnlyOnTheMainThread) {
    const auto main = std::this_thread::get_id();
    auto seen = std::make_shared<ThreadProbe::Seen>();
    int calls = 0;
    const std::string url = "http://127.0.0.1:" + std::to_string(FreePort()) + "/";
    {
        // Leaving this block destroys the engine and its services while the second completion is
        // still undelivered.
        Harness h;
        Http::Get()->Get(url, ThreadProbe(seen, &calls), 5.0);
        Http::Get()->WaitForWorkers();
        h.Step();
        EXPECT_EQ(calls, 1);
        // One still waiting when the engine and its service go.
        Http::Get()->Get(url, ThreadProbe(seen, &calls), 5.0);
        Http::Get()->WaitForWorkers();
    }
    // The waiting completion was dropped without being called.
    EXPECT_EQ(calls, 1);
    // An empty record would let the loop below pass without checking anything.
    ASSERT_FALSE(seen->threads.empty());
    for (auto& t : seen->threads) EXPECT_EQ(t, main);
}

}  // namespace
