// engine::SceneFile: a scene (or a template of objects) read from a JSON file or its cooked form,
// checked whole, and made into scene objects as often as asked.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene_types.h"

namespace engine {

class SceneObject;
class World;

namespace scene_detail {
struct SceneData;  // the checked file
}  // namespace scene_detail

// The file is one JSON object with the list "objects"; each object has
//   "name"        text (required)
//   "id"          text, unique in the file: how parents and references name it
//   "parent"      the id of its parent; objects without one are the file's roots
//   "active"      its own active flag (true)
//   "layer"       0 to 31 (0)
//   "components"  [{"type": "<declared type>", "enabled": true, "fields": {"<field>": <value>, ...}}, ...]
// Children come in the order the file lists them. A "Transform" entry sets the fields of the Transform
// every object has; other entries add components in their order. Field values take the forms of
// engine/scene/scene_field.h; a reference is {"ref": "<id>"} for an object or
// {"ref": "<id>", "component": "<type>", "index": n} for its n-th component of that type (n = 0 when
// left out).
//
//   {"objects": [
//     {"id": "canvas", "name": "Canvas", "components": [{"type": "RectTransform",
//                                                       "fields": {"sizeDelta": [720, 1280]}}]},
//     {"id": "title", "name": "Title", "parent": "canvas", "components": [
//       {"type": "Text", "fields": {"text": "Hello", "color": "#ffcc00"}},
//       {"type": "LuaComponent", "fields": {"m_type": "UI.Title",
//         "m_objectReference": [{"name": "canvas", "value": {"ref": "canvas"}}]}}]}]}
class SceneFile {
 public:
  // Checks the whole file, JSON text or cooked: its form, every type, field, value and reference, and
  // that no object is its own ancestor. Throws SceneError for the first fault, naming `fileName`, the
  // place and the field.
  static SceneFile Parse(std::string_view contents, std::string fileName,
                         const SceneTypes& types = SceneTypes::Default());
  // The cooked form of a file's JSON text, which Parse reads in a fraction of the time: the tree Parse
  // reads the text into, laid out flat (engine/scene/scene_image.h), so that reading it is checking its
  // bounds and copying it. A cooked file means what its text meant, and its faults are reported at the
  // same places; only a damaged one gets a byte position instead. A publisher cooks the files a game
  // ships; designers edit the text. Throws SceneError for text that Parse could not read (not JSON,
  // nested too deep); cooked contents, of this form or the CBOR one files were cooked into before, come
  // back as they are.
  static std::string Cook(std::string_view text, const std::string& fileName);
  // The same for a file on disk; a file that cannot be read is a SceneError too.
  static SceneFile Read(const std::filesystem::path& path, const SceneTypes& types = SceneTypes::Default());

  // Makes the file's objects in `world`, its roots under `parent` (or as roots of the world), and answers
  // the roots in the file's order. Every object is made and every field set before any of them is
  // active; then the roots that are active in the file are activated in order, which runs Awake and
  // OnEnable as for any object that becomes active, and Start follows on the next frame. When making
  // fails, nothing it made stays.
  std::vector<SceneObject*> Instantiate(World& world, SceneObject* parent = nullptr) const;

  const std::string& FileName() const;
  std::size_t ObjectCount() const;

 private:
  explicit SceneFile(std::shared_ptr<const scene_detail::SceneData> data) : data_(std::move(data)) {}

  std::shared_ptr<const scene_detail::SceneData> data_;
};

}  // namespace engine
