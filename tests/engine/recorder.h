// Test fixtures of the engine: a behaviour that records its hooks, and a world whose frames are marked.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/world.h"

namespace enginetest {

using Timeline = std::vector<std::string>;

// Writes "name.Hook" for every hook it gets; a test may hang an action on any hook.
class Recorder : public engine::Behaviour {
 public:
  Recorder(Timeline& timeline, std::string label) : timeline_(timeline), label_(std::move(label)) {}

  std::function<void(Recorder&)> onAwake, onEnable, onStart, onUpdate, onLateUpdate, onFixedUpdate, onDisable,
      onDestroy;

  const std::string& Label() const { return label_; }

 protected:
  void Awake() override { Hook("Awake", onAwake); }
  void OnEnable() override { Hook("OnEnable", onEnable); }
  void Start() override { Hook("Start", onStart); }
  void FixedUpdate() override { Hook("FixedUpdate", onFixedUpdate); }
  void Update() override { Hook("Update", onUpdate); }
  void LateUpdate() override { Hook("LateUpdate", onLateUpdate); }
  void OnDisable() override { Hook("OnDisable", onDisable); }
  void OnDestroy() override { Hook("OnDestroy", onDestroy); }
  void OnApplicationPause(bool paused) override {
    timeline_.push_back(label_ + ".Pause(" + Flag(paused) + ")");
  }
  void OnApplicationFocus(bool focused) override {
    timeline_.push_back(label_ + ".Focus(" + Flag(focused) + ")");
  }

 private:
  static std::string Flag(bool value) { return value ? "true" : "false"; }
  void Hook(const char* name, const std::function<void(Recorder&)>& action) {
    timeline_.push_back(label_ + "." + name);
    if (action) action(*this);
  }

  Timeline& timeline_;
  std::string label_;
};

// A world that writes "frame N" into the timeline at the start of every frame, and runs no fixed steps.
struct RecordedWorld {
  Timeline timeline;
  engine::World world;

  RecordedWorld() {
    // Timelines of Update and LateUpdate read better without fixed steps; their own tests turn them on.
    world.Time().SetFixedDeltaTime(1000.0f);
    world.AddFrameHook(engine::FramePhase::FrameStart,
                       [this] { timeline.push_back("frame " + std::to_string(world.Time().FrameCount())); });
  }

  Recorder& Add(engine::SceneObject& object, std::string label) {
    return object.AddComponent<Recorder>(timeline, label);
  }
  // A scene object carrying one recorder of the same name.
  Recorder& Make(const std::string& name, engine::SceneObject* parent = nullptr) {
    return Add(world.CreateSceneObject(name, parent), name);
  }
  Timeline Take() { return std::exchange(timeline, {}); }
};

}  // namespace enginetest
