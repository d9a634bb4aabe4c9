/*
 * Wraps an engine socket connection so that each callback receives the shared WebSocket object it
 * belongs to. Connect checks its conditions, wraps the callbacks in handlers that run through
 * Call, and gives them to the connection it stores in connection_. Send, SendBinary and Close then
 * pass straight to that connection, which also holds the address used in the log lines.
 */
#include "net/web_socket.h"

#include <fmt/format.h>

#include <exception>
#include <stdexcept>
#include <utility>

#include "engine/log.h"
#include "engine/uncaught_error.h"
#include "engine/world.h"

namespace Zerun::Net {

namespace {

constexpr std::string_view kTag = "[Zerun][WebSocket] ";

}  // namespace

// Runs one user callback, skipping an empty one. Whatever it throws is caught and reported here,
// so that it doesn't unwind into the socket layer that called the handler. The address is escaped
// because it goes into a log line.
template <class F, class... A>
void WebSocket::Call(const F& callback, const char* name, A&&... args) {
  if (!callback) return;
  try {
    callback(std::forward<A>(args)...);
  } catch (...) {
    engine::ReportUncaughtError(fmt::format("{}{} of {}", kTag, name, engine::EscapeForLog(url())),
                                std::current_exception());
  }
}

std::shared_ptr<WebSocket> WebSocket::Connect(const std::string& url, WebSocketOptions options,
                                              std::function<bool()> ownerAlive) {
  // Tested while still signed: the cast to std::size_t below would turn -1 into a huge limit.
  if (options.maxMessageSize <= 0) {
    throw std::invalid_argument(
        fmt::format("WebSocket.Connect: maxMessageSize must be a positive number of bytes, not {}",
                    options.maxMessageSize));
  }
  engine::World* world = engine::World::CurrentOrNull();
  if (world == nullptr) throw std::logic_error("WebSocket.Connect: there is no world to connect from");

  std::shared_ptr<WebSocket> socket(new WebSocket());
  // The handlers hold the connection: the socket layer keeps them until onClose, and with them the
  // connection alive while it is open, however Lua holds it.
  engine::WebSocketHandlers handlers;
  handlers.onOpen = [socket, callback = std::move(options.onOpen)] {
    socket->Call(callback, "onOpen", socket);
  };
  handlers.onMessage = [socket, callback = std::move(options.onMessage)](const std::string& data,
                                                                         bool binary) {
    socket->Call(callback, "onMessage", socket, data, binary);
  };
  // The error is logged even when no onError was given. The log gets escaped text, while the
  // callback gets the error as it came.
  handlers.onError = [socket, callback = std::move(options.onError)](const std::string& error) {
    engine::Log::Error(
        fmt::format("{}{}: {}", kTag, engine::EscapeForLog(socket->url()), engine::EscapeForLog(error)));
    socket->Call(callback, "onError", socket, error);
  };
  handlers.onClose = [socket, callback = std::move(options.onClose)](int code, const std::string& reason,
                                                                     bool clean) {
    socket->Call(callback, "onClose", socket, static_cast<std::int32_t>(code), reason, clean);
  };
  handlers.ownerAlive = std::move(ownerAlive);
  engine::WebSocketSettings settings;
  // Only the callbacks were moved out of options, so the limit is still there to read.
  settings.maxMessageSize = static_cast<std::size_t>(options.maxMessageSize);
  // Assigned last, when the handlers are complete. They read the address through socket->url(),
  // which needs connection_ in place; that holds because callbacks wait for a later frame.
  socket->connection_ = engine::WebSocketConnection(*world, url, std::move(handlers), settings);
  return socket;
}

void WebSocket::Send(const std::string& text) {
  connection_.SendText(text);
}

void WebSocket::SendBinary(const engine::Bytes& bytes) {
  connection_.SendBinary(bytes);
}

void WebSocket::Close(std::optional<std::int32_t> code, const std::optional<std::string>& reason) {
  // Close() without arguments sends the normal closure code with an empty reason.
  connection_.Close(code.value_or(engine::WebSocketConnection::kNormalClosure), reason.value_or(""));
}

void WebSocket::Log(std::string_view info) {
  std::string line(kTag);
  line += info;
  engine::Log::Info(line);
}

}  // namespace Zerun::Net
