#include "net/http_client.h"

#include <fmt/format.h>

#include <atomic>
#include <exception>
#include <filesystem>
#include <system_error>

#include "engine/exception_text.h"
#include "engine/log.h"
#include "engine/platform/web_request.h"
#include "engine/scene_object.h"
#include "engine/uncaught_error.h"
#include "engine/world.h"
#include "engine/world_service.h"
#include "storage/crypt.h"
#include "storage/file_system.h"
#include "storage/unzip.h"

namespace Zerun::Net {

namespace {

constexpr std::string_view kTag = "[Zerun][HttpClient] ";

using engine::EscapeForLog;

LuaResponse NoAnswer(const std::string& url, std::string_view error) {
  engine::Log::Error(
      fmt::format("{}failed to send request to {}: {}", kTag, EscapeForLog(url), EscapeForLog(error)));
  LuaResponse response;
  response.rcode = ResultCode::Timeout;
  return response;
}

// Requests whose routine ended before their callback ran, because their client was destroyed or
// deactivated: the callbacks get the failure at the start of the next frame. A service of the world,
// since the client is gone by then; when the world ends first, no frame comes and they are dropped.
class AbandonedRequests : public engine::WorldService {
 public:
  using Delivery = std::function<void(LuaResponse&)>;

  explicit AbandonedRequests(engine::World& world) : WorldService(world) {
    AddFrameHook(engine::FramePhase::FrameStart, [this] { DeliverAll(); });
    AddPendingWorkProbe([this] { return !waiting_.empty(); });
  }

  void Add(std::string url, Delivery deliver) { waiting_.push_back({std::move(url), std::move(deliver)}); }

 private:
  struct Waiting {
    std::string url;
    Delivery deliver;
  };

  void DeliverAll() {
    std::vector<Waiting> due;
    due.swap(waiting_);
    for (Waiting& request : due) {
      LuaResponse response = NoAnswer(request.url, "its HttpClient went away before the answer came");
      try {
        request.deliver(response);
      } catch (...) {
        engine::ReportUncaughtError(
            fmt::format("{}callback of the request to {}", kTag, EscapeForLog(request.url)),
            std::current_exception());
      }
    }
  }

  std::vector<Waiting> waiting_;
};

// A request's callback until it has run: when the routine holding it ends first, the callback goes to
// the world's AbandonedRequests.
class PendingDelivery {
 public:
  using Delivery = AbandonedRequests::Delivery;

  PendingDelivery(engine::World& world, std::string url, Delivery deliver)
      : world_(world), url_(std::move(url)), deliver_(std::move(deliver)) {}
  PendingDelivery(const PendingDelivery&) = delete;
  PendingDelivery& operator=(const PendingDelivery&) = delete;
  ~PendingDelivery() {
    if (!deliver_) return;
    try {
      world_.Service<AbandonedRequests>().Add(std::move(url_), std::move(deliver_));
    } catch (...) {
      // The world is ending its services: no frame will come to run the callback in.
    }
  }

  // The callback, taken out so that it runs once, where the routine calls it.
  Delivery Take() { return std::exchange(deliver_, Delivery()); }

 private:
  engine::World& world_;
  std::string url_;
  Delivery deliver_;
};

LuaResponse Answer(engine::WebRequest& www) {
  LuaResponse response;
  response.rcode = ResultCode::Success;
  response.statusCode = static_cast<std::int32_t>(www.ResponseCode());
  response.content = www.TakeDownloadedBytes();
  response.contentLength = static_cast<std::int64_t>(response.content->size());
  response.contentType = www.GetResponseHeader("Content-Type");
  auto headers = std::make_shared<NameValueCollection>();
  try {
    for (const auto& [name, value] : www.ResponseHeaders()) headers->Add(name, value);
  } catch (const std::exception& e) {
    // Names only: values such as cookies may carry secrets.
    std::string names;
    for (const auto& header : www.ResponseHeaders()) names += (names.empty() ? "" : ", ") + header.first;
    engine::Log::Error(fmt::format("{}could not collect the headers [{}] of {}: {}", kTag,
                                   EscapeForLog(names), EscapeForLog(www.Url()), EscapeForLog(e.what())));
    headers = std::make_shared<NameValueCollection>();
  }
  response.headers = std::move(headers);
  return response;
}

// FileSystem.WriteAllBytes replaces the file atomically; downloads also create the target's folder.
void ReplaceAtomically(const std::string& path, const engine::Bytes& bytes) {
  std::filesystem::path target(path);
  if (target.has_parent_path() && !FileSystem::DirectoryExists(target.parent_path().string())) {
    FileSystem::DirectoryCreate(target.parent_path().string());
  }
  FileSystem::WriteAllBytes(path, bytes);
}

// Stores a downloaded body; returns its content digest.
std::string StoreDownload(const std::string& url, const std::string& path, std::int32_t writeFlags,
                          engine::Bytes body) {
  bool encrypt = (writeFlags & WriteFlags::Encrypt) != 0;
  if ((writeFlags & WriteFlags::Zip) != 0) {
    std::string digest = Crypt::CryptMD5Bytes(body);
    ZipArchive archive = ZipArchive::OpenMemory(std::move(body), "the archive from " + url);
    // Each file entry would replace the one before: every entry is read, so a damaged archive fails as
    // a whole, and the last file is what stays. Folder entries hold no file. The archive bounds what an
    // entry may unpack to, and swapping keeps one copy of the last file, not two.
    engine::Bytes last;
    engine::Bytes entry;
    bool found = false;
    for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
      if (archive.IsFolder(i)) continue;
      archive.Read(i, entry);
      last.swap(entry);
      found = true;
    }
    if (!found) throw std::runtime_error("HttpClient.Download: the archive from " + url + " holds no file");
    if (encrypt) Crypt::CryptBytesInPlace(last);
    ReplaceAtomically(path, last);
    return digest;
  }
  if (encrypt) Crypt::CryptBytesInPlace(body);
  ReplaceAtomically(path, body);
  return Crypt::CryptMD5Bytes(body);
}

}  // namespace

HttpClient* HttpClient::Instance() {
  if (HttpClient* held = _instance.Get()) return held;
  engine::World* world = engine::World::CurrentOrNull();
  if (world == nullptr) return nullptr;
  engine::SceneObject* object = world->Find(kSceneObjectName);
  HttpClient* found = object == nullptr ? nullptr : object->GetComponent<HttpClient>();
  _instance = found;
  return found;
}

void HttpClient::Awake() {
  _instance = this;
  GetSceneObject().DontDestroyOnLoad();
}

void HttpClient::OnDestroy() {
  if (_instance.Get() == this) _instance = nullptr;
}

int HttpClient::TimeoutSeconds(std::int32_t timeoutMs) {
  if (timeoutMs <= 0) return 0;
  return timeoutMs < 1000 ? 1 : timeoutMs / 1000;
}

void HttpClient::Log(std::string_view info) {
  std::string line(kTag);
  line += info;
  engine::Log::Info(line);
}

void HttpClient::GetAsync(const std::string& url, ResponseCallback callback) {
  SendAsync(LuaRequest{"GET", url, {}, std::nullopt}, std::move(callback));
}

void HttpClient::SendAsync(const LuaRequest& req, ResponseCallback callback,
                           ContextCallback onCreateCallback) {
  Delivery deliver;
  if (callback) deliver = [callback = std::move(callback)](LuaResponse& response) { callback(response); };
  StartRequest(req, std::move(deliver), std::move(onCreateCallback));
}

void HttpClient::LuaSendAsync(const LuaRequest& req, ResponseCallback callback,
                              ContextCallback onCreateCallback) {
  SendAsync(req, std::move(callback), std::move(onCreateCallback));
}

void HttpClient::SendHandingOver(const LuaRequest& req, HandOverCallback callback,
                                 ContextCallback onCreateCallback) {
  Delivery deliver;
  if (callback) {
    deliver = [callback = std::move(callback)](LuaResponse& response) { callback(std::move(response)); };
  }
  StartRequest(req, std::move(deliver), std::move(onCreateCallback));
}

void HttpClient::Download(const std::string& url, const std::string& path, std::int32_t writeFlags,
                          DownloadCallback callback) {
  Delivery deliver = [url, path, writeFlags, callback = std::move(callback)](LuaResponse& response) {
    std::optional<std::string> digest;
    if (response.rcode == ResultCode::Success) {
      try {
        digest = StoreDownload(url, path, writeFlags, std::move(response.content).value_or(engine::Bytes{}));
      } catch (...) {
        engine::Log::Error(fmt::format("{}failed to store the download of {} at {}: {}", kTag,
                                       EscapeForLog(url), EscapeForLog(path),
                                       EscapeForLog(engine::DescribeException(std::current_exception()))));
      }
    }
    if (callback) callback(digest.has_value(), digest);
  };
  StartRequest(LuaRequest{"GET", url, {}, std::nullopt}, std::move(deliver), {});
}

void HttpClient::StartRequest(LuaRequest req, Delivery deliver, ContextCallback onCreate) {
  Limits limits{TimeoutSeconds(timeoutMs), std::max<std::int64_t>(0, maxResponseBytes),
                std::max<long>(0, lowSpeedBytesPerSecond), std::max(0, lowSpeedSeconds)};
  StartRoutine(SendRoutine(std::move(req), std::move(deliver), std::move(onCreate), limits));
}

engine::Task<void> HttpClient::SendRoutine(LuaRequest req, Delivery deliver, ContextCallback onCreate,
                                           Limits limits) {
  // Nothing past this line touches the component: a creation callback may destroy it, and the routine
  // is destroyed rather than resumed once it has gone.
  engine::World& world = GetSceneObject().GetWorld();
  PendingDelivery pending(world, req.url, std::move(deliver));
  std::shared_ptr<engine::WebRequest> www;
  std::string failure;
  engine::Completion<void> finished;
  try {
    www = std::make_shared<engine::WebRequest>(req.url, req.method);
    if (req.method == "POST") www->SetUploadBody(std::move(req.content).value_or(engine::Bytes{}), "binary");
    www->SetTimeout(limits.timeoutSeconds);
    www->SetMaxResponseBytes(limits.maxResponseBytes);
    www->SetLowSpeedLimit(limits.lowSpeedBytesPerSecond, limits.lowSpeedSeconds);
    for (const Header& header : req.headers) www->SetRequestHeader(header.Key, header.Value);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (failure.empty() && onCreate) {
    try {
      onCreate(HttpContext(www));
    } catch (...) {
      engine::ReportUncaughtError(
          fmt::format("{}creation callback of the request to {}", kTag, EscapeForLog(req.url)),
          std::current_exception());
      failure = "its creation callback failed";
    }
  }
  if (failure.empty()) {
    try {
      finished = www->Send(world);
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
  if (failure.empty()) {
    co_await finished;
    if (!www->Error().empty()) {
      failure = www->Error();
    } else if (www->ResponseCode() == 0) {
      failure = "no answer";
    }
  } else {
    // The callback never runs inside the call that sent the request.
    co_await engine::NextFrame{};
  }
  Delivery callback = pending.Take();
  LuaResponse response = failure.empty() ? Answer(*www) : NoAnswer(req.url, failure);
  if (!callback) co_return;
  try {
    callback(response);
  } catch (...) {
    engine::ReportUncaughtError(fmt::format("{}callback of the request to {}", kTag, EscapeForLog(req.url)),
                                std::current_exception());
  }
}

}  // namespace Zerun::Net
