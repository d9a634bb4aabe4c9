// engine::UIEvent: the reactions of a UI event, those the scene gave it and those code adds.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace engine {

// The scene's own reactions (set up with the scene, as an editor would) stay for the event's life; code
// adds its reactions apart from them and removes them all at once, leaving the scene's. Invoke runs the
// scene's reactions, then the code-added ones, each in the order added. A reaction added while the event
// runs waits for the next Invoke; one removed while it runs does not run any more, so a reaction that
// removes the code-added ones and then acts acts once however many were added. Main thread only.
class UIEvent {
 public:
  using Reaction = std::function<void()>;

  void AddPersistentListener(Reaction reaction);
  void AddListener(Reaction reaction);
  // The code-added reactions only.
  void RemoveAllListeners();
  void Invoke();

  std::size_t ListenerCount() const { return added_.size(); }
  std::size_t PersistentListenerCount() const { return persistent_.size(); }

 private:
  std::vector<Reaction> persistent_;
  std::vector<Reaction> added_;
  // Counts RemoveAllListeners calls, so that a running Invoke sees that its copy is stale.
  std::size_t removals_ = 0;
};

}  // namespace engine
