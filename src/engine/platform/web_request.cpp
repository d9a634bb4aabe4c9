/*
 * Holds one web request from setup to response in a heap-allocated transfer that the request owns.
 * Setters work only until Send(), which checks the method and address, hands the transfer to the
 * world's web layer and remembers that layer weakly. Abort(), destruction and move assignment end
 * the transfer through the layer if it still exists. The accessors read the transfer's current
 * state, and a request that was moved from throws std::logic_error from them.
 */
#include "engine/platform/web_request.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/platform/web_requests.h"
#include "engine/world.h"

namespace engine {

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

// The header lines that frame the body, which the transport writes from the body it sends.
bool IsFramingHeader(std::string_view name) {
  // A caller's own value could contradict the length or encoding of the body actually sent.
  return EqualsIgnoringCase(name, "Content-Length") || EqualsIgnoringCase(name, "Transfer-Encoding");
}

// The position of the first byte that cannot stand in an address as it is, or npos.
std::size_t FindBadAddressByte(std::string_view url) {
  for (std::size_t i = 0; i < url.size(); ++i) {
    auto byte = static_cast<unsigned char>(url[i]);
    // Covers the control characters, the space and DEL; bytes from 0x80 up pass. The cast to
    // unsigned matters, as a signed char of 0x80 or more would be negative and count as below
    // 0x20.
    if (byte <= 0x20 || byte == 0x7f) return i;
  }
  return std::string_view::npos;
}

}  // namespace

void WebRequest::EndIfRunning(detail::WebTransfer& transfer, const char* error) {
  // The weak reference is empty before Send() and expired once the layer is gone; in both cases
  // there is nothing to end. The locked pointer keeps the layer alive during End().
  if (std::shared_ptr<WebRequests> layer = transfer.layer.lock()) layer->End(transfer, error);
}

WebRequest::WebRequest(std::string url, std::string method)
    : transfer_(std::make_unique<detail::WebTransfer>()) {
  transfer_->url = std::move(url);
  // An empty method becomes GET; any other text is kept unchecked until Send().
  transfer_->method = method.empty() ? "GET" : std::move(method);
}

WebRequest::~WebRequest() {
  if (transfer_) EndIfRunning(*transfer_, "aborted");
}

WebRequest::WebRequest(WebRequest&& other) noexcept = default;

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
  if (this != &other) {
    // The running transfer must end before the next line destroys it. The self-assignment guard
    // keeps a request from aborting itself.
    if (transfer_) EndIfRunning(*transfer_, "aborted");
    transfer_ = std::move(other.transfer_);
  }
  return *this;
}

const std::string& WebRequest::Url() const {
  return Live(transfer_, "Url").url;
}
const std::string& WebRequest::Method() const {
  return Live(transfer_, "Method").method;
}

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
  detail::WebTransfer& t = Unsent(transfer_, "SetRequestHeader");
  if (!IsHttpToken(name)) {
    throw std::invalid_argument(
        fmt::format("engine::WebRequest::SetRequestHeader: '{}' is not a header name", name));
  }
  // Checked before trimming, so a value ending in CR LF is refused rather than shortened.
  if (HasLineBreakOrNul(value)) {
    throw std::invalid_argument(fmt::format(
        "engine::WebRequest::SetRequestHeader: the value of {} holds a line break or a NUL", name));
  }
  if (IsFramingHeader(name)) {
    throw std::invalid_argument(
        fmt::format("engine::WebRequest::SetRequestHeader: {} is written by the web layer from the body "
                    "it sends; a request may not set it",
                    name));
  }
  std::string_view trimmed = TrimHeaderSpace(value);
  // A repeated name replaces the value in place, keeping its position and first spelling: setting
  // "accept" and then "Accept" leaves one "accept" entry with the second value.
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
  // Checked before anything is stored, so a refused content type leaves the earlier body and type
  // as they were.
  if (HasLineBreakOrNul(contentType)) {
    throw std::invalid_argument(
        "engine::WebRequest::SetUploadBody: the content type holds a line break or a NUL");
  }
  t.uploadBody = std::move(body);
  t.uploadContentType = std::move(contentType);
}

void WebRequest::SetTimeout(int seconds) {
  // Negative seconds are stored as 0.
  Unsent(transfer_, "SetTimeout").timeout = std::max(0, seconds);
}
int WebRequest::Timeout() const {
  return Live(transfer_, "Timeout").timeout;
}

void WebRequest::SetMaxResponseBytes(std::int64_t bytes) {
  Unsent(transfer_, "SetMaxResponseBytes").maxBodyBytes = std::max<std::int64_t>(0, bytes);
}

void WebRequest::SetLowSpeedLimit(long bytesPerSecond, int seconds) {
  detail::WebTransfer& t = Unsent(transfer_, "SetLowSpeedLimit");
  t.lowSpeedBytesPerSecond = std::max(0L, bytesPerSecond);
  t.lowSpeedSeconds = std::max(0, seconds);
}

Completion<void> WebRequest::Send(World& world) {
  detail::WebTransfer& t = Unsent(transfer_, "Send");
  // Both checks come before the layer is touched, so a request they refuse stays unsent.
  if (!IsHttpToken(t.method)) {
    throw std::invalid_argument(
        fmt::format("engine::WebRequest::Send: '{}' is not a request method", t.method));
  }
  // The message gives a zero-based position: for "a b" it reports byte 1 as a space.
  if (std::size_t bad = FindBadAddressByte(t.url); bad != std::string_view::npos) {
    auto byte = static_cast<unsigned char>(t.url[bad]);
    std::string what = byte == 0     ? std::string("a NUL")
                       : byte == ' ' ? std::string("a space")
                                     : fmt::format("the control character 0x{:02x}", byte);
    throw std::invalid_argument(
        fmt::format("engine::WebRequest::Send: byte {} of the address is {}; an address holds no control "
                    "characters or spaces, which go percent-encoded",
                    bad, what));
  }
  WebRequests& layer = WebRequests::Of(world);
  // The transfer is marked sent only after Start() returns; if that throws, the request still
  // counts as unsent. Start() receives a reference to the heap object, whose address stays the
  // same when the WebRequest itself is moved.
  layer.Start(t);
  t.layer = layer.weak_from_this();
  t.sent = true;
  return t.completion;
}

Completion<void> WebRequest::Send() {
  return Send(World::Current());
}

void WebRequest::Abort() {
  // Does nothing on a request that was not sent, as it has no layer yet.
  EndIfRunning(Live(transfer_, "Abort"), "aborted");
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
  const std::string* value = FindHeader(Live(transfer_, "GetResponseHeader").responseHeaders, name);
  // Copies the value, so it outlives the request; a header present with an empty value gives an
  // empty string, not nullopt.
  return value ? std::optional<std::string>(*value) : std::nullopt;
}

const Bytes& WebRequest::DownloadedBytes() const {
  return Live(transfer_, "DownloadedBytes").body;
}
Bytes WebRequest::TakeDownloadedBytes() {
  // Moves the buffer out instead of copying it, so later calls see only what the move left.
  // DownloadProgress() measures this same buffer until the transfer is done.
  return std::move(Live(transfer_, "TakeDownloadedBytes").body);
}

float WebRequest::DownloadProgress() const {
  const detail::WebTransfer& t = Live(transfer_, "DownloadProgress");
  // A finished transfer reports 1 whatever its outcome or announced length.
  if (t.done) return 1.0f;
  if (t.announcedLength <= 0) return 0.0f;
  double part = static_cast<double>(t.body.size()) / static_cast<double>(t.announcedLength);
  // 250 bytes of an announced 1000 give 0.25; a body larger than announced is held at 1.
  return static_cast<float>(std::clamp(part, 0.0, 1.0));
}

}  // namespace engine
