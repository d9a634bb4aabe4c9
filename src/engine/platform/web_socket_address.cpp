/*
 * Splits a WebSocket address into scheme, host, port and request target, and finds a numeric
 * address for its host. Parsing refuses bad input by throwing through Refuse, which never returns,
 * so each step may rely on the checks before it. The lookup runs on a detached thread that shares
 * its state with the HostLookup object: the caller polls Done and then reads Address, and an empty
 * one means that Error has the reason.
 */
#include "engine/platform/web_socket_address.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <charconv>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "engine/platform/web_headers.h"

namespace engine {

namespace {

[[noreturn]] void Refuse(std::string_view why) {
  throw std::invalid_argument(fmt::format("engine::WebSocketConnection: {}", why));
}

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

bool IsIpv6Character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

// from_chars stops at the first character that is no digit, so the end is compared too: "80x"
// parses as 80 but is refused. "99999" fails the range check, and a number too large for an int
// fails with an error code.
int ParsePort(std::string_view digits) {
  int port = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || port < 1 ||
      port > 65535) {
    Refuse(fmt::format("'{}' is not a port (1 to 65535)", digits));
  }
  return port;
}

bool IsNumericAddress(const std::string& host) {
  in6_addr buffer{};
  return ::inet_pton(AF_INET, host.c_str(), &buffer) == 1 ||
         ::inet_pton(AF_INET6, host.c_str(), &buffer) == 1;
}

}  // namespace

// A colon in the host can only mean IPv6, whose brackets the parser took off. Host "::1" with port
// 9000 gives "[::1]:9000"; with port 443 and wss it gives "[::1]".
std::string WebSocketAddress::HostHeader() const {
  // Appended, not concatenated: GCC 12 warns falsely about the temporaries of a + chain in release builds.
  std::string header;
  bool ipv6 = host.find(':') != std::string::npos;
  if (ipv6) header += '[';
  header += host;
  if (ipv6) header += ']';
  if (port != (secure ? 443 : 80)) {
    header += ':';
    header += std::to_string(port);
  }
  return header;
}

WebSocketAddress ParseWebSocketUrl(std::string_view url) {
  // Checked first and byte by byte, so that nothing below can be misled by what it would split on.
  for (std::size_t i = 0; i < url.size(); ++i) {
    // Unsigned, since a plain char may be signed: a byte such as 0xe9 would then be negative and
    // be reported as a control character.
    auto byte = static_cast<unsigned char>(url[i]);
    if (byte == 0) Refuse(fmt::format("the address holds a NUL at byte {}", i));
    if (byte < 0x20 || byte == 0x7f)
      Refuse(fmt::format("the address holds a control character (0x{:02x}) at byte {}", byte, i));
    if (byte == ' ') Refuse(fmt::format("the address holds a space at byte {}; percent-encode it", i));
    if (byte > 0x7f)
      Refuse(fmt::format("the address holds a byte beyond ASCII at byte {}; percent-encode it", i));
  }

  WebSocketAddress address;
  std::size_t schemeEnd = url.find("://");
  std::string_view scheme =
      schemeEnd == std::string_view::npos ? std::string_view() : url.substr(0, schemeEnd);
  if (EqualsIgnoringCase(scheme, "wss")) {
    address.secure = true;
  } else if (!EqualsIgnoringCase(scheme, "ws")) {
    Refuse(fmt::format("'{}' is not a ws:// or wss:// address", url));
  }
  if (url.find('#') != std::string_view::npos)
    Refuse(fmt::format("'{}' has a fragment, which WebSocket addresses may not have", url));

  // schemeEnd is a real position here, because an address without "://" has an empty scheme and
  // was refused above.
  std::string_view rest = url.substr(schemeEnd + 3);
  std::size_t authorityEnd = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, authorityEnd);
  std::string_view target =
      authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
  if (authority.find('@') != std::string_view::npos)
    Refuse(fmt::format("'{}' has credentials before its host, which are not sent", url));

  std::string_view host;
  std::string_view port;
  if (!authority.empty() && authority.front() == '[') {
    std::size_t close = authority.find(']');
    if (close == std::string_view::npos) Refuse(fmt::format("'{}' has an unclosed '[' in its host", url));
    host = authority.substr(1, close - 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') Refuse(fmt::format("'{}' has something after its host", url));
      port = after.substr(1);
      if (port.empty()) Refuse(fmt::format("'{}' has an empty port", url));
    }
    for (char c : host) {
      if (!IsIpv6Character(c)) Refuse(fmt::format("'{}' is not an IPv6 address", host));
    }
  } else {
    // The last colon splits off the port. An IPv6 address without brackets does not get through:
    // "fe80::1" splits into "fe80:" and "1", and the colon left in the host is refused below.
    std::size_t colon = authority.rfind(':');
    host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
      port = authority.substr(colon + 1);
      if (port.empty()) Refuse(fmt::format("'{}' has an empty port", url));
    }
    for (char c : host) {
      if (!IsNameCharacter(c)) Refuse(fmt::format("'{}' is not a host name", host));
    }
  }
  if (host.empty()) Refuse(fmt::format("'{}' has no host", url));

  address.host = std::string(host);
  // An empty port can only mean that none was written, since a colon with nothing after it was
  // refused above.
  address.port = port.empty() ? (address.secure ? 443 : 80) : ParsePort(port);
  address.target.reserve(target.size() + 1);
  // A request line needs a path, so a bare host gets "/" and a query without a path gets one in
  // front.
  if (target.empty() || target.front() == '?') address.target.push_back('/');
  address.target.append(target.data(), target.size());
  return address;
}

namespace detail {

struct HostLookup::Shared {
  mutable std::mutex mutex;
  bool done = false;
  std::string address;
  std::string error;
};

HostLookup::HostLookup(std::string host) : shared_(std::make_shared<Shared>()) {
  // No lock is needed in this constructor: here no thread has been started, and in the catch block
  // none could be.
  if (IsNumericAddress(host)) {
    shared_->address = std::move(host);
    shared_->done = true;
    return;
  }
  try {
    // The thread owns a reference to the shared state and its own copy of the host, so it can
    // finish after the HostLookup is gone. Detached, it is not waited for by the destructor.
    std::thread([shared = shared_, host = std::move(host)] { Resolve(*shared, host); }).detach();
  } catch (const std::system_error& e) {
    shared_->error = fmt::format("no thread to look the host up on: {}", e.what());
    shared_->done = true;
  }
}

bool HostLookup::Done() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->done;
}

std::string HostLookup::Address() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->address;
}

std::string HostLookup::Error() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->error;
}

void HostLookup::Resolve(Shared& shared, const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type the resolver may list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // Runs without the mutex, which Done takes too: holding it here would block the polling caller
  // for as long as the resolver takes.
  int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
  std::string address;
  std::string error;
  if (status != 0) {
    error = fmt::format("could not look up {}: {}", host, ::gai_strerror(status));
  } else {
    // The first entry stands unless an IPv4 one turns up: a list of IPv6, IPv4, IPv4 gives the
    // second entry.
    const addrinfo* chosen = found;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
      if (entry->ai_family == AF_INET) {
        chosen = entry;
        break;
      }
    }
    char text[INET6_ADDRSTRLEN] = {};
    const void* raw =
        chosen->ai_family == AF_INET
            ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(chosen->ai_addr)->sin_addr)
            : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(chosen->ai_addr)->sin6_addr);
    if (::inet_ntop(chosen->ai_family, raw, text, sizeof text) != nullptr) {
      address = text;
    } else {
      error = fmt::format("could not look up {}: its address cannot be written", host);
    }
    ::freeaddrinfo(found);
  }
  // Both results and done change under one lock, so a caller that sees done also sees the final
  // address and error.
  std::lock_guard lock(shared.mutex);
  shared.address = std::move(address);
  shared.error = std::move(error);
  shared.done = true;
}

}  // namespace detail

}  // namespace engine
