// Feeds arbitrary contents to the scene loader (text, and from the seeds on, both cooked forms too), with the
// UI's types and a component of every kind of field: it must check the file or throw SceneError naming the
// file, and a file it accepts must be made into objects, all of which are inactive until their roots are
// activated, and destroyed again without a trace. Text is cooked as well, and the cooked file must mean what
// the text meant: read alike, or failing in the same words.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/log.h"
#include "engine/scene/scene_error.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_image.h"
#include "engine/scene/scene_types.h"
#include "engine/ui/ui_scene_types.h"
#include "engine/world.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Entry {
  std::string name;
  engine::Ref<engine::Object> value;
};

class Point {
 public:
  Point(int x, int y) : x_(x), y_(y) {}
  int Sum() const { return x_ + y_; }

 private:
  int x_, y_;
};

class Everything : public engine::Behaviour {
 public:
  bool flag = false;
  std::int8_t small = 0;
  std::uint32_t count = 0;
  double ratio = 0;
  std::string text;
  engine::Vector2 v2;
  engine::Vector3 v3;
  engine::Vector4 v4;
  engine::Quaternion rotation;
  engine::Rect rect;
  engine::Color color;
  engine::AnimationCurve curve;
  std::vector<std::vector<int>> grid;
  std::vector<Entry> entries;
  std::vector<Point> points;
  std::optional<std::string> note;
  std::map<int, std::string> byNumber;
  std::map<std::string, double> byName;
  engine::Ref<engine::SceneObject> object;
  engine::Ref<engine::Transform> transform;
  engine::Ref<Everything> other;
};

const engine::SceneTypes& Types() {
  static engine::SceneTypes types;
  static bool declared = false;
  if (!declared) {
    declared = true;
    engine::RegisterUiSceneTypes(types);
    types.RecordType<Entry>("Entry").Field("name", &Entry::name).Field("value", &Entry::value);
    types.RecordType<Point>("Point").Constructor<int, int>({"x", "y"});
    types.ComponentType<Everything>("Everything")
        .Field("flag", &Everything::flag)
        .Field("small", &Everything::small)
        .Field("count", &Everything::count)
        .Field("ratio", &Everything::ratio)
        .Field("text", &Everything::text)
        .Field("v2", &Everything::v2)
        .Field("v3", &Everything::v3)
        .Field("v4", &Everything::v4)
        .Field("rotation", &Everything::rotation)
        .Field("rect", &Everything::rect)
        .Field("color", &Everything::color)
        .Field("curve", &Everything::curve)
        .Field("grid", &Everything::grid)
        .Field("entries", &Everything::entries)
        .Field("points", &Everything::points)
        .Field("note", &Everything::note)
        .Field("byNumber", &Everything::byNumber)
        .Field("byName", &Everything::byName)
        .Field("object", &Everything::object)
        .Field("transform", &Everything::transform)
        .Field("other", &Everything::other);
  }
  return types;
}

// The file read from `contents`, or the message of the SceneError reading it threw.
std::variant<engine::SceneFile, std::string> Read(std::string_view contents) {
  try {
    return engine::SceneFile::Parse(contents, "fuzz.scene.json", Types());
  } catch (const engine::SceneError& e) {
    Check(e.File() == "fuzz.scene.json");
    Check(std::string_view(e.what()).substr(0, 17) == "fuzz.scene.json: ");
    return std::string(e.what());
  }
}

// Text cooked reads as the text did.
void CheckCooked(std::string_view text, const std::variant<engine::SceneFile, std::string>& read) {
  std::string cooked;
  try {
    cooked = engine::SceneFile::Cook(text, "fuzz.scene.json");
  } catch (const engine::SceneError& e) {
    // Only text that cannot be read fails to cook, in the words reading it failed in.
    Check(std::holds_alternative<std::string>(read) && std::get<std::string>(read) == e.what());
    return;
  }
  Check(engine::scene_detail::IsImage(cooked));
  Check(engine::SceneFile::Cook(cooked, "fuzz.scene.json") == cooked);
  const auto again = Read(cooked);
  Check(again.index() == read.index());
  if (const auto* message = std::get_if<std::string>(&read)) {
    Check(std::get<std::string>(again) == *message);
  } else {
    Check(std::get<engine::SceneFile>(again).ObjectCount() ==
          std::get<engine::SceneFile>(read).ObjectCount());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = [] {
    engine::Log::SetConsole(false);
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto read = Read(text);
  if (!engine::scene_detail::IsCooked(text)) CheckCooked(text, read);
  const auto* file = std::get_if<engine::SceneFile>(&read);
  if (file == nullptr) return 0;
  engine::World world;
  std::vector<engine::SceneObject*> roots;
  try {
    roots = file->Instantiate(world);
  } catch (const std::exception&) {
    // A value a setter refuses (none of these types does); nothing made may stay.
    Check(world.RootObjects().empty());
    return 0;
  }
  Check(roots.size() <= file->ObjectCount());
  Check(world.RootObjects().size() == roots.size());
  world.Step(0.02f);
  for (engine::SceneObject* root : roots) world.DestroyImmediate(*root);
  Check(world.RootObjects().empty());
  return 0;
}
