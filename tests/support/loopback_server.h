// Servers on 127.0.0.1 inside the test process: an HTTP server, one that sends fixed bytes, one that
// never answers, a port that refuses; and stepping a world until its requests are done.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "engine/platform/web_request.h"
#include "engine/platform/web_requests.h"
#include "engine/world.h"

namespace test_support {

// A cpp-httplib server on an ephemeral loopback port, listening from construction to destruction. Its
// pool has enough threads that kept-alive connections of one client never starve another's.
class LoopbackServer {
 public:
  explicit LoopbackServer(const std::function<void(httplib::Server&)>& routes, int threads = 48) {
    server_.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    server_.set_tcp_nodelay(true);
    routes(server_);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test server: no port to bind");
    RaiseBacklog(port_);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int Port() const { return port_; }
  std::string Url(std::string_view path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }

 private:
  // cpp-httplib listens with a backlog of 5; a burst of connections beyond it loses SYNs, and each lost
  // one costs its client a second before retrying. Listening again on the same socket widens it.
  static void RaiseBacklog(int port) {
    for (int fd = 3; fd < 4096; ++fd) {
      sockaddr_in address{};
      socklen_t length = sizeof address;
      int accepting = 0;
      socklen_t size = sizeof accepting;
      if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) continue;
      if (address.sin_family != AF_INET || ntohs(address.sin_port) != port) continue;
      if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &size) != 0 || accepting == 0) continue;
      ::listen(fd, 1024);
      return;
    }
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// A loopback socket bound to an ephemeral port; it listens only when asked to.
class RawSocket {
 public:
  RawSocket() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("test socket: cannot bind");
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~RawSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawSocket(const RawSocket&) = delete;
  RawSocket& operator=(const RawSocket&) = delete;

  void Listen() {
    if (::listen(fd_, 64) != 0) throw std::runtime_error("test socket: cannot listen");
  }
  int Fd() const { return fd_; }
  std::string Url(std::string_view path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Bound but not listening: every connection is refused.
class RefusingPort : public RawSocket {};

// Listening, but never accepting or answering: the kernel completes the connection and the request
// waits for its time-out.
class SilentServer : public RawSocket {
 public:
  SilentServer() { Listen(); }
};

// Answers every connection with the same bytes, then closes it: for answers cpp-httplib would not send
// as written (its headers go out sorted), and for requests exactly as they came.
class CannedServer : public RawSocket {
 public:
  // The head of the last request received, up to its blank line.
  std::string LastRequest() {
    std::lock_guard lock(mutex_);
    return last_;
  }

  explicit CannedServer(std::string answer) : answer_(std::move(answer)) {
    Listen();
    thread_ = std::thread([this] { Serve(); });
  }
  ~CannedServer() {
    stopping_ = true;
    ::shutdown(Fd(), SHUT_RDWR);
    thread_.join();
  }

 private:
  void Serve() {
    while (!stopping_) {
      int client = ::accept(Fd(), nullptr, nullptr);
      if (client < 0) return;
      // A client that keeps its connection open must not hold the server up for longer than this.
      timeval wait{0, 200000};
      ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      {
        std::lock_guard lock(mutex_);
        last_ = request.substr(0, request.find("\r\n\r\n") + 2);
      }
      ::send(client, answer_.data(), answer_.size(), MSG_NOSIGNAL);
      ::shutdown(client, SHUT_WR);
      while (::recv(client, buffer, sizeof buffer, 0) > 0) {
      }
      ::close(client);
    }
  }

  std::string answer_;
  std::mutex mutex_;
  std::string last_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// Steps frames until done() holds, waiting on the network between frames; false after `limit` of real
// time, so that a request that never ends fails the test instead of hanging it.
inline bool StepUntil(engine::World& world, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    world.Step(0.016f);
    engine::WebRequests::Of(world).WaitForActivity(std::chrono::milliseconds(5));
  }
  return true;
}

// Steps a few more frames, for checking that nothing else happens.
inline void StepFrames(engine::World& world, int frames) {
  for (int i = 0; i < frames; ++i) world.Step(0.016f);
}

}  // namespace test_support
