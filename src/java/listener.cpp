/*
 * Lets Java call a C++ handler through a proxy that knows it only by number. Implement registers
 * an entry under a fresh id and creates the proxy for that id; DeliverToListener looks the id up
 * for each incoming call, then runs the handler at once or gives it to the dispatcher. The
 * Listener and the registry share the entry: Detach removes it from both, while Release leaves it
 * registered until ForgetListener.
 */
#include "java/listener.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "java/class.h"
#include "java/error.h"

namespace java {

struct Listener::Entry {
  Entry(ListenerHandler h, Dispatcher d) : handler(std::move(h)), dispatcher(std::move(d)) {}
  ListenerHandler handler;
  Dispatcher dispatcher;
  std::int64_t id = 0;
  std::atomic<bool> live{true};
};

namespace {
// Proxies reach their handlers by number, so that a proxy outliving its Listener finds nothing rather
// than a dangling pointer. Never destroyed: Java threads and the finalizer may call in during exit.
struct Registry {
  std::mutex mutex;
  std::unordered_map<std::int64_t, std::shared_ptr<Listener::Entry>> entries;
  std::int64_t next = 1;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

void Forget(std::int64_t id) noexcept {
  Registry& r = TheRegistry();
  std::shared_ptr<Listener::Entry> dropped;  // destroyed outside the lock
  std::lock_guard lock(r.mutex);
  auto found = r.entries.find(id);
  // An unknown id is normal: Detach may have removed the entry before ForgetListener comes for the
  // same id.
  if (found == r.entries.end()) return;
  dropped = std::move(found->second);
  r.entries.erase(found);
}
}  // namespace

const Value& Invocation::Arg(std::size_t index) const {
  if (index >= args_.size()) {
    throw SignatureError("Java call " + method_ + " has " + std::to_string(args_.size()) +
                         " arguments, none at index " + std::to_string(index));
  }
  return args_[index];
}

Listener& Listener::operator=(Listener&& other) noexcept {
  if (this != &other) {
    // Without this the old entry would stay registered and its proxy would go on calling the old
    // handler.
    Detach();
    proxy_ = std::move(other.proxy_);
    entry_ = std::move(other.entry_);
  }
  return *this;
}

void Listener::Detach() noexcept {
  if (entry_) {
    // Erasing the id does not stop calls that already copied the entry or wait with the
    // dispatcher; they check this flag.
    entry_->live = false;
    Forget(entry_->id);
    entry_.reset();
  }
  proxy_ = Object();
}

Object Listener::Release() {
  // With entry_ empty, the destructor's Detach leaves the registered entry alone.
  entry_.reset();
  return std::move(proxy_);
}

Listener Implement(std::string_view interfaceName, ListenerHandler handler, Dispatcher dispatcher) {
  if (!handler) throw Error("java::Implement(" + std::string(interfaceName) + "): no handler given");
  Class iface(interfaceName);
  auto entry = std::make_shared<Listener::Entry>(std::move(handler), std::move(dispatcher));
  Registry& r = TheRegistry();
  {
    std::lock_guard lock(r.mutex);
    entry->id = r.next++;
    // Registered before the proxy exists, so that its first call already finds the entry.
    r.entries.emplace(entry->id, entry);
  }
  try {
    return Listener(Object(detail::NewProxy(iface.Data(), entry->id)), entry);
  } catch (...) {
    Forget(entry->id);
    throw;
  }
}

namespace detail {

Value DeliverToListener(std::int64_t id, Invocation invocation) {
  std::shared_ptr<Listener::Entry> entry;
  {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto found = r.entries.find(id);
    // The copy keeps the entry alive after the lock is released, so a handler may detach its own
    // listener without deadlock.
    if (found != r.entries.end()) entry = found->second;
  }
  if (!entry || !entry->live) return Value();
  if (!entry->dispatcher) {
    entry->handler(invocation);
    return std::move(invocation.Result());
  }
  // Shared because std::function wants a copyable target and the invocation holds Java references.
  auto call = std::make_shared<Invocation>(std::move(invocation));
  entry->dispatcher([entry, call] {
    if (entry->live) entry->handler(*call);
  });
  return Value();
}

void ForgetListener(std::int64_t id) noexcept {
  Forget(id);
}

}  // namespace detail
}  // namespace java
