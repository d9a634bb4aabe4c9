#include "engine/platform/web_request.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "engine/world.h"

namespace engine {

namespace {

// Owners of libcurl's handles.
class CurlEasy {
 public:
  explicit CurlEasy(std::nullptr_t) : handle_(nullptr) {}
  CurlEasy() : handle_(curl_easy_init()) {
    if (handle_ == nullptr) throw std::runtime_error("engine::WebRequest: libcurl could not make a handle");
  }
  ~CurlEasy() {
    if (handle_ != nullptr) curl_easy_cleanup(handle_);
  }
  CurlEasy(CurlEasy&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  CurlEasy& operator=(CurlEasy&& other) noexcept {
    if (this != &other) {
      if (handle_ != nullptr) curl_easy_cleanup(handle_);
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  CurlEasy(const CurlEasy&) = delete;
  CurlEasy& operator=(const CurlEasy&) = delete;

  CURL* Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  CURL* handle_;
};

class CurlMulti {
 public:
  CurlMulti() : handle_(curl_multi_init()) {
    if (handle_ == nullptr)
      throw std::runtime_error("engine::WebRequest: libcurl could not make a multi handle");
  }
  ~CurlMulti() {
    if (handle_ != nullptr) curl_multi_cleanup(handle_);
  }
  CurlMulti(CurlMulti&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  CurlMulti& operator=(CurlMulti&& other) noexcept {
    if (this != &other) {
      if (handle_ != nullptr) curl_multi_cleanup(handle_);
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  CurlMulti(const CurlMulti&) = delete;
  CurlMulti& operator=(const CurlMulti&) = delete;

  CURLM* Get() const { return handle_; }

 private:
  CURLM* handle_;
};

class CurlHeaderList {
 public:
  CurlHeaderList() = default;
  ~CurlHeaderList() { curl_slist_free_all(list_); }
  CurlHeaderList(CurlHeaderList&& other) noexcept : list_(std::exchange(other.list_, nullptr)) {}
  CurlHeaderList& operator=(CurlHeaderList&& other) noexcept {
    if (this != &other) {
      curl_slist_free_all(list_);
      list_ = std::exchange(other.list_, nullptr);
    }
    return *this;
  }
  CurlHeaderList(const CurlHeaderList&) = delete;
  CurlHeaderList& operator=(const CurlHeaderList&) = delete;

  void Append(const std::string& line) {
    curl_slist* extended = curl_slist_append(list_, line.c_str());
    if (extended == nullptr) throw std::bad_alloc();
    list_ = extended;
  }
  curl_slist* Get() const { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

// Connections stay open per host up to this many; further transfers to that host wait inside libcurl for
// one to come free, which keeps sockets bounded however many requests are in flight.
constexpr long kMaxConnectionsPerHost = 16;
constexpr long kMaxRedirects = 32;
// Finished handles kept for reuse; a handle keeps its buffers and settings allocations.
constexpr std::size_t kMaxPooledHandles = 64;
// An announced length reserves at most this much up front; the body may still grow past it.
constexpr curl_off_t kMaxReserve = 16 << 20;

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

bool IsToken(std::string_view text) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  });
}

std::string_view TrimSpace(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

bool HasHeader(const WebHeaders& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& header) { return EqualsIgnoringCase(header.first, name); });
}

void CheckSet(CURLcode code, const char* option) {
  if (code != CURLE_OK) {
    throw std::runtime_error(
        fmt::format("engine::WebRequest::Send: libcurl refused {}: {}", option, curl_easy_strerror(code)));
  }
}

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw std::runtime_error("engine::WebRequest: libcurl could not be initialised");
  });
}

}  // namespace

namespace detail {

class WebLayer;

struct WebTransfer {
  std::string url;
  std::string method;
  WebHeaders requestHeaders;
  std::optional<Bytes> uploadBody;
  std::string uploadContentType;
  int timeout = 0;

  std::shared_ptr<WebLayer> layer;  // from Send on; keeps the multi handle alive while this lives
  CurlEasy easy{nullptr};           // while in flight
  CurlHeaderList headerList;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  Completion<void> completion;

  bool sent = false;
  bool done = false;
  std::string error;
  long responseCode = 0;
  WebHeaders responseHeaders;
  Bytes body;
  curl_off_t announcedLength = -1;

  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user);
};

// The web layer of one world: its multi handle, the transfers in flight, and reusable handles.
class WebLayer {
 public:
  WebLayer() = default;
  ~WebLayer() = default;
  WebLayer(const WebLayer&) = delete;
  WebLayer& operator=(const WebLayer&) = delete;

  void Start(WebTransfer& transfer);
  // Ends a transfer in flight with this error; a transfer that has finished is left alone.
  void End(WebTransfer& transfer, std::string error);
  void Pump();
  void Poll(std::chrono::milliseconds timeout);
  // The world has gone: nothing will pump again, so everything in flight ends now.
  void Detach();
  std::size_t Active() const { return inFlight_.size(); }

 private:
  void Configure(WebTransfer& transfer);
  void Finish(WebTransfer& transfer, CURLcode result);
  void Release(WebTransfer& transfer);
  CurlEasy TakeHandle();

  CurlMulti multi_ = MakeMulti();
  std::vector<CurlEasy> pool_;  // declared after multi_: handles go before the multi handle
  std::unordered_set<WebTransfer*> inFlight_;
  bool detached_ = false;

  static CurlMulti MakeMulti() {
    InitCurlOnce();
    CurlMulti multi;
    curl_multi_setopt(multi.Get(), CURLMOPT_MAX_HOST_CONNECTIONS, kMaxConnectionsPerHost);
    return multi;
  }
};

std::size_t WebTransfer::OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<WebTransfer*>(user);
  std::size_t n = size * count;
  try {
    transfer.body.insert(transfer.body.end(), reinterpret_cast<std::uint8_t*>(data),
                         reinterpret_cast<std::uint8_t*>(data) + n);
  } catch (...) {
    return 0;  // out of memory: libcurl ends the transfer with a write error
  }
  return n;
}

// libcurl hands over one header line at a time, of every answer along the way: interim 1xx answers and
// followed redirects each begin with their status line, so a status line starts the list afresh.
std::size_t WebTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<WebTransfer*>(user);
  std::size_t n = size * count;
  std::string_view line(data, n);
  try {
    if (line.starts_with("HTTP/")) {
      transfer.responseHeaders.clear();
      transfer.body.clear();
      transfer.announcedLength = -1;
      return n;
    }
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      // A folded continuation of the previous header's value.
      std::string_view more = TrimSpace(line);
      if (!transfer.responseHeaders.empty() && !more.empty()) {
        std::string& value = transfer.responseHeaders.back().second;
        if (!value.empty()) value += ' ';
        value += more;
      }
      return n;
    }
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return n;  // the blank line that ends the headers
    std::string_view name = line.substr(0, colon);
    std::string_view value = TrimSpace(line.substr(colon + 1));
    if (EqualsIgnoringCase(name, "Content-Length")) {
      curl_off_t length = -1;
      auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
      if (error == std::errc() && end == value.data() + value.size() && length >= 0) {
        transfer.announcedLength = length;
        transfer.body.reserve(static_cast<std::size_t>(std::min(length, kMaxReserve)));
      }
    }
    transfer.responseHeaders.emplace_back(std::string(name), std::string(value));
  } catch (...) {
    return 0;
  }
  return n;
}

CurlEasy WebLayer::TakeHandle() {
  if (pool_.empty()) return CurlEasy();
  CurlEasy handle = std::move(pool_.back());
  pool_.pop_back();
  return handle;
}

void WebLayer::Configure(WebTransfer& t) {
  CURL* h = t.easy.Get();
  CheckSet(curl_easy_setopt(h, CURLOPT_URL, t.url.c_str()), "the address");
  curl_easy_setopt(h, CURLOPT_PRIVATE, &t);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, t.errorBuffer);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WebTransfer::OnBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &WebTransfer::OnHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
#if LIBCURL_VERSION_NUM >= 0x075500
  CheckSet(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https"), "the protocols");
  CheckSet(curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"), "the redirect protocols");
#else
  curl_easy_setopt(h, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(t.timeout));

  const WebHeaders& own = t.requestHeaders;
  for (const auto& [name, value] : own) {
    // libcurl drops "Name:" as a request to remove the header; "Name;" sends it empty.
    t.headerList.Append(value.empty() ? name + ";" : name + ": " + value);
  }
  bool hasContentType = HasHeader(own, "Content-Type");
  if (t.uploadBody) {
    const Bytes& body = *t.uploadBody;
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // A null pointer would make libcurl read the body from standard input.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.empty() ? "" : reinterpret_cast<const char*>(body.data()));
    if (t.method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, t.method.c_str());
    if (!hasContentType) {
      t.headerList.Append(t.uploadContentType.empty() ? "Content-Type:"
                                                      : "Content-Type: " + t.uploadContentType);
    }
  } else if (t.method == "GET") {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else if (t.method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (t.method == "POST") {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, "");
    if (!hasContentType) t.headerList.Append("Content-Type:");
  } else {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, t.method.c_str());
    // Methods whose body has a meaning say that there is none.
    if ((t.method == "PUT" || t.method == "PATCH") && !HasHeader(own, "Content-Length")) {
      t.headerList.Append("Content-Length: 0");
    }
  }
  // No waiting for a 100 Continue before the body: servers that never send one would stall every upload.
  if (!HasHeader(own, "Expect")) t.headerList.Append("Expect:");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, t.headerList.Get());
}

void WebLayer::Start(WebTransfer& transfer) {
  if (detached_) throw std::logic_error("engine::WebRequest::Send: the world has ended");
  CurlEasy handle = TakeHandle();
  transfer.easy = std::move(handle);
  try {
    Configure(transfer);
    CURLMcode added = curl_multi_add_handle(multi_.Get(), transfer.easy.Get());
    if (added != CURLM_OK) {
      throw std::runtime_error(fmt::format("engine::WebRequest::Send: libcurl refused the transfer of {}: {}",
                                           transfer.url, curl_multi_strerror(added)));
    }
  } catch (...) {
    curl_easy_reset(transfer.easy.Get());
    transfer.easy = CurlEasy(nullptr);
    transfer.headerList = CurlHeaderList();
    throw;
  }
  inFlight_.insert(&transfer);
}

// Takes the handle back from a transfer that leaves the multi handle.
void WebLayer::Release(WebTransfer& transfer) {
  curl_multi_remove_handle(multi_.Get(), transfer.easy.Get());
  inFlight_.erase(&transfer);
  curl_easy_reset(transfer.easy.Get());
  if (pool_.size() < kMaxPooledHandles) {
    pool_.push_back(std::move(transfer.easy));
  }
  transfer.easy = CurlEasy(nullptr);
  transfer.headerList = CurlHeaderList();
  transfer.done = true;
  transfer.completion.TrySet();
}

void WebLayer::Finish(WebTransfer& transfer, CURLcode result) {
  long code = 0;
  curl_easy_getinfo(transfer.easy.Get(), CURLINFO_RESPONSE_CODE, &code);
  transfer.responseCode = code;
  if (result != CURLE_OK) {
    transfer.error = transfer.errorBuffer[0] != '\0' ? std::string(transfer.errorBuffer)
                                                     : std::string(curl_easy_strerror(result));
  }
  Release(transfer);
}

void WebLayer::End(WebTransfer& transfer, std::string error) {
  if (!inFlight_.contains(&transfer)) return;
  transfer.error = std::move(error);
  Release(transfer);
}

void WebLayer::Pump() {
  if (inFlight_.empty()) return;
  int running = 0;
  curl_multi_perform(multi_.Get(), &running);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_.Get(), &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    WebTransfer* transfer = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
    if (transfer != nullptr && inFlight_.contains(transfer)) Finish(*transfer, message->data.result);
  }
}

void WebLayer::Poll(std::chrono::milliseconds timeout) {
  if (inFlight_.empty()) return;
  curl_multi_poll(multi_.Get(), nullptr, 0, static_cast<int>(std::max<std::int64_t>(0, timeout.count())),
                  nullptr);
}

void WebLayer::Detach() {
  detached_ = true;
  std::vector<WebTransfer*> ending(inFlight_.begin(), inFlight_.end());
  for (WebTransfer* transfer : ending) End(*transfer, "the world has ended");
}

}  // namespace detail

namespace {

// The layers of this thread's worlds. A world's frame hook and probe share one link; when the world
// drops them, the link takes the layer out of here and ends what is still in flight.
struct Registry {
  std::unordered_map<World*, std::shared_ptr<detail::WebLayer>> layers;
  bool alive = true;
  ~Registry() { alive = false; }
};

Registry& Layers() {
  thread_local Registry registry;
  return registry;
}

struct WorldLink {
  WorldLink(World* w, std::weak_ptr<detail::WebLayer> l) : world(w), layer(std::move(l)) {}
  WorldLink(const WorldLink&) = delete;
  WorldLink& operator=(const WorldLink&) = delete;
  World* world;
  std::weak_ptr<detail::WebLayer> layer;
  ~WorldLink() {
    Registry& registry = Layers();
    if (!registry.alive) return;
    std::shared_ptr<detail::WebLayer> held = layer.lock();
    registry.layers.erase(world);
    if (held) held->Detach();
  }
};

std::shared_ptr<detail::WebLayer> LayerOf(World& world) {
  Registry& registry = Layers();
  if (auto found = registry.layers.find(&world); found != registry.layers.end()) return found->second;
  auto layer = std::make_shared<detail::WebLayer>();
  auto link = std::make_shared<WorldLink>(&world, layer);
  registry.layers.emplace(&world, layer);
  world.AddFrameHook(FramePhase::Late, [link] {
    if (auto held = link->layer.lock()) held->Pump();
  });
  world.AddPendingWorkProbe([link] {
    auto held = link->layer.lock();
    return held && held->Active() > 0;
  });
  return layer;
}

std::shared_ptr<detail::WebLayer> ExistingLayerOf(World& world) {
  Registry& registry = Layers();
  auto found = registry.layers.find(&world);
  return found == registry.layers.end() ? nullptr : found->second;
}

}  // namespace

WebRequest::WebRequest(std::string url, std::string method)
    : transfer_(std::make_unique<detail::WebTransfer>()) {
  transfer_->url = std::move(url);
  transfer_->method = method.empty() ? "GET" : std::move(method);
}

WebRequest::~WebRequest() {
  if (transfer_ && transfer_->layer) transfer_->layer->End(*transfer_, "aborted");
}

WebRequest::WebRequest(WebRequest&& other) noexcept = default;

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
  if (this != &other) {
    if (transfer_ && transfer_->layer) transfer_->layer->End(*transfer_, "aborted");
    transfer_ = std::move(other.transfer_);
  }
  return *this;
}

namespace {
detail::WebTransfer& Live(const std::unique_ptr<detail::WebTransfer>& transfer, const char* operation) {
  if (!transfer)
    throw std::logic_error(fmt::format("engine::WebRequest::{}: the request was moved from", operation));
  return *transfer;
}
detail::WebTransfer& Unsent(const std::unique_ptr<detail::WebTransfer>& transfer, const char* operation) {
  detail::WebTransfer& t = Live(transfer, operation);
  if (t.sent)
    throw std::logic_error(fmt::format("engine::WebRequest::{}: {} was already sent", operation, t.url));
  return t;
}
}  // namespace

const std::string& WebRequest::Url() const {
  return Live(transfer_, "Url").url;
}
const std::string& WebRequest::Method() const {
  return Live(transfer_, "Method").method;
}

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
  detail::WebTransfer& t = Unsent(transfer_, "SetRequestHeader");
  if (!IsToken(name)) {
    throw std::invalid_argument(
        fmt::format("engine::WebRequest::SetRequestHeader: '{}' is not a header name", name));
  }
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    throw std::invalid_argument(fmt::format(
        "engine::WebRequest::SetRequestHeader: the value of {} holds a line break or a NUL", name));
  }
  std::string_view trimmed = TrimSpace(value);
  for (auto& [existing, existingValue] : t.requestHeaders) {
    if (EqualsIgnoringCase(existing, name)) {
      existingValue = std::string(trimmed);
      return;
    }
  }
  t.requestHeaders.emplace_back(std::string(name), std::string(trimmed));
}

const WebHeaders& WebRequest::RequestHeaders() const {
  return Live(transfer_, "RequestHeaders").requestHeaders;
}

void WebRequest::SetUploadBody(Bytes body, std::string contentType) {
  detail::WebTransfer& t = Unsent(transfer_, "SetUploadBody");
  if (contentType.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    throw std::invalid_argument(
        "engine::WebRequest::SetUploadBody: the content type holds a line break or a NUL");
  }
  t.uploadBody = std::move(body);
  t.uploadContentType = std::move(contentType);
}

void WebRequest::SetTimeout(int seconds) {
  Unsent(transfer_, "SetTimeout").timeout = std::max(0, seconds);
}
int WebRequest::Timeout() const {
  return Live(transfer_, "Timeout").timeout;
}

Completion<void> WebRequest::Send(World& world) {
  detail::WebTransfer& t = Unsent(transfer_, "Send");
  if (!IsToken(t.method)) {
    throw std::invalid_argument(
        fmt::format("engine::WebRequest::Send: '{}' is not a request method", t.method));
  }
  std::shared_ptr<detail::WebLayer> layer = LayerOf(world);
  layer->Start(t);
  t.layer = std::move(layer);
  t.sent = true;
  return t.completion;
}

Completion<void> WebRequest::Send() {
  return Send(World::Current());
}

void WebRequest::Abort() {
  detail::WebTransfer& t = Live(transfer_, "Abort");
  if (t.layer) t.layer->End(t, "aborted");
}

bool WebRequest::IsSent() const {
  return Live(transfer_, "IsSent").sent;
}
bool WebRequest::IsDone() const {
  return Live(transfer_, "IsDone").done;
}
const std::string& WebRequest::Error() const {
  return Live(transfer_, "Error").error;
}
long WebRequest::ResponseCode() const {
  return Live(transfer_, "ResponseCode").responseCode;
}
const WebHeaders& WebRequest::ResponseHeaders() const {
  return Live(transfer_, "ResponseHeaders").responseHeaders;
}

std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
  for (const auto& [key, value] : Live(transfer_, "GetResponseHeader").responseHeaders) {
    if (EqualsIgnoringCase(key, name)) return value;
  }
  return std::nullopt;
}

const Bytes& WebRequest::DownloadedBytes() const {
  return Live(transfer_, "DownloadedBytes").body;
}
Bytes WebRequest::TakeDownloadedBytes() {
  return std::move(Live(transfer_, "TakeDownloadedBytes").body);
}

float WebRequest::DownloadProgress() const {
  const detail::WebTransfer& t = Live(transfer_, "DownloadProgress");
  if (t.done) return 1.0f;
  if (t.announcedLength <= 0) return 0.0f;
  double part = static_cast<double>(t.body.size()) / static_cast<double>(t.announcedLength);
  return static_cast<float>(std::clamp(part, 0.0, 1.0));
}

std::size_t ActiveWebRequestCount(World& world) {
  std::shared_ptr<detail::WebLayer> layer = ExistingLayerOf(world);
  return layer ? layer->Active() : 0;
}

void WaitForWebActivity(World& world, std::chrono::milliseconds timeout) {
  if (std::shared_ptr<detail::WebLayer> layer = ExistingLayerOf(world)) layer->Poll(timeout);
}

}  // namespace engine
