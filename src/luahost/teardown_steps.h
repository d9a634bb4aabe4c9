// The steps that components of other folders add to the Lua manager's teardown, kept per world.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace luahost {

// Where a step runs in LuaManager's teardown: UI-destroy functions first, event triggers after the
// disposable behaviours, then "LuaDestroy".
enum class TeardownStage { UIDestroy, ClearEventTriggers };

class TeardownSteps;

// A step added to a world's teardown; the step is removed when this goes, or on Remove. Harmless once
// its world has ended.
class [[nodiscard]] TeardownStep {
 public:
  TeardownStep() = default;
  ~TeardownStep();
  TeardownStep(TeardownStep&& other) noexcept;
  TeardownStep& operator=(TeardownStep&& other) noexcept;
  TeardownStep(const TeardownStep&) = delete;
  TeardownStep& operator=(const TeardownStep&) = delete;

  void Remove();

 private:
  friend class TeardownSteps;
  TeardownStep(std::weak_ptr<TeardownSteps> steps, int id) : steps_(std::move(steps)), id_(id) {}

  std::weak_ptr<TeardownSteps> steps_;
  int id_ = 0;
};

// A world service (engine::World::Service).
class TeardownSteps : public std::enable_shared_from_this<TeardownSteps> {
 public:
  TeardownStep Add(TeardownStage stage, std::function<void()> step);
  // The steps of the stage in the order added. A step removed meanwhile is skipped; one added
  // meanwhile runs from the next teardown on.
  void Run(TeardownStage stage);
  std::size_t Count() const { return entries_.size(); }

 private:
  friend class TeardownStep;
  struct Entry {
    int id;
    TeardownStage stage;
    std::function<void()> run;
    bool removed = false;
  };
  void Remove(int id);

  std::vector<std::shared_ptr<Entry>> entries_;
  int nextId_ = 1;
};

}  // namespace luahost
