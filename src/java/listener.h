// java::Listener: a Java listener interface implemented by a host callable, through a
// java.lang.reflect.Proxy whose handler calls back into the host.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "java/object.h"
#include "java/value.h"

namespace java {

// One call of an interface method: its name and its arguments, already converted to C++.
class Invocation {
 public:
  Invocation(std::string method, std::vector<Value> args)
      : method_(std::move(method)), args_(std::move(args)) {}

  const std::string& Method() const { return method_; }
  std::size_t Count() const { return args_.size(); }
  // Throws SignatureError naming the method when there is no argument `index`.
  const Value& Arg(std::size_t index) const;

  // What the interface method answers, for handlers that run on the calling thread (a dispatched call
  // has returned before its handler runs). Numbers are converted to the method's result type.
  void Return(Value result) { result_ = std::move(result); }
  Value& Result() { return result_; }

 private:
  std::string method_;
  std::vector<Value> args_;
  Value result_;
};

// Runs on the Java thread that called the interface method, unless a Dispatcher takes the call. Without
// Invocation::Return the method answers null, false or 0. An exception thrown here reaches the Java
// caller as a java.lang.RuntimeException with its text.
using ListenerHandler = std::function<void(Invocation&)>;

// Where a listener's calls go when the handler must not run on the calling Java thread: it is given the
// work (the handler with its invocation) and must run it later on a thread of its choice, typically by
// queueing it for the main thread. It is called on the Java thread, so it must be thread-safe.
using Dispatcher = std::function<void(std::function<void()>)>;

class Listener {
 public:
  Listener() = default;
  Listener(Listener&& other) noexcept = default;
  Listener& operator=(Listener&& other) noexcept;
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  ~Listener() { Detach(); }

  // The proxy to hand to Java.
  const Object& Proxy() const { return proxy_; }
  // From now on the proxy's calls do nothing, also work already dispatched but not yet run. The
  // handler is dropped once no call is running it.
  void Detach() noexcept;
  // Hands the handler's life to the proxy: it stays callable until Java collects the proxy.
  Object Release();

  struct Entry;  // the handler as the proxy reaches it

 private:
  friend Listener Implement(std::string_view, ListenerHandler, Dispatcher);
  Listener(Object proxy, std::shared_ptr<Entry> entry) : proxy_(std::move(proxy)), entry_(std::move(entry)) {}

  Object proxy_;
  std::shared_ptr<Entry> entry_;
};

// Implements the Java interface `interfaceName` (e.g. "com.zerun.pay.APAndroidAgent$OnPayFinishedListener")
// with `handler`. With a dispatcher, calls are handed to it instead of running on the Java thread.
//   java::Listener done = java::Implement("com.zerun.pay.APAndroidAgent$OnPayFinishedListener",
//       [](java::Invocation& call) { Report(call.Arg(0).String()); }, PostToMainThread);
Listener Implement(std::string_view interfaceName, ListenerHandler handler, Dispatcher dispatcher = {});

namespace detail {
// The proxy side, provided by the backend: a new proxy of `iface` whose calls reach `id`.
GlobalRef NewProxy(ClassData& iface, std::int64_t id);
// Called by the backend for each call of a proxy; answers what the handler returned (null when it
// returned nothing, was dispatched, or is no longer live).
Value DeliverToListener(std::int64_t id, Invocation invocation);
// Called by the backend when Java has collected the proxy of `id`.
void ForgetListener(std::int64_t id) noexcept;
}  // namespace detail

}  // namespace java
