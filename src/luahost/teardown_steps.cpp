/*
 * Keeps teardown functions in a list and ties each to a move-only handle, which knows the list
 * weakly and its entry by number. Destroying or overwriting a handle erases its entry. Run goes
 * through a snapshot that shares the entries.
 */
#include "luahost/teardown_steps.h"

#include <stdexcept>
#include <utility>

namespace luahost {

TeardownStep::~TeardownStep() {
  Remove();
}

TeardownStep::TeardownStep(TeardownStep&& other) noexcept
    : steps_(std::move(other.steps_)), id_(std::exchange(other.id_, 0)) {}

TeardownStep& TeardownStep::operator=(TeardownStep&& other) noexcept {
  if (this != &other) {
    // Otherwise the step held so far would stay listed with no handle left to remove it.
    Remove();
    steps_ = std::move(other.steps_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void TeardownStep::Remove() {
  if (std::shared_ptr<TeardownSteps> steps = steps_.lock()) steps->Remove(id_);
  steps_.reset();
  id_ = 0;
}

TeardownStep TeardownSteps::Add(TeardownStage stage, std::function<void()> step) {
  if (!step) throw std::invalid_argument("LuaManager::AddTeardownStep: no function given");
  const int id = nextId_++;
  entries_.push_back(std::make_shared<Entry>(Entry{id, stage, std::move(step)}));
  // Needs a shared_ptr owner: without one the weak pointer is empty and the handle removes
  // nothing.
  return TeardownStep(weak_from_this(), id);
}

void TeardownSteps::Remove(int id) {
  std::erase_if(entries_, [id](const std::shared_ptr<Entry>& entry) {
    if (entry->id != id) return false;
    // Tells a Run in progress, whose snapshot still holds the entry.
    entry->removed = true;
    return true;
  });
}

void TeardownSteps::Run(TeardownStage stage) {
  // Steps may add or remove entries, invalidating iterators into entries_; sharing also keeps a
  // step that removes itself alive until it returns.
  std::vector<std::shared_ptr<Entry>> snapshot;
  for (const auto& entry : entries_) {
    if (entry->stage == stage) snapshot.push_back(entry);
  }
  for (const auto& entry : snapshot) {
    if (!entry->removed) entry->run();
  }
}

}  // namespace luahost
