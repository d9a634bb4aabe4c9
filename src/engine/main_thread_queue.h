// engine::MainThreadQueue: work handed to a world's main thread from any thread, run at the start of a
// later frame.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "engine/world_service.h"

namespace engine {

namespace detail {
struct MainThreadInbox;
}

// Everything the host runs happens on the main thread; threads of the outside services (Java's, for
// one) hand their answers over through this queue. A world's queue is its service, made on first use:
//
//   engine::MainThreadQueue::Poster post = engine::MainThreadQueue::Of(world).GetPoster();
//   std::thread([post] { post([] { Report("done"); }); }).detach();   // Report runs on the main thread
//
// What was posted runs in the FrameStart phase of the next frame, oldest first; what is posted while the
// queue runs waits for the frame after. While it holds work the world has pending work. A work item
// that throws is reported as an uncaught error and the others still run. When the world ends, work not
// yet run is dropped unrun, and so is everything posted afterwards.
class MainThreadQueue : public WorldService {
 public:
  // Posts to one world's queue from any thread, for as long as anyone holds it (the world may end
  // first). Copies post to the same queue.
  class Poster {
   public:
    Poster() = default;  // posts nowhere
    // False when the world has ended (or the poster is empty): then `work` is dropped on the calling
    // thread, unrun.
    bool operator()(std::function<void()> work) const;

   private:
    friend class MainThreadQueue;
    explicit Poster(std::shared_ptr<detail::MainThreadInbox> inbox) : inbox_(std::move(inbox)) {}
    std::shared_ptr<detail::MainThreadInbox> inbox_;
  };

  explicit MainThreadQueue(World& world);
  ~MainThreadQueue() override;

  static MainThreadQueue& Of(World& world) { return world.Service<MainThreadQueue>(); }

  // Any thread; see Poster.
  bool Post(std::function<void()> work) const { return GetPoster()(std::move(work)); }
  Poster GetPoster() const { return Poster(inbox_); }
  // Work posted and not yet run; any thread.
  std::size_t Pending() const;

 private:
  void RunPosted();

  std::shared_ptr<detail::MainThreadInbox> inbox_;
};

}  // namespace engine
