#include "engine/platform/curl_transport.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace engine {

namespace {

// Connections stay open per host up to this many; further transfers to that host wait inside libcurl for
// one to come free, which keeps sockets bounded however many requests are in flight.
constexpr long kMaxConnectionsPerHost = 16;
constexpr long kMaxRedirects = 32;
// Finished handles kept for reuse; a handle keeps its buffers and settings allocations.
constexpr std::size_t kMaxPooledHandles = 64;
// Without a limit on the body, an announced length reserves at most this much up front; the body may
// still grow past it.
constexpr std::int64_t kMaxReserve = 16 << 20;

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

detail::CurlMulti MakeMulti() {
  InitCurlOnce();
  detail::CurlMulti multi(curl_multi_init());
  if (!multi) throw std::runtime_error("engine::WebRequest: libcurl could not make a multi handle");
  curl_multi_setopt(multi.get(), CURLMOPT_MAX_HOST_CONNECTIONS, kMaxConnectionsPerHost);
  return multi;
}

bool IsRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Scheme, host and port of an address, the port spelled out when it is the scheme's default; empty when
// libcurl cannot read the address.
std::string Origin(const std::string& url) {
  detail::CurlUrl parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
  auto part = [&](CURLUPart which, unsigned int flags) {
    char* text = nullptr;
    if (curl_url_get(parsed.get(), which, &text, flags) != CURLUE_OK) return std::string();
    std::string copy(text);
    curl_free(text);
    std::transform(copy.begin(), copy.end(), copy.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return copy;
  };
  std::string scheme = part(CURLUPART_SCHEME, 0);
  std::string host = part(CURLUPART_HOST, 0);
  std::string port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (scheme.empty() || host.empty()) return {};
  return scheme + "://" + host + ":" + port;
}

bool SameOrigin(const std::string& a, const std::string& b) {
  std::string origin = Origin(a);
  return !origin.empty() && origin == Origin(b);
}

}  // namespace

// A transfer in the multi handle: its easy handle (kept for reuse afterwards), the header lines it sends
// and the exchange it fills in. Redirects are followed here rather than by libcurl, which would send
// the caller's headers to whatever host a redirect names: each hop is the transfer sent again, and
// the hop's address, method and body may differ from the request's.
struct CurlTransport::Running {
  detail::CurlEasy easy;
  detail::CurlHeaderList headerList;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  WebExchange* exchange = nullptr;

  std::string url;
  std::string method;
  bool withBody = false;
  // Dropped for good once a redirect leaves the request's origin (scheme, host and port): they may
  // carry tokens meant for it alone.
  bool callerHeaders = true;
  int redirects = 0;
  // Of the whole transfer, redirects included; when the request has a time-out.
  std::chrono::steady_clock::time_point deadline;
  bool tooLarge = false;  // the answer passed the exchange's maxBodyBytes

  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user);
};

std::size_t CurlTransport::Running::OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  Running& running = *static_cast<Running*>(user);
  WebExchange& exchange = *running.exchange;
  std::size_t n = size * count;
  if (exchange.maxBodyBytes > 0 &&
      exchange.body.size() + n > static_cast<std::uint64_t>(exchange.maxBodyBytes)) {
    running.tooLarge = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  try {
    exchange.body.insert(exchange.body.end(), reinterpret_cast<std::uint8_t*>(data),
                         reinterpret_cast<std::uint8_t*>(data) + n);
  } catch (...) {
    return 0;  // out of memory: libcurl ends the transfer with a write error
  }
  return n;
}

// libcurl hands over one header line at a time, of every answer along the way: interim 1xx answers and
// followed redirects each begin with their status line, so a status line starts the list afresh.
std::size_t CurlTransport::Running::OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  Running& running = *static_cast<Running*>(user);
  WebExchange& exchange = *running.exchange;
  std::size_t n = size * count;
  std::string_view line(data, n);
  try {
    if (line.starts_with("HTTP/")) {
      exchange.responseHeaders.clear();
      exchange.body.clear();
      exchange.announcedLength = -1;
      return n;
    }
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      // A folded continuation of the previous header's value.
      std::string_view more = TrimHeaderSpace(line);
      if (!exchange.responseHeaders.empty() && !more.empty()) {
        std::string& value = exchange.responseHeaders.back().second;
        if (!value.empty()) value += ' ';
        value += more;
      }
      return n;
    }
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return n;  // the blank line that ends the headers
    std::string_view name = line.substr(0, colon);
    std::string_view value = TrimHeaderSpace(line.substr(colon + 1));
    if (EqualsIgnoringCase(name, "Content-Length")) {
      std::int64_t length = -1;
      auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
      if (error == std::errc() && end == value.data() + value.size() && length >= 0) {
        // The answer to a HEAD announces the length of a body it does not carry.
        if (exchange.maxBodyBytes > 0 && length > exchange.maxBodyBytes && running.method != "HEAD") {
          running.tooLarge = true;
          return 0;
        }
        exchange.announcedLength = length;
        // Within a limit the whole body is reserved at once, so that it is never copied while growing.
        std::int64_t reserve = exchange.maxBodyBytes > 0 ? length : std::min(length, kMaxReserve);
        if (running.method != "HEAD") exchange.body.reserve(static_cast<std::size_t>(reserve));
      }
    }
    exchange.responseHeaders.emplace_back(std::string(name), std::string(value));
  } catch (...) {
    return 0;
  }
  return n;
}

CurlTransport::CurlTransport() : multi_(MakeMulti()) {}

CurlTransport::~CurlTransport() {
  for (auto& [exchange, running] : running_) curl_multi_remove_handle(multi_.get(), running->easy.get());
}

std::unique_ptr<CurlTransport::Running> CurlTransport::TakeRunning() {
  if (!pool_.empty()) {
    std::unique_ptr<Running> running = std::move(pool_.back());
    pool_.pop_back();
    return running;
  }
  auto running = std::make_unique<Running>();
  running->easy.reset(curl_easy_init());
  if (!running->easy) throw std::runtime_error("engine::WebRequest: libcurl could not make a handle");
  return running;
}

void CurlTransport::Configure(Running& running) {
  const WebExchange& t = *running.exchange;
  CURL* h = running.easy.get();
  CheckSet(curl_easy_setopt(h, CURLOPT_URL, running.url.c_str()), "the address");
  curl_easy_setopt(h, CURLOPT_PRIVATE, &running);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, running.errorBuffer);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Running::OnBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &running);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Running::OnHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &running);
#if LIBCURL_VERSION_NUM >= 0x075500
  CheckSet(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https"), "the protocols");
#else
  curl_easy_setopt(h, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (t.timeout > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(running.deadline -
                                                                      std::chrono::steady_clock::now());
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(1, left.count())));
  }
  if (t.lowSpeedBytesPerSecond > 0 && t.lowSpeedSeconds > 0) {
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, t.lowSpeedBytesPerSecond);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(t.lowSpeedSeconds));
  }

  static const WebHeaders kNone;
  const WebHeaders& own = running.callerHeaders ? t.requestHeaders : kNone;
  const std::string& method = running.method;
  detail::CurlHeaderList& lines = running.headerList;
  for (const auto& [name, value] : own) {
    // libcurl drops "Name:" as a request to remove the header; "Name;" sends it empty.
    detail::AppendHeader(lines, value.empty() ? name + ";" : name + ": " + value);
  }
  bool hasContentType = FindHeader(own, "Content-Type") != nullptr;
  if (running.withBody) {
    const Bytes& body = *t.uploadBody;
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // A null pointer would make libcurl read the body from standard input.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.empty() ? "" : reinterpret_cast<const char*>(body.data()));
    if (method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (!hasContentType) {
      detail::AppendHeader(
          lines, t.uploadContentType.empty() ? "Content-Type:" : "Content-Type: " + t.uploadContentType);
    }
  } else if (method == "GET") {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (method == "POST") {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, "");
    if (!hasContentType) detail::AppendHeader(lines, "Content-Type:");
  } else {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    // Methods whose body has a meaning say that there is none.
    if (method == "PUT" || method == "PATCH") detail::AppendHeader(lines, "Content-Length: 0");
  }
  // No waiting for a 100 Continue before the body: servers that never send one would stall every upload.
  if (FindHeader(own, "Expect") == nullptr) detail::AppendHeader(lines, "Expect:");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, lines.get());
}

void CurlTransport::Start(WebExchange& exchange) {
  std::unique_ptr<Running> running = TakeRunning();
  running->exchange = &exchange;
  running->url = exchange.url;
  running->method = exchange.method;
  running->withBody = exchange.uploadBody.has_value();
  running->callerHeaders = true;
  running->redirects = 0;
  running->tooLarge = false;
  running->deadline = std::chrono::steady_clock::now() + std::chrono::seconds(exchange.timeout);
  try {
    Send(*running);
  } catch (...) {
    Reset(*running);
    if (pool_.size() < kMaxPooledHandles) pool_.push_back(std::move(running));
    throw;
  }
  running_.emplace(&exchange, std::move(running));
}

void CurlTransport::Send(Running& running) {
  running.errorBuffer[0] = '\0';
  Configure(running);
  CURLMcode added = curl_multi_add_handle(multi_.get(), running.easy.get());
  if (added != CURLM_OK) {
    throw std::runtime_error(fmt::format("engine::WebRequest::Send: libcurl refused the transfer of {}: {}",
                                         running.exchange->url, curl_multi_strerror(added)));
  }
}

void CurlTransport::Reset(Running& running) noexcept {
  curl_easy_reset(running.easy.get());
  running.headerList.reset();
  running.exchange = nullptr;
}

// 303 turns anything but a HEAD into a GET, 301 and 302 turn a POST into one, as browsers and libcurl
// do; 307 and 308 repeat the request as it was. A GET carries no body.
bool CurlTransport::FollowRedirect(Running& running, long status) {
  if (!IsRedirect(status)) return false;
  char* location = nullptr;
  if (curl_easy_getinfo(running.easy.get(), CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location)
    return false;
  WebExchange& exchange = *running.exchange;
  if (running.redirects == kMaxRedirects) {
    exchange.error = fmt::format("Maximum ({}) redirects followed", kMaxRedirects);
    return false;
  }
  std::string next(location);
  ++running.redirects;
  if (running.callerHeaders && !SameOrigin(running.url, next)) running.callerHeaders = false;
  if ((status == 303 && running.method != "HEAD") ||
      ((status == 301 || status == 302) && running.method == "POST")) {
    running.method = "GET";
    running.withBody = false;
  }
  running.url = std::move(next);
  exchange.responseCode = 0;
  exchange.responseHeaders.clear();
  exchange.body.clear();
  exchange.announcedLength = -1;
  curl_multi_remove_handle(multi_.get(), running.easy.get());
  curl_easy_reset(running.easy.get());
  running.headerList.reset();
  try {
    Send(running);
  } catch (const std::exception& e) {
    exchange.error = e.what();
    return false;
  }
  return true;
}

void CurlTransport::Recycle(std::unique_ptr<Running> running) noexcept {
  curl_multi_remove_handle(multi_.get(), running->easy.get());
  Reset(*running);
  if (pool_.size() < kMaxPooledHandles) pool_.push_back(std::move(running));
}

void CurlTransport::Cancel(WebExchange& exchange) noexcept {
  auto found = running_.find(&exchange);
  if (found == running_.end()) return;
  std::unique_ptr<Running> running = std::move(found->second);
  running_.erase(found);
  Recycle(std::move(running));
}

void CurlTransport::Pump(const Finished& finished) {
  if (running_.empty()) return;
  int active = 0;
  curl_multi_perform(multi_.get(), &active);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_.get(), &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    Running* done = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
    if (done == nullptr || done->exchange == nullptr) continue;
    auto found = running_.find(done->exchange);
    if (found == running_.end() || found->second.get() != done) continue;
    WebExchange& exchange = *done->exchange;
    long code = 0;
    curl_easy_getinfo(done->easy.get(), CURLINFO_RESPONSE_CODE, &code);
    CURLcode result = message->data.result;
    if (result == CURLE_OK && FollowRedirect(*done, code)) continue;
    if (exchange.error.empty()) exchange.responseCode = code;
    if (done->tooLarge) {
      exchange.error = AnswerTooLarge(exchange.maxBodyBytes);
      exchange.body = Bytes();
    } else if (result != CURLE_OK) {
      exchange.error = done->errorBuffer[0] != '\0' ? std::string(done->errorBuffer)
                                                    : std::string(curl_easy_strerror(result));
    }
    std::unique_ptr<Running> running = std::move(found->second);
    running_.erase(found);
    Recycle(std::move(running));
    finished(exchange);
  }
}

void CurlTransport::Wait(std::chrono::milliseconds timeout) {
  if (running_.empty()) return;
  curl_multi_poll(multi_.get(), nullptr, 0, static_cast<int>(std::max<std::int64_t>(0, timeout.count())),
                  nullptr);
}

}  // namespace engine
