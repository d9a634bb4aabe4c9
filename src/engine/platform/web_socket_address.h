// engine::WebSocketAddress: a ws:// or wss:// address taken apart, and the name lookup that turns its
// host into an address to connect to without holding up a frame.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct WebSocketAddress {
  bool secure = false;  // wss
  std::string host;     // a name, an IPv4 address or an IPv6 address without its brackets
  int port = 0;         // as written, else 80 for ws and 443 for wss
  std::string target;   // the path and query sent in the request line; "/" at least

  // The Host header: the host, with its port when that is not the scheme's default.
  std::string HostHeader() const;
};

// Takes a ws:// or wss:// address apart. Throws std::invalid_argument, saying what is wrong and where,
// for anything else, and for addresses that could change what the request says: NUL, control
// characters, spaces and bytes beyond ASCII (percent-encode them), credentials before the host, a
// fragment, a port outside 1 to 65535.
WebSocketAddress ParseWebSocketUrl(std::string_view url);

namespace detail {

// Finds an address for a host name on a thread of its own, since the system's resolver blocks; a host
// that is an address already is known at once. An IPv4 address is preferred when the name has one,
// since a connection goes to one address only. Dropping the lookup leaves its thread to finish alone.
class HostLookup {
 public:
  explicit HostLookup(std::string host);

  bool Done() const;
  // Once done: the address in numeric form, or empty with Error() saying why.
  std::string Address() const;
  std::string Error() const;

 private:
  struct Shared;
  static void Resolve(Shared& shared, const std::string& host);

  std::shared_ptr<Shared> shared_;
};

}  // namespace detail

}  // namespace engine
