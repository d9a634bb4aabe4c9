#include "platform/android/main_thread_listeners.h"

#include <unordered_map>
#include <utility>

#include "engine/world.h"

namespace platform {

struct MainThreadListeners::State {
  struct Held {
    java::Listener listener;
    java::ListenerHandler handler;
    bool once;
    bool awaited;
  };
  std::unordered_map<std::int64_t, Held> held;
  std::unordered_map<std::string, std::int64_t> slots;
  std::int64_t next = 1;
  std::size_t awaited = 0;

  void Drop(std::unordered_map<std::int64_t, Held>::iterator it) {
    if (it->second.awaited) --awaited;
    held.erase(it);
  }
  void Drop(std::int64_t id) {
    if (auto it = held.find(id); it != held.end()) Drop(it);
  }

  // On the main thread, from the queue.
  void Deliver(std::int64_t id, java::Invocation& call) {
    auto it = held.find(id);
    if (it == held.end()) return;
    java::ListenerHandler handler;
    if (it->second.once) {
      handler = std::move(it->second.handler);
      Drop(it);
    } else {
      handler = it->second.handler;  // a copy: the handler may replace its own slot
    }
    handler(call);
  }
};

MainThreadListeners::MainThreadListeners(engine::World& world)
    : WorldService(world),
      state_(std::make_shared<State>()),
      post_(engine::MainThreadQueue::Of(world).GetPoster()) {
  AddPendingWorkProbe([this] { return state_->awaited > 0; });
}

MainThreadListeners::~MainThreadListeners() {
  // Each listener goes quiet as it is dropped; calls already queued find nothing.
  std::unordered_map<std::int64_t, State::Held> held;
  held.swap(state_->held);
}

MainThreadListeners& MainThreadListeners::Current() {
  return engine::World::Current().Service<MainThreadListeners>();
}

java::Object MainThreadListeners::Keep(const std::string& slot, std::string_view interfaceName,
                                       java::ListenerHandler handler) {
  std::int64_t id = 0;
  java::Object proxy = Add(interfaceName, std::move(handler), false, false, id);
  auto [it, added] = state_->slots.try_emplace(slot, id);
  if (!added) {
    // Java calls only the new one from now on; what the old one got before is already queued and is
    // handled first, so it goes after that.
    post_([weak = std::weak_ptr<State>(state_), old = it->second] {
      if (std::shared_ptr<State> state = weak.lock()) state->Drop(old);
    });
    it->second = id;
  }
  return proxy;
}

java::Object MainThreadListeners::Once(std::string_view interfaceName, java::ListenerHandler handler,
                                       bool awaited) {
  std::int64_t id = 0;
  return Add(interfaceName, std::move(handler), true, awaited, id);
}

void MainThreadListeners::Drop(const java::Object& proxy) {
  for (auto it = state_->held.begin(); it != state_->held.end(); ++it) {
    if (it->second.listener.Proxy().SameAs(proxy)) {
      state_->Drop(it);
      return;
    }
  }
}

java::Object MainThreadListeners::Add(std::string_view interfaceName, java::ListenerHandler handler,
                                      bool once, bool awaited, std::int64_t& id) {
  id = state_->next++;
  // What Java's side holds: the number and a weak reference, which may be let go on any thread. It runs
  // on the main thread only, handed there by the queue.
  java::Listener listener = java::Implement(
      interfaceName,
      [weak = std::weak_ptr<State>(state_), id](java::Invocation& call) {
        if (std::shared_ptr<State> state = weak.lock()) state->Deliver(id, call);
      },
      post_);
  java::Object proxy = listener.Proxy().Copy();
  state_->held.emplace(id, State::Held{std::move(listener), std::move(handler), once, awaited});
  if (awaited) ++state_->awaited;
  return proxy;
}

}  // namespace platform
