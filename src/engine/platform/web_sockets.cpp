#include "engine/platform/web_sockets.h"

#include <fmt/format.h>
#include <libwebsockets.h>
#include <openssl/x509.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "engine/platform/web_socket_address.h"
#include "engine/platform/web_socket_link.h"
#include "engine/unique_handle.h"

namespace engine {

namespace {

// What one read takes off a socket and hands over at once: a 64 KiB pass lets a megabyte arrive in one
// frame's passes instead of over hundreds of frames.
constexpr unsigned kReceiveChunk = 64 * 1024;
// Passes over the sockets in one frame, while they have something to do.
constexpr int kMaxPassesPerFrame = 16;
// libwebsockets sizes its tables by the highest descriptor it may meet, the process's limit by default,
// which may be a million; a game's process stays far below this many.
constexpr unsigned kMaxDescriptors = 4096;
constexpr std::chrono::milliseconds kTeardownGrace{500};

using LwsContext = UniqueHandle<lws_context, &lws_context_destroy>;

// Failures reach the handlers with their reasons; libwebsockets' own lines would only repeat them on
// standard error.
void SilenceLibraryLog() {
  static std::once_flag once;
  std::call_once(once, [] { lws_set_log_level(0, nullptr); });
}

}  // namespace

// libwebsockets for one world: the protocol table it points into lives as long as the context.
struct WebSockets::Library {
  lws_protocols protocols[2] = {};
  lws_sorted_usec_list_t wake = {};
  int activity = 0;  // callbacks for our connections since last reset
  LwsContext context;

  static int Callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t length);
};

int WebSockets::Library::Callback(lws* wsi, lws_callback_reasons reason, void* user, void* in,
                                  std::size_t length) {
  switch (reason) {
    case LWS_CALLBACK_CLIENT_ESTABLISHED:
    case LWS_CALLBACK_CLIENT_RECEIVE:
    case LWS_CALLBACK_CLIENT_WRITEABLE:
    case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE:
    case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
    case LWS_CALLBACK_OPENSSL_PERFORM_SERVER_CERT_VERIFICATION:
    case LWS_CALLBACK_CLIENT_CLOSED:
    case LWS_CALLBACK_WSI_DESTROY:
      break;
    default:
      return lws_callback_http_dummy(wsi, reason, user, in, length);
  }
  auto* link = static_cast<detail::WebSocketLink*>(lws_get_opaque_user_data(wsi));
  if (link == nullptr) return lws_callback_http_dummy(wsi, reason, user, in, length);
  if (auto* library = static_cast<Library*>(lws_context_user(lws_get_context(wsi)))) ++library->activity;
  switch (reason) {
    case LWS_CALLBACK_CLIENT_ESTABLISHED:
      link->OnEstablished(wsi);
      return 0;
    case LWS_CALLBACK_CLIENT_RECEIVE:
      return link->OnReceive(wsi, in, length);
    case LWS_CALLBACK_CLIENT_WRITEABLE:
      return link->OnWritable(wsi);
    case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE:
      link->OnPeerClose(in, length);
      return 0;
    case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
      link->OnConnectionError(in == nullptr ? std::string_view()
                                            : std::string_view(static_cast<const char*>(in)));
      return 0;
    case LWS_CALLBACK_CLIENT_CLOSED:
      link->OnClosed();
      return 0;
    case LWS_CALLBACK_WSI_DESTROY:
      link->OnDestroyed();
      return 0;
    case LWS_CALLBACK_OPENSSL_PERFORM_SERVER_CERT_VERIFICATION:
      // user is the verification in progress and length whether OpenSSL accepts the certificate so far;
      // libwebsockets decides, and we keep OpenSSL's reason for the error.
      if (length == 0) {
        auto* verification = static_cast<X509_STORE_CTX*>(user);
        link->OnCertificateRefused(X509_verify_cert_error_string(X509_STORE_CTX_get_error(verification)));
      }
      return 0;
    default:
      return 0;
  }
}

WebSockets::WebSockets(World& world) : WorldService(world) {
  AddFrameHook(FramePhase::FrameStart, [this] { Deliver(); });
  AddFrameHook(FramePhase::Late, [this] { Pump(); });
  AddPendingWorkProbe([this] { return ActiveCount() > 0; });
}

// Nothing will pump again: open connections send their close frames now, for as long as the grace
// lasts, and then go with libwebsockets.
WebSockets::~WebSockets() {
  for (const auto& link : links_) link->Abandon();
  if (library_) {
    auto deadline = std::chrono::steady_clock::now() + kTeardownGrace;
    while (AnyHeldByLibrary()) {
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      WaitForActivity(std::min(left, std::chrono::milliseconds(5)));
    }
    library_.reset();
  }
  for (const auto& link : links_) link->EndWithWorld();
}

void WebSockets::TrustCertificateAuthorities(std::string pemFile) {
  if (library_) {
    throw std::logic_error(
        "engine::WebSockets::TrustCertificateAuthorities: connections were made in this world already; trust "
        "the authorities before the first");
  }
  trustedAuthorities_ = std::move(pemFile);
}

std::size_t WebSockets::ActiveCount() const {
  return static_cast<std::size_t>(
      std::count_if(links_.begin(), links_.end(), [](const auto& link) { return !link->Told(); }));
}

void WebSockets::WaitForActivity(std::chrono::milliseconds timeout) {
  if (!library_ || !AnyHeldByLibrary()) return;
  // libwebsockets sleeps until something happens: a timer of our own bounds the wait.
  lws_sul_schedule(
      library_->context.get(), 0, &library_->wake, [](lws_sorted_usec_list_t*) {},
      static_cast<lws_usec_t>(timeout.count()) * LWS_US_PER_MS);
  lws_service(library_->context.get(), 0);
  lws_sul_cancel(&library_->wake);
}

std::shared_ptr<detail::WebSocketLink> WebSockets::Open(std::string url, WebSocketHandlers handlers,
                                                        WebSocketSettings settings) {
  WebSocketAddress address = ParseWebSocketUrl(url);
  if (settings.maxMessageSize == 0)
    throw std::invalid_argument(
        "engine::WebSocketConnection: the message size limit must be at least 1 byte");
  if (!library_) {
    SilenceLibraryLog();
    auto library = std::make_unique<Library>();
    library->protocols[0].name = detail::kWebSocketProtocolName;
    library->protocols[0].callback = &Library::Callback;
    library->protocols[0].rx_buffer_size = kReceiveChunk;
    lws_context_creation_info info{};
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = library->protocols;
    info.gid = -1;
    info.uid = -1;
    info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
    info.pt_serv_buf_size = kReceiveChunk;
    info.fd_limit_per_thread = kMaxDescriptors;
    info.client_ssl_ca_filepath = trustedAuthorities_.empty() ? nullptr : trustedAuthorities_.c_str();
    info.user = library.get();
    library->context.reset(lws_create_context(&info));
    if (!library->context) {
      throw std::runtime_error(
          trustedAuthorities_.empty()
              ? std::string("engine::WebSocketConnection: libwebsockets could not be started")
              : fmt::format("engine::WebSocketConnection: libwebsockets could not be started with the "
                            "certificate authorities of {}",
                            trustedAuthorities_));
    }
    library_ = std::move(library);
  }
  auto link = std::make_shared<detail::WebSocketLink>(std::move(url), std::move(address), std::move(handlers),
                                                      settings);
  links_.push_back(link);
  return link;
}

void WebSockets::Pump() {
  if (links_.empty()) return;
  // A snapshot: what the steps below do may add or end connections.
  std::vector<std::shared_ptr<detail::WebSocketLink>> links = links_;
  for (const auto& link : links) {
    if (link->OwnerGone()) link->Abandon();
  }
  for (const auto& link : links) link->Advance(library_->context.get());
  for (int pass = 0; pass < kMaxPassesPerFrame && ServiceOnce(); ++pass) {
  }
  Prune();
}

void WebSockets::Deliver() {
  if (links_.empty()) return;
  std::vector<std::shared_ptr<detail::WebSocketLink>> links = links_;
  for (const auto& link : links) link->Deliver();
  Prune();
}

bool WebSockets::ServiceOnce() {
  if (!AnyHeldByLibrary()) return false;
  library_->activity = 0;
  lws_service(library_->context.get(), -1);  // -1: look, but do not wait
  return library_->activity > 0;
}

void WebSockets::Prune() {
  std::erase_if(links_, [](const auto& link) { return link->Finished(); });
}

bool WebSockets::AnyHeldByLibrary() const {
  return std::any_of(links_.begin(), links_.end(), [](const auto& link) { return link->HeldByLibrary(); });
}

}  // namespace engine
