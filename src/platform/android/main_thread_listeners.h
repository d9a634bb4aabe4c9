// platform::MainThreadListeners: Java listeners whose calls are handled on the main thread, in a later
// frame, by handlers that live in the world.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/main_thread_queue.h"
#include "engine/world_service.h"
#include "java/listener.h"

namespace platform {

// The outside services answer on threads of their own; every answer is queued for the main thread
// (engine::MainThreadQueue) and handled there, so Lua is only ever called on the main thread. The
// handlers hold Lua functions, so they are kept here, in the world, and destroyed on the main thread:
// what Java reaches knows them only by number. When the world ends every listener goes quiet.
//
//   java::Object proxy = MainThreadListeners::Current().Keep("APAgent",
//       "com.zerun.pay.APAndroidAgent$OnPayFinishedListener",
//       [done](java::Invocation& call) { done(call.Arg(0).String()); });
class MainThreadListeners : public engine::WorldService {
 public:
  explicit MainThreadListeners(engine::World& world);
  ~MainThreadListeners() override;

  // The current world's (main thread only).
  static MainThreadListeners& Current();

  // A listener kept under `slot` until the slot gets another (and the calls it got before are handled)
  // or the world ends: for a Java class that holds its listener until it is set again. Returns the proxy
  // to hand to Java.
  java::Object Keep(const std::string& slot, std::string_view interfaceName, java::ListenerHandler handler);
  // A listener for one answer: dropped after it has handled a call. While it waits, the world has pending
  // work, unless the answer may never come (`awaited` false: a dialog the player may just close).
  java::Object Once(std::string_view interfaceName, java::ListenerHandler handler, bool awaited = true);
  // A listener for one answer, handed to Java by `send(proxy)`. When `send` throws, the listener is
  // dropped (no answer will come) and the error goes on.
  template <class Send>
  void Ask(std::string_view interfaceName, java::ListenerHandler handler, Send&& send, bool awaited = true) {
    java::Object proxy = Once(interfaceName, std::move(handler), awaited);
    try {
      send(proxy);
    } catch (...) {
      Drop(proxy);
      throw;
    }
  }
  // Drops the listener of this proxy now; nothing happens when it is gone already.
  void Drop(const java::Object& proxy);

  struct State;

 private:
  java::Object Add(std::string_view interfaceName, java::ListenerHandler handler, bool once, bool awaited,
                   std::int64_t& id);

  std::shared_ptr<State> state_;
  engine::MainThreadQueue::Poster post_;
};

}  // namespace platform
