/*
 * Forwards the calls of a connection's owner to a link that it shares with the world's socket
 * layer. An object without a link, default-constructed or moved from, acts as closed: queries give
 * neutral values, Close does nothing and sending throws. Dropping a link goes through Abandon
 * first, as letting go of the shared pointer alone would not close the connection.
 */
#include "engine/platform/web_socket_connection.h"

#include <stdexcept>
#include <utility>

#include "engine/bytes.h"
#include "engine/platform/web_socket_link.h"
#include "engine/platform/web_sockets.h"

namespace engine {

WebSocketConnection::WebSocketConnection(World& world, std::string url, WebSocketHandlers handlers,
                                         WebSocketSettings settings)
    : link_(WebSockets::Of(world).Open(std::move(url), std::move(handlers), settings)) {}

WebSocketConnection::~WebSocketConnection() {
  Abandon();
}

WebSocketConnection::WebSocketConnection(WebSocketConnection&& other) noexcept = default;

WebSocketConnection& WebSocketConnection::operator=(WebSocketConnection&& other) noexcept {
  // Without this check, assigning an object to itself would abandon its own live connection.
  if (this != &other) {
    Abandon();
    link_ = std::move(other.link_);
  }
  return *this;
}

void WebSocketConnection::Abandon() noexcept {
  if (link_) link_->Abandon();
}

const std::string& WebSocketConnection::Url() const {
  // Url returns a reference, so the empty answer needs a string that outlives the call.
  static const std::string none;
  return link_ ? link_->Url() : none;
}

WebSocketState WebSocketConnection::State() const {
  return link_ ? link_->State() : WebSocketState::Closed;
}

std::size_t WebSocketConnection::BufferedAmount() const {
  return link_ ? link_->BufferedAmount() : 0;
}

void WebSocketConnection::SendText(std::string_view text) {
  if (!link_) throw std::logic_error("engine::WebSocketConnection::SendText: not connected");
  link_->Send(text, false);
}

void WebSocketConnection::SendBinary(std::span<const std::uint8_t> bytes) {
  if (!link_) throw std::logic_error("engine::WebSocketConnection::SendBinary: not connected");
  link_->Send(TextOf(bytes), true);
}

void WebSocketConnection::Close(int code, std::string_view reason) {
  if (link_) link_->Close(code, reason);
}

}  // namespace engine
