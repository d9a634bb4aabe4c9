/*
 * Answers questions about one loaded scene from its stored path and weak root references, checking
 * on each call which roots still live.
 */
#include "engine/scene/scene.h"

#include <utility>

namespace engine {

Scene::Scene(std::string path, int handle, const std::vector<SceneObject*>& roots)
    : path_(std::move(path)), handle_(handle), roots_(roots.begin(), roots.end()) {}

std::string Scene::Name() const {
  const std::size_t slash = path_.find_last_of('/');
  std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  // Cuts at the first dot, so "a.b.json" gives "a"; without a dot, npos keeps the whole name.
  return name.substr(0, name.find('.'));
}

int Scene::RootCount() const {
  int count = 0;
  for (const Ref<SceneObject>& root : roots_) count += root ? 1 : 0;
  return count;
}

std::vector<SceneObject*> Scene::GetRootGameObjects() const {
  std::vector<SceneObject*> live;
  for (const Ref<SceneObject>& root : roots_) {
    if (SceneObject* object = root.Get()) live.push_back(object);
  }
  return live;
}

}  // namespace engine
