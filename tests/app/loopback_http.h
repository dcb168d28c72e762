/*
 * Accepts connections one at a time on its own thread, reads each request's header and sends a
 * tiny reply with the current status. Tests steer it through two atomics: status may change
 * between requests, and requests tells how many were read. Destruction stops the thread before
 * releasing held connections.
 */
#pragma once
// A small HTTP server on the loopback interface for tests: answers every request with the status
// set at the moment, or holds it unanswered until the server goes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace AppTests {

class LoopbackHttp {
public:
    // 0 holds requests unanswered.
    std::atomic<int> status{200};
    std::atomic<int> requests{0};

    LoopbackHttp() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname below reads back which one, for
        // Url.
        a.sin_port = 0;
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 16);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackHttp() {
        ::shutdown(listen_, SHUT_RDWR);
        ::close(listen_);
        // Shutting down the listening socket wakes the blocked accept, whose error ends Serve.
        // held_ has no lock, so it is read only after the join.
        thread_.join();
        for (int fd : held_) ::close(fd);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    void Serve() {
        for (;;) {
            int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) return;
            std::string request;
            char buf[1024];
            // A read can return part of the header, so the loop runs until the blank line that
            // ends it.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::read(fd, buf, sizeof buf);
                if (n <= 0) break;
                request.append(buf, static_cast<std::size_t>(n));
            }
            ++requests;
            int s = status.load();
            if (s == 0) {
                // Kept open so that the client goes on waiting instead of seeing a closed
                // connection.
                held_.push_back(fd);
                continue;
            }
            std::string reply = "HTTP/1.1 " + std::to_string(s) +
                                " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
            ssize_t w = ::write(fd, reply.data(), reply.size());
            (void)w;
            ::close(fd);
        }
    }

    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::vector<int> held_;
};

}  // namespace AppTests
