/*
 * Runs two lists of reactions from copies, and uses a counter to stop a run whose code-added
 * reactions were removed meanwhile. Empty functions are not listed, since calling one would throw.
 */
#include "engine/ui/ui_event.h"

#include <utility>

namespace engine {

void UIEvent::AddPersistentListener(Reaction reaction) {
  if (reaction) persistent_.push_back(std::move(reaction));
}

void UIEvent::AddListener(Reaction reaction) {
  if (reaction) added_.push_back(std::move(reaction));
}

void UIEvent::RemoveAllListeners() {
  added_.clear();
  ++removals_;
}

void UIEvent::Invoke() {
  // Copies, so that reactions may change the event while it runs.
  const std::vector<Reaction> persistent = persistent_;
  // Copied before the scene's reactions run, so one that they add waits too.
  const std::vector<Reaction> added = added_;
  const std::size_t removals = removals_;
  for (const Reaction& reaction : persistent) reaction();
  for (const Reaction& reaction : added) {
    if (removals_ != removals) break;
    reaction();
  }
}

}  // namespace engine
