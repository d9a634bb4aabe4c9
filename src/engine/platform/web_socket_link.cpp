/*
 * Carries one WebSocket connection from its address to its close, between libwebsockets and the
 * owner's handlers. Two values track it: phase_ is how far the network side has come, state_ what
 * the owner has been told or has asked for. Advance looks the host up and connects; after that the
 * On... methods record what libwebsockets reports and put events in events_. Deliver later takes
 * them out and calls the handlers, so no handler runs inside a network callback. closeQueued_
 * marks that the final event is in the queue, after which no other ending is added.
 */
#include "engine/platform/web_socket_link.h"

#include <fmt/format.h>

#include <cstring>
#include <exception>
#include <stdexcept>
#include <utility>

#include "engine/log.h"
#include "engine/uncaught_error.h"
#include "text/utf8.h"

namespace engine::detail {

namespace {

// Two of those bytes carry the code.
constexpr std::size_t kMaxCloseReason = 123;  // a close frame's payload is at most 125 bytes

const char* StateName(WebSocketState state) {
  switch (state) {
    case WebSocketState::Connecting:
      return "still connecting";
    case WebSocketState::Open:
      return "open";
    case WebSocketState::Closing:
      return "closing";
    case WebSocketState::Closed:
      return "closed";
  }
  return "in no known state";
}

}  // namespace

WebSocketLink::WebSocketLink(std::string url, WebSocketAddress address, WebSocketHandlers handlers,
                             WebSocketSettings settings)
    : url_(std::move(url)),
      address_(std::move(address)),
      hostHeader_(address_.HostHeader()),
      handlers_(std::move(handlers)),
      settings_(settings) {}

// Checks state_ first, for misuse the owner could have known of, and phase_ later, for an end the
// owner has not been told about yet. Only the first throws.
void WebSocketLink::Send(std::string_view data, bool binary) {
  const char* operation = binary ? "SendBinary" : "SendText";
  if (state_ != WebSocketState::Open) {
    throw std::logic_error(
        fmt::format("engine::WebSocketConnection::{}: {} is {}", operation, url_, StateName(state_)));
  }
  if (!binary && !text::IsUtf8(data)) {
    throw std::invalid_argument(fmt::format(
        "engine::WebSocketConnection::SendText: the text for {} is not UTF-8; send bytes with SendBinary",
        url_));
  }
  // Going down unseen: its onClose is on the way.
  if (phase_ != Phase::Open || closeSent_ || wsi_ == nullptr) return;
  // lws_write puts the frame header into the LWS_PRE bytes in front of the payload, so they are
  // reserved here. A text of 10 bytes makes a frame of LWS_PRE + 10 and adds 10 to buffered_.
  Outgoing message{std::vector<unsigned char>(LWS_PRE + data.size()), binary};
  std::memcpy(message.frame.data() + LWS_PRE, data.data(), data.size());
  outgoing_.push_back(std::move(message));
  buffered_ += data.size();
  lws_callback_on_writable(wsi_);
}

// The arguments are checked before the state, so a bad code or reason throws even on a closed
// connection. The code 1001 is refused here; Abandon sends it by calling BeginClose directly.
void WebSocketLink::Close(int code, std::string_view reason) {
  if (code != WebSocketConnection::kNormalClosure && (code < 3000 || code > 4999)) {
    throw std::invalid_argument(fmt::format(
        "engine::WebSocketConnection::Close: {} is not a close code an application may send (1000, or 3000 "
        "to 4999)",
        code));
  }
  if (reason.size() > kMaxCloseReason || !text::IsUtf8(reason)) {
    throw std::invalid_argument(fmt::format(
        "engine::WebSocketConnection::Close: the reason must be UTF-8 of at most {} bytes", kMaxCloseReason));
  }
  BeginClose(code, reason);
}

// What happens depends on phase_, not on what the owner has heard: a handshake that is done but
// not yet told still gets a proper close frame. Before that there is only giving up, and the close
// event comes from libwebsockets' callback if a socket exists, or from here if none does.
void WebSocketLink::BeginClose(int code, std::string_view reason) {
  if (state_ == WebSocketState::Closing || state_ == WebSocketState::Closed) return;
  state_ = WebSocketState::Closing;
  // Nothing more is told but how it ends.
  std::erase_if(events_, [](const WebSocketEvent& e) {
    return e.kind == WebSocketEvent::Kind::Open || e.kind == WebSocketEvent::Kind::Message;
  });
  // The connection has ended already and its close event waits in events_; Deliver will tell it.
  if (closeQueued_) return;
  if (phase_ == Phase::Open) {
    // A close decided on earlier keeps its code. OnWritable sends the frame once outgoing_ is
    // empty.
    if (!closeWanted_) closeWanted_ = CloseFrame{code, std::string(reason)};
    if (wsi_ != nullptr) lws_callback_on_writable(wsi_);
    return;
  }
  givenUp_ = true;
  if (phase_ == Phase::Connecting && wsi_ != nullptr) {
    // Asynchronous, so that libwebsockets ends the connection from its own loop and not inside
    // this call; OnConnectionError or OnClosed then queues the 1006.
    lws_set_timeout(wsi_, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
    return;
  }
  // No socket exists in this case, so no callback will report the end and it is queued here.
  lookup_.reset();
  phase_ = Phase::Ended;
  QueueClose(WebSocketConnection::kAbnormalClosure, "", false);
}

void WebSocketLink::Abandon() noexcept {
  // Dropped last: what the handlers hold may be the owner, whose end comes back here.
  WebSocketHandlers dropped = std::move(handlers_);
  // A moved-from std::function may still hold something, so the members are emptied explicitly. If
  // dropping the handlers leads back here, they are empty and state_ is no longer Connecting or
  // Open, so the second call does nothing.
  handlers_ = {};
  if (state_ == WebSocketState::Connecting || state_ == WebSocketState::Open) {
    BeginClose(WebSocketConnection::kGoingAway, "going away");
  }
}

template <class F, class... A>
void WebSocketLink::Call(const F& handler, const char* name, A&&... args) {
  // Calling an empty std::function would throw and be reported as an error of the owner. Empty
  // handlers are normal: the owner need not set them all, and Abandon clears them.
  if (!handler) return;
  try {
    handler(std::forward<A>(args)...);
  } catch (...) {
    ReportUncaughtError(fmt::format("the {} handler of the WebSocket {}", name, EscapeForLog(url_)),
                        std::current_exception());
  }
}

void WebSocketLink::Deliver() {
  // An owner gone since the last frame hears nothing more.
  if (OwnerGone()) Abandon();
  while (!events_.empty()) {
    // Taken out before its handler runs, because the handler may call Close, which erases from
    // events_. With three messages waiting, a Close in the first onMessage removes the other two.
    WebSocketEvent event = std::move(events_.front());
    events_.pop_front();
    switch (event.kind) {
      case WebSocketEvent::Kind::Open: {
        if (state_ != WebSocketState::Connecting) break;
        state_ = WebSocketState::Open;
        // A copy: the handler may close the connection or let go of it, which drops the handlers.
        auto handler = handlers_.onOpen;
        Call(handler, "onOpen");
        break;
      }
      case WebSocketEvent::Kind::Message: {
        // Between Close and the sending of the close frame OnReceive still queues messages; they
        // end here.
        if (state_ != WebSocketState::Open) break;
        auto handler = handlers_.onMessage;
        Call(handler, "onMessage", event.text, event.binary);
        break;
      }
      case WebSocketEvent::Kind::Error: {
        auto handler = handlers_.onError;
        Call(handler, "onError", event.text);
        break;
      }
      case WebSocketEvent::Kind::Close: {
        // Set before the handler runs, so that onClose sees a closed connection.
        state_ = WebSocketState::Closed;
        // The last call: the handlers, and whatever they hold, go after it.
        WebSocketHandlers handlers = std::move(handlers_);
        handlers_ = {};
        Call(handlers.onClose, "onClose", event.code, event.text, event.clean);
        break;
      }
    }
  }
}

// A connection without ownerAlive never counts as ownerless, and neither does one whose handlers
// Abandon has cleared.
bool WebSocketLink::OwnerGone() const {
  return handlers_.ownerAlive && !handlers_.ownerAlive();
}

// Meant to be called repeatedly: it returns at once until the lookup is done, and again from
// Connecting on. A numeric host is known immediately, so Waiting can lead to Connect within one
// call.
void WebSocketLink::Advance(lws_context* context) {
  if (phase_ == Phase::Waiting) {
    phase_ = Phase::LookingUp;
    lookup_.emplace(address_.host);
  }
  if (phase_ != Phase::LookingUp || !lookup_->Done()) return;
  std::string numeric = lookup_->Address();
  std::string error = lookup_->Error();
  lookup_.reset();
  if (numeric.empty()) {
    phase_ = Phase::Ended;
    Fail(std::move(error));
    return;
  }
  Connect(context, numeric);
}

void WebSocketLink::Connect(lws_context* context, const std::string& numericAddress) {
  // Kept in a member, like the other strings that info points to, so that the pointers stay valid
  // beyond this function. Given a numeric address, libwebsockets has no name to look up.
  numericAddress_ = numericAddress;
  lws_client_connect_info info{};
  info.context = context;
  info.address = numericAddress_.c_str();
  info.port = address_.port;
  // Peer and host checks stay on: no LCCSCF_ALLOW_* flag.
  info.ssl_connection = address_.secure ? LCCSCF_USE_SSL : 0;
  info.path = address_.target.c_str();
  // The Host header, and for wss the name the certificate must carry and the one told by SNI.
  info.host = hostHeader_.c_str();
  info.origin = nullptr;
  info.protocol = nullptr;
  info.ietf_version_or_minus_one = -1;
  info.local_protocol_name = kWebSocketProtocolName;
  info.opaque_user_data = this;
  info.pwsi = &wsi_;
  // Both are set before the call, since libwebsockets may report a failure from inside it. Set
  // afterwards, they would overwrite the Ended that OnConnectionError had stored.
  phase_ = Phase::Connecting;
  held_ = true;
  if (lws_client_connect_via_info(&info) == nullptr) {
    // Failed inside the call; libwebsockets has let go of it.
    held_ = false;
    wsi_ = nullptr;
    phase_ = Phase::Ended;
    // OnConnectionError may have queued the more exact error already.
    if (!closeQueued_) Fail("the connection could not be started");
  }
}

// Ends the link without telling the owner anything. With closeQueued_ set and state_ Closed, a
// late OnClosed, Fail or Close adds no event; the handlers are released last, when all of this is
// settled.
void WebSocketLink::EndWithWorld() noexcept {
  lookup_.reset();
  wsi_ = nullptr;
  held_ = false;
  phase_ = Phase::Ended;
  outgoing_.clear();
  buffered_ = 0;
  events_.clear();
  closeQueued_ = true;
  state_ = WebSocketState::Closed;
  WebSocketHandlers dropped = std::move(handlers_);
  handlers_ = {};
}

void WebSocketLink::OnEstablished(lws* wsi) {
  wsi_ = wsi;
  phase_ = Phase::Open;
  // A connection given up during the handshake can still get this far; it is not announced, and
  // OnClosed will report 1006.
  if (!givenUp_) Queue({WebSocketEvent::Kind::Open, {}, false, 0, false});
}

int WebSocketLink::OnReceive(lws* wsi, const void* data, std::size_t length) {
  if (closeSent_ || givenUp_) return 0;
  if (lws_is_first_fragment(wsi)) {
    incoming_.clear();
    // Continuation frames do not say whether they are text or binary, so the kind is taken from
    // the first part and kept for the whole message.
    incomingBinary_ = lws_frame_is_binary(wsi) != 0;
  }
  // What has come, this part, and the rest of its frame as its header announced it: an oversized message
  // is refused before it is held.
  std::size_t announced = incoming_.size() + length + lws_remaining_packet_payload(wsi);
  // With a limit of 1048576, 1000000 bytes held, 4096 arriving and 60000 still to come make
  // 1064096, which is refused. A message of exactly the limit passes.
  if (announced > settings_.maxMessageSize) {
    incoming_ = {};
    closeWanted_ = CloseFrame{WebSocketConnection::kMessageTooBig, "message too big"};
    SetCloseReason(wsi, *closeWanted_);
    // Must come before Fail, which would otherwise queue a 1006 at once. As it is, Fail queues
    // only the error, and OnClosed adds the close with 1009 or the server's own code.
    closeSent_ = true;
    Fail(fmt::format("a message over the limit of {} bytes arrived", settings_.maxMessageSize));
    return -1;
  }
  if (incoming_.empty()) incoming_.reserve(length + lws_remaining_packet_payload(wsi));
  incoming_.append(static_cast<const char*>(data), length);
  if (lws_is_final_fragment(wsi)) {
    Queue({WebSocketEvent::Kind::Message, std::move(incoming_), incomingBinary_, 0, false});
    incoming_ = {};
  }
  return 0;
}

// Sends one message for each call and asks to be called again while more is waiting. The close
// frame has its turn only when outgoing_ is empty, so messages queued before Close go out first.
int WebSocketLink::OnWritable(lws* wsi) {
  if (!outgoing_.empty()) {
    Outgoing message = std::move(outgoing_.front());
    outgoing_.pop_front();
    std::size_t size = message.frame.size() - LWS_PRE;
    buffered_ -= size;
    // libwebsockets keeps what the socket does not take and asks for more only once it has gone.
    int written = lws_write(wsi, message.frame.data() + LWS_PRE, size,
                            message.binary ? LWS_WRITE_BINARY : LWS_WRITE_TEXT);
    if (written < 0) return -1;
    if (!outgoing_.empty() || (closeWanted_ && !closeSent_)) lws_callback_on_writable(wsi);
    return 0;
  }
  if (closeWanted_ && !closeSent_) {
    // Once only: answering -1 again would drop the connection without waiting for the server's close.
    SetCloseReason(wsi, *closeWanted_);
    closeSent_ = true;
    return -1;
  }
  return 0;
}

void WebSocketLink::SetCloseReason(lws* wsi, const CloseFrame& frame) {
  // A copy, because lws_close_reason takes a pointer to bytes that are not const.
  std::string reason = frame.reason;
  lws_close_reason(wsi, static_cast<lws_close_status>(frame.code),
                   reinterpret_cast<unsigned char*>(reason.data()), reason.size());
}

void WebSocketLink::OnPeerClose(const void* payload, std::size_t length) {
  const auto* bytes = static_cast<const unsigned char*>(payload);
  // The code comes first, high byte first: 0x03 0xE8 is 3 * 256 + 232 = 1000. A payload too short
  // for a code counts as having none.
  if (length >= 2) {
    peerClose_ = CloseFrame{(bytes[0] << 8) | bytes[1],
                            std::string(reinterpret_cast<const char*>(bytes) + 2, length - 2)};
  } else {
    peerClose_ = CloseFrame{WebSocketConnection::kNoStatus, ""};
  }
}

void WebSocketLink::OnCertificateRefused(std::string_view reason) {
  // The first reason is kept; OnConnectionError prefers it to the general error text.
  if (certificateProblem_.empty()) certificateProblem_ = std::string(reason);
}

void WebSocketLink::OnConnectionError(std::string_view error) {
  wsi_ = nullptr;
  phase_ = Phase::Ended;
  if (closeQueued_) return;
  // The owner asked for this end, so it is told as a close without an error.
  if (givenUp_) {
    QueueClose(WebSocketConnection::kAbnormalClosure, "", false);
  } else if (!certificateProblem_.empty()) {
    Fail(fmt::format("the connection failed: the server's certificate was refused: {}", certificateProblem_));
  } else {
    Fail(error.empty() ? std::string("the connection failed")
                       : fmt::format("the connection failed: {}", error));
  }
}

void WebSocketLink::OnClosed() {
  wsi_ = nullptr;
  phase_ = Phase::Ended;
  if (closeQueued_) return;
  // The server's close frame decides, even when it answers ours. Next comes the code we sent;
  // closeSent_ is only set once closeWanted_ holds a value. A close that was wanted but never sent
  // does not count, and the connection is reported as lost.
  if (peerClose_) {
    QueueClose(peerClose_->code, peerClose_->reason, true);
  } else if (closeSent_) {
    QueueClose(closeWanted_->code, closeWanted_->reason, true);
  } else if (givenUp_) {
    QueueClose(WebSocketConnection::kAbnormalClosure, "", false);
  } else {
    Fail("the connection was lost");
  }
}

void WebSocketLink::OnDestroyed() {
  // Covers a socket that goes away without a separate closed report. After one, closeQueued_ is
  // set and nothing is added.
  OnClosed();
  held_ = false;
}

void WebSocketLink::Fail(std::string error) {
  if (closeQueued_) return;
  // The error is queued before the close, so that onClose stays the last call.
  Queue({WebSocketEvent::Kind::Error, std::move(error), false, 0, false});
  // The close frame of an oversized message is on its way; the close comes when it has gone.
  if (!closeSent_) QueueClose(WebSocketConnection::kAbnormalClosure, "", false);
}

void WebSocketLink::Queue(WebSocketEvent event) {
  events_.push_back(std::move(event));
}

void WebSocketLink::QueueClose(int code, std::string reason, bool clean) {
  closeQueued_ = true;
  Queue({WebSocketEvent::Kind::Close, std::move(reason), false, code, clean});
}

}  // namespace engine::detail
