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
// flight when the component goes end with it, without their callbacks. Sending from a client whose
// scene object is inactive throws std::logic_error, since it has no frames to run routines in.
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
  std::uint64_t messageId() const { return _messageId; }

  // A "GET" without headers and body.
  void GetAsync(const std::string& url, ResponseCallback callback);
  // onCreateCallback, when given, receives the request's context just before it is sent.
  void SendAsync(const LuaRequest& req, ResponseCallback callback, ContextCallback onCreateCallback = {});
  // SendAsync, as Lua calls it.
  void LuaSendAsync(const LuaRequest& req, ResponseCallback callback, ContextCallback onCreateCallback = {});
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

  void Start(LuaRequest req, Delivery deliver, ContextCallback onCreate);
  engine::Task<void> SendRoutine(LuaRequest req, Delivery deliver, ContextCallback onCreate,
                                 int timeoutSeconds);

  static inline engine::Ref<HttpClient> _instance;
  std::uint64_t _messageId = 10000;
};

}  // namespace Zerun::Net
