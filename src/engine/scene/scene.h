// Scene: one load of a scene file, as the objects it made and the name Lua knows it by.
#pragma once

#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/scene_object.h"

namespace engine {

// How a scene's objects joined the world: a load adds them beside the objects already there.
enum class LoadSceneMode { Single = 0, Additive = 1 };

// A value: copies name the same load. Its roots are weak, so a destroyed root drops out of it, and the
// scene counts as loaded while any of them lives.
class Scene {
 public:
  Scene() = default;
  Scene(std::string path, int handle, const std::vector<SceneObject*>& roots);

  // The file's name without its folder and its extensions ("Board" for "Scenes/Board.scene.json").
  std::string Name() const;
  const std::string& Path() const { return path_; }
  // Each load of a world has its own, from 1; 0 is no scene.
  int Handle() const { return handle_; }
  bool IsLoaded() const { return RootCount() > 0; }
  int RootCount() const;
  std::vector<SceneObject*> GetRootGameObjects() const;

 private:
  std::string path_;
  int handle_ = 0;
  std::vector<Ref<SceneObject>> roots_;
};

}  // namespace engine
