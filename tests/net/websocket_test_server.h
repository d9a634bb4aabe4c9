// A WebSocket server on 127.0.0.1 for the tests, on libwebsockets' server side in a thread of its own;
// test certificates for its wss:// form; and stepping a world until its connections have done something.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/world.h"

namespace net_test {

// PEM files of a certificate authority and of a server certificate it signed.
struct TestCertificates {
  std::string authorityFile;
  std::string certificateFile;
  std::string keyFile;
};

// A fresh authority and a server certificate for `names`, as a subjectAltName value
// ("IP:127.0.0.1,DNS:localhost"), valid from an hour ago for a day, written into `folder`.
TestCertificates MakeTestCertificates(const std::filesystem::path& folder, const std::string& names);

// What a connection gets depends on its path:
//   /echo        every message comes back as it came, text as text and binary as binary
//   /greet       "hello" as text and the bytes 00 01 02 ff as binary on opening, then echo
//   /drop        "going" as text on opening, then the connection is dropped without a close frame
//   /big/N       a binary message of N bytes on opening, then echo
//   /close/CODE  a close frame with CODE and the reason "server says bye" on opening
//   /reject      the handshake is refused
// Events() lists what the server saw, in order: "open /path", "text <message>", "binary <size>",
// "close <code> <reason>" for a client's close frame, "gone /path" when a connection has ended.
class WebSocketTestServer {
 public:
  // ws://; with a certificate, wss://.
  explicit WebSocketTestServer(std::optional<TestCertificates> tls = std::nullopt);
  ~WebSocketTestServer();
  WebSocketTestServer(const WebSocketTestServer&) = delete;
  WebSocketTestServer& operator=(const WebSocketTestServer&) = delete;

  int Port() const { return port_; }
  std::string Url(std::string_view path, std::string_view host = "127.0.0.1") const;

  std::vector<std::string> Events() const;
  // Waits up to `limit` for an event; false when it did not come.
  bool WaitForEvent(std::string_view event, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

 private:
  struct State;
  void Serve(std::optional<TestCertificates> tls);

  std::unique_ptr<State> state_;
  int port_ = 0;
  bool secure_ = false;
  std::thread thread_;
};

// Steps frames of 16 ms until done() holds, waiting on the sockets between frames; false after `limit`
// of real time.
bool StepSocketsUntil(engine::World& world, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace net_test
