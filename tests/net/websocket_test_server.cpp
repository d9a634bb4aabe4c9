/*
 * Runs a libwebsockets server on one background thread and lets the test thread ask what it saw.
 * The constructor starts the thread and waits for its port; the destructor stops and joins it.
 * Library events arrive in one callback, which picks a connection's behaviour from its path,
 * queues replies per connection and sends them when the socket can be written. What it records
 * goes into a list under a mutex, the part both threads share, and waiters are woken on each
 * addition. Separate helpers build a short-lived certificate chain and step a world until a
 * condition holds.
 */
#include "net/websocket_test_server.h"

#include <libwebsockets.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <stdexcept>

#include "engine/platform/web_sockets.h"

namespace net_test {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificates: ") + what);
}

// The context tells OpenSSL which certificates the value refers to: "hash" is computed from the
// key of `certificate`, "keyid" is read from `issuer`. X509_add_ext stores a copy, so the
// extension made here is still ours to free.
void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  Check(extension != nullptr, "an extension");
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

// Signed by issuerKey; self-signed when issuer is null.
Certificate MakeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                            long serial, bool authority, const std::string& names) {
  Certificate certificate(X509_new(), &X509_free);
  Check(certificate != nullptr, "a certificate");
  X509* x = certificate.get();
  // The version field counts from zero, so 2 means X.509 v3, the version that may carry
  // extensions.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 24L * 3600);
  X509_set_pubkey(x, key);
  X509_NAME* subject = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                             -1, -1, 0);
  // A self-signed certificate is its own issuer, so its subject name has to be filled in before it
  // is copied as the issuer name.
  X509* signer = issuer == nullptr ? x : issuer;
  X509_set_issuer_name(x, X509_get_subject_name(signer));
  AddExtension(x, signer, NID_basic_constraints, authority ? "critical,CA:TRUE" : "critical,CA:FALSE");
  AddExtension(x, signer, NID_key_usage,
               authority ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature");
  // Needs the public key set above. The authority must carry this identifier, because the "keyid"
  // of the server certificate is taken from it.
  AddExtension(x, signer, NID_subject_key_identifier, "hash");
  if (!authority) {
    AddExtension(x, signer, NID_authority_key_identifier, "keyid");
    AddExtension(x, signer, NID_ext_key_usage, "serverAuth");
    AddExtension(x, signer, NID_subject_alt_name, names.c_str());
  }
  // Signing comes last because the signature covers all the fields and extensions above. X509_sign
  // returns the signature's size, so success is any positive number.
  Check(X509_sign(x, issuerKey == nullptr ? key : issuerKey, EVP_sha256()) > 0, "a signature");
  return certificate;
}

// `write` gets the open file and returns whether it succeeded. The result is checked only after
// fclose, so a failed write does not leave the file open when Check throws.
template <class Write>
void WritePem(const std::filesystem::path& path, Write write) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  Check(file != nullptr, "a file");
  bool ok = write(file);
  std::fclose(file);
  Check(ok, "a PEM file");
}

}  // namespace

TestCertificates MakeTestCertificates(const std::filesystem::path& folder, const std::string& names) {
  Key authorityKey(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  Key serverKey(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  Check(authorityKey && serverKey, "keys");
  // The authority is made first because the server certificate takes its issuer name, key
  // identifier and signature from it. The serials 1 and 2 differ since both certificates have the
  // same issuer.
  Certificate authority =
      MakeCertificate(authorityKey.get(), "Zerun Test Authority", nullptr, nullptr, 1, true, "");
  Certificate server = MakeCertificate(serverKey.get(), "Zerun Test Server", authority.get(),
                                       authorityKey.get(), 2, false, names);
  TestCertificates files{(folder / "authority.pem").string(), (folder / "server.pem").string(),
                         (folder / "server.key").string()};
  WritePem(files.authorityFile, [&](std::FILE* f) { return PEM_write_X509(f, authority.get()) == 1; });
  WritePem(files.certificateFile, [&](std::FILE* f) { return PEM_write_X509(f, server.get()) == 1; });
  WritePem(files.keyFile, [&](std::FILE* f) {
    // No cipher is passed, so the key is written unencrypted and the server can load it without a
    // passphrase.
    return PEM_write_PrivateKey(f, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
  });
  return files;
}

struct Outgoing {
  std::string data;
  bool binary;
};

// What the server keeps for one open connection, from the established callback to the closed one.
struct Session {
  std::string path;
  std::deque<Outgoing> out;
  // Pieces of the message being received; empty between messages.
  std::string incoming;
  // Ends the connection once `out` is empty, without a close frame.
  bool drop = false;
  // Close code to send once `out` is empty; 0 means none is due.
  int closeCode = 0;
};

struct WebSocketTestServer::State {
  // Guards `events`, which the server thread appends to and test threads read.
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<std::string> events;
  std::atomic<bool> stopping{false};
  std::atomic<lws_context*> context{nullptr};
  std::map<lws*, Session> sessions;  // the server thread's only

  // The lock is released before notifying, so a woken waiter can take the mutex at once.
  void Record(std::string event) {
    {
      std::lock_guard lock(mutex);
      events.push_back(std::move(event));
    }
    changed.notify_all();
  }

  // Static because libwebsockets takes a plain function pointer; the State is found again through
  // the context's user pointer.
  static int Callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t length);
};

namespace {

int Send(lws* wsi, const Outgoing& message) {
  // lws_write puts the frame header into the LWS_PRE bytes in front of the payload, so the buffer
  // must have that room and the pointer passed must be past it.
  std::vector<unsigned char> frame(LWS_PRE + message.data.size());
  std::memcpy(frame.data() + LWS_PRE, message.data.data(), message.data.size());
  return lws_write(wsi, frame.data() + LWS_PRE, message.data.size(),
                   message.binary ? LWS_WRITE_BINARY : LWS_WRITE_TEXT);
}

std::string PathOf(lws* wsi) {
  char buffer[256] = {};
  // A missing path, or one too long for the buffer, gives an empty string, which matches none of
  // the special paths.
  if (lws_hdr_copy(wsi, buffer, sizeof buffer, WSI_TOKEN_GET_URI) <= 0) return "";
  return buffer;
}

}  // namespace

// Runs on the server thread, inside lws_service or while the context is created or destroyed. For
// an open connection, a return of -1 makes the library close it.
int WebSocketTestServer::State::Callback(lws* wsi, lws_callback_reasons reason, void* user, void* in,
                                         std::size_t length) {
  lws_context* context = lws_get_context(wsi);
  auto* state = context == nullptr ? nullptr : static_cast<State*>(lws_context_user(context));
  if (state == nullptr) return lws_callback_http_dummy(wsi, reason, user, in, length);
  switch (reason) {
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
      // A nonzero return refuses the handshake before the connection is established, so "/reject"
      // leaves no session and no "open" event.
      return PathOf(wsi) == "/reject" ? 1 : 0;
    case LWS_CALLBACK_ESTABLISHED: {
      Session& session = state->sessions[wsi];
      session.path = PathOf(wsi);
      state->Record("open " + session.path);
      if (session.path == "/greet") {
        session.out.push_back({"hello", false});
        // The length is given because the bytes start with a zero, at which a string built from
        // the bare literal would end.
        session.out.push_back({std::string("\x00\x01\x02\xff", 4), true});
      } else if (session.path == "/drop") {
        session.out.push_back({"going", false});
        session.drop = true;
      } else if (session.path.rfind("/big/", 0) == 0) {
        // The digits follow the five characters of "/big/": "/big/70000" queues 70000 bytes of
        // 'x'.
        session.out.push_back({std::string(std::stoul(session.path.substr(5)), 'x'), true});
      } else if (session.path.rfind("/close/", 0) == 0) {
        session.closeCode = std::stoi(session.path.substr(7));
      }
      // Nothing is written here: the writable callback does the sending, and it comes only when
      // asked for. "/echo" has nothing to say yet and does not ask.
      if (!session.out.empty() || session.closeCode != 0) lws_callback_on_writable(wsi);
      return 0;
    }
    case LWS_CALLBACK_RECEIVE: {
      Session& session = state->sessions[wsi];
      session.incoming.append(static_cast<const char*>(in), length);
      // A long message can arrive in several callbacks. The pieces gather in `incoming`, so one
      // message gives one event and one reply whatever its size.
      if (!lws_is_final_fragment(wsi)) return 0;
      bool binary = lws_frame_is_binary(wsi) != 0;
      state->Record(binary ? "binary " + std::to_string(session.incoming.size())
                           : "text " + session.incoming);
      session.out.push_back({std::move(session.incoming), binary});
      // A moved-from string has no specified content, so it is cleared before the next message is
      // appended.
      session.incoming.clear();
      lws_callback_on_writable(wsi);
      return 0;
    }
    case LWS_CALLBACK_SERVER_WRITEABLE: {
      Session& session = state->sessions[wsi];
      // One message goes out per callback, and another callback is requested while anything is
      // left to do. On "/drop" the first call sends "going" and asks again; the second finds the
      // queue empty and returns -1.
      if (!session.out.empty()) {
        if (Send(wsi, session.out.front()) < 0) return -1;
        session.out.pop_front();
        if (!session.out.empty() || session.drop || session.closeCode != 0) lws_callback_on_writable(wsi);
        return 0;
      }
      if (session.closeCode != 0) {
        std::string reason = "server says bye";
        // Sets the code and text of the close frame, which the library sends because -1 is
        // returned next.
        lws_close_reason(wsi, static_cast<lws_close_status>(session.closeCode),
                         reinterpret_cast<unsigned char*>(reason.data()), reason.size());
        session.closeCode = 0;
        return -1;
      }
      // No close reason: the socket is closed without a close frame.
      return session.drop ? -1 : 0;
    }
    case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE: {
      const auto* bytes = static_cast<const unsigned char*>(in);
      std::string event = "close";
      // The payload is a two-byte big-endian code and then the reason: bytes 03 E8 give 3 * 256 +
      // 232 = 1000. Without a payload the event is just "close"; with a code but no reason it ends
      // in a space, "close 1000 ".
      if (length >= 2) {
        event += ' ';
        event += std::to_string((bytes[0] << 8) | bytes[1]);
        event += ' ';
        event.append(reinterpret_cast<const char*>(bytes) + 2, length - 2);
      }
      state->Record(event);
      return 0;
    }
    case LWS_CALLBACK_CLOSED: {
      // Looked up with find, since operator[] would create a session for a connection that has
      // none.
      auto found = state->sessions.find(wsi);
      if (found != state->sessions.end()) {
        state->Record("gone " + found->second.path);
        state->sessions.erase(found);
      }
      return 0;
    }
    default:
      return lws_callback_http_dummy(wsi, reason, user, in, length);
  }
}

// Returns once the server listens, so Port() and Url() are valid from then on; throws if it
// cannot. `secure_` is set before `tls` is moved into the thread.
WebSocketTestServer::WebSocketTestServer(std::optional<TestCertificates> tls)
    : state_(std::make_unique<State>()), secure_(tls.has_value()) {
  std::promise<int> listening;
  std::future<int> port = listening.get_future();
  thread_ = std::thread([this, tls = std::move(tls), &listening]() mutable {
    // The list ends with an empty entry. The per-session size is 0 because sessions are kept in
    // State's map. The array stays alive in this lambda until the context is destroyed.
    lws_protocols protocols[] = {{"test", &State::Callback, 0, std::size_t{64} * 1024, 0, nullptr, 0},
                                 {nullptr, nullptr, 0, 0, 0, nullptr, 0}};
    lws_context_creation_info info{};
    // Port 0 lets the system pick a free one, which is read back below.
    info.port = 0;
    info.iface = "127.0.0.1";
    info.protocols = protocols;
    info.gid = -1;
    info.uid = -1;
    info.fd_limit_per_thread = 4096;
    info.options = LWS_SERVER_OPTION_DISABLE_IPV6;
    info.user = state_.get();
    // The server makes no connections of its own; an empty client context of ours keeps libwebsockets from
    // making one, which it does not free.
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> unused(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free);
    if (tls) {
      info.options |= LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
      info.provided_client_ssl_ctx = unused.get();
      // These pointers stay valid because the lambda owns `tls` for as long as the context lives.
      info.ssl_cert_filepath = tls->certificateFile.c_str();
      info.ssl_private_key_filepath = tls->keyFile.c_str();
    }
    lws_set_log_level(0, nullptr);
    lws_context* context = lws_create_context(&info);
    if (context == nullptr) {
      listening.set_value(0);
      return;
    }
    // Stored before the port is handed over, so the destructor finds it as soon as the constructor
    // has returned.
    state_->context = context;
    listening.set_value(lws_get_vhost_listen_port(lws_get_vhost_by_name(context, "default")));
    while (!state_->stopping) lws_service(context, 0);
    lws_context_destroy(context);
  });
  port_ = port.get();
  if (port_ <= 0) {
    thread_.join();
    throw std::runtime_error("test WebSocket server: could not listen");
  }
}

// The flag is set before the wake-up, or the loop could go back to waiting. The join comes before
// the members are freed, because callbacks use the State until the context is destroyed.
WebSocketTestServer::~WebSocketTestServer() {
  state_->stopping = true;
  lws_cancel_service(state_->context);
  thread_.join();
}

std::string WebSocketTestServer::Url(std::string_view path, std::string_view host) const {
  std::string url = secure_ ? "wss://" : "ws://";
  url += host;
  url += ':';
  url += std::to_string(port_);
  url += path;
  return url;
}

std::vector<std::string> WebSocketTestServer::Events() const {
  std::lock_guard lock(state_->mutex);
  return state_->events;
}

// Searches the whole list for an exact match, so an event recorded before the call counts too and
// returns at once.
bool WebSocketTestServer::WaitForEvent(std::string_view event, std::chrono::milliseconds limit) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, limit, [&] {
    for (const std::string& seen : state_->events) {
      if (seen == event) return true;
    }
    return false;
  });
}

// done() is tested before the deadline, so a condition that already holds succeeds even with a
// limit of zero. Each step advances the world by 16 ms, however much real time has passed.
bool StepSocketsUntil(engine::World& world, const std::function<bool()>& done,
                      std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    world.Step(0.016f);
    engine::WebSockets::Of(world).WaitForActivity(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace net_test
