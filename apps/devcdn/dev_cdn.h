// DevCdn: a published CDN tree and a catalogue version service on loopback, with faults for tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace devcdn {

struct Options {
  std::filesystem::path root;  // the tree zerun-publish wrote with --cdn
  int port = 8380;             // 0: any free port
  // How the version service refuses the package, if it does.
  enum class Refusal { None, Rcode1, Status202 } refuse = Refusal::None;
  std::string refuseAction = "update";  // the refusal's "action": "update" carries a link
  std::int64_t catalogueId = 1;         // the catalogue version number the service answers
  // The first `failFirst` requests of any kind fail: their connection is dropped after the status line
  // and headers, before the body they announce, or they get a 500.
  int failFirst = 0;
  enum class Fault { Drop, Status500 } failWith = Fault::Drop;
  // Modules (by name) and "catalogue" whose objects are served with wrong bytes, the first
  // `corruptCount` times in all (negative: every time).
  std::set<std::string> corrupt;
  int corruptCount = -1;
  // Serve the server address files as they are, instead of pointing their addresses at this server.
  bool keepAddresses = false;
};

class DevCdn {
 public:
  // One line per request, without its line break.
  using LogSink = std::function<void(const std::string& line)>;

  // Throws std::runtime_error when the tree is no folder, or names no module that --corrupt names.
  DevCdn(Options options, LogSink log);
  ~DevCdn();
  DevCdn(const DevCdn&) = delete;
  DevCdn& operator=(const DevCdn&) = delete;

  // Binds 127.0.0.1 on the port of the options; the port bound. Throws std::runtime_error when taken.
  int Bind();
  // Serves until Stop; returns false when the server could not run.
  bool Listen();
  // Safe from any thread.
  void Stop();

  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  struct Answer;
  void Handle(const httplib::Request& request, httplib::Response& response);
  Answer Get(const std::string& path);
  Answer VersionService(const httplib::Request& request);
  std::set<std::string> ServicePaths() const;
  std::string CatalogueDigest() const;
  bool ShouldCorrupt(const std::filesystem::path& file, const std::string& digest);

  Options options_;
  std::filesystem::path canonicalRoot_;
  LogSink log_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::atomic<int> requests_{0};
  std::atomic<int> corrupted_{0};
  std::mutex logMutex_;
};

}  // namespace devcdn
