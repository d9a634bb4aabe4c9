// HttpClient: the host's one HTTP client, a component of the scene object "Http Client".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/task.h"
#include "net/http_context.h"
#include "net/http_records.h"

namespace Zerun::Net {

// Every operation returns at once. Each request runs in a frame routine of its own on this component,
// and its callback is called once, on the main thread, on a later frame; callbacks of different
// requests come in no promised order. A callback that throws ends only its own request: the error is
// reported as uncaught (engine/uncaught_error.h) and every other request goes on. Requests still in
// flight when the component is destroyed or its scene object deactivated end there, and their
// callbacks get the failure (rcode -1, logged) at the start of the next frame: never inside the
// destruction, where the tree is half gone, and never into the client, which is gone by then. Only when
// the world itself ends is there no next frame, and no callback. Sending from a client whose scene
// object is inactive throws std::logic_error, since it has no frames to run routines in.
//
// Answers are bounded: a body longer than maxResponseBytes, and a transfer slower than
// lowSpeedBytesPerSecond for lowSpeedSeconds in a row, end the request as a failure (rcode -1).
class HttpClient : public engine::Behaviour {
 public:
  using ResponseCallback = std::function<void(const LuaResponse&)>;
  using ContextCallback = std::function<void(const HttpContext&)>;
  // (success, the content digest of what was stored; none on failure)
  using DownloadCallback = std::function<void(bool, const std::optional<std::string>&)>;

  static constexpr const char* kSceneObjectName = "Http Client";

  // The component registered on its creation, or else the HttpClient of the active scene object
  // "Http Client" of the current world; null when there is none.
  static HttpClient* Instance();

  // The time-out of every request sent from now on, in milliseconds; see TimeoutSeconds.
  std::int32_t timeoutMs = 600000;
  // The most body bytes an answer may have (128 MiB), for every request sent from now on; 0 or less
  // for no limit. The body is held whole in memory, as is a download's until it is stored.
  std::int64_t maxResponseBytes = std::int64_t{128} << 20;
  // A transfer that moves fewer than lowSpeedBytesPerSecond (100) for lowSpeedSeconds (60) in a row,
  // waiting for the answer included, fails: a stalled or dripping server holds a request for a minute,
  // not for the whole time-out. 0 or less for either turns the check off.
  std::int32_t lowSpeedBytesPerSecond = 100;
  std::int32_t lowSpeedSeconds = 60;
  std::uint64_t messageId() const { return _messageId; }

  // A "GET" without headers and body.
  void GetAsync(const std::string& url, ResponseCallback callback);
  // onCreateCallback, when given, receives the request's context just before it is sent.
  void SendAsync(const LuaRequest& req, ResponseCallback callback, ContextCallback onCreateCallback = {});
  // SendAsync, as Lua calls it.
  void LuaSendAsync(const LuaRequest& req, ResponseCallback callback, ContextCallback onCreateCallback = {});
  // SendAsync for a caller that keeps the answer: it is handed over (moved), so that its body, which may
  // be large, is never copied on its way. The Lua side sends through this.
  using HandOverCallback = std::function<void(LuaResponse&&)>;
  void SendHandingOver(const LuaRequest& req, HandOverCallback callback,
                       ContextCallback onCreateCallback = {});
  // A "GET" whose body, whatever its HTTP status, is stored at path: unzipped (its last file entry) with
  // WriteFlags::Zip, scrambled with WriteFlags::Encrypt. The folder of path is created when missing and
  // the file is replaced atomically, so an interrupted download never leaves part of a file there. The
  // digest is that of the archive with Zip, else that of the stored bytes. Without an answer, and when
  // storing fails (logged as an error), the callback gets false.
  void Download(const std::string& url, const std::string& path, std::int32_t writeFlags,
                DownloadCallback callback);

  // "[Zerun][HttpClient] " + info, to the information log.
  static void Log(std::string_view info);

  // Whole seconds of timeoutMs / 1000. A positive time-out below a second gives 1, since 0 would mean
  // waiting forever; 0 and negative values wait forever.
  static int TimeoutSeconds(std::int32_t timeoutMs);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  using Delivery = std::function<void(LuaResponse&)>;

  struct Limits {
    int timeoutSeconds;
    std::int64_t maxResponseBytes;
    long lowSpeedBytesPerSecond;
    int lowSpeedSeconds;
  };

  void StartRequest(LuaRequest req, Delivery deliver, ContextCallback onCreate);
  engine::Task<void> SendRoutine(LuaRequest req, Delivery deliver, ContextCallback onCreate, Limits limits);

  static inline engine::Ref<HttpClient> _instance;
  std::uint64_t _messageId = 10000;
};

}  // namespace Zerun::Net
