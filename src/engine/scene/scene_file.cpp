/*
 * Turns the contents of a scene file into checked data once, then makes its objects in a world as
 * often as asked. Parse reads the document tree, lets Checker record objects, components, parents
 * and creation order, and has CheckFields read the fields without a target, keeping values and
 * found references. Instantiate creates objects parents first, adds their components, sets fields,
 * then enabled flags, and activates the roots last. Both passes over the fields walk the shared
 * SceneData in the same order, because found references are replayed by position.
 */
#include "engine/scene/scene_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>

#include "engine/component.h"
#include "engine/scene/scene_error.h"
#include "engine/scene/scene_image.h"
#include "engine/scene/scene_reading.h"
#include "engine/world.h"

namespace engine {

using scene_detail::ComponentEntry;
using scene_detail::Node;
using scene_detail::ObjectEntry;

// What Parse learns about one file; Instantiate only reads it. Objects are named by their index in
// the file's list throughout, and the field pointers in the entries lead into document, so the
// tree has to live as long as they do.
struct scene_detail::SceneData {
  std::string file;
  const SceneTypes* types = nullptr;
  scene_detail::Document document;
  std::vector<ObjectEntry> objects;
  // Holds only the objects that have an id.
  scene_detail::IdMap byId;
  std::vector<std::size_t> roots;     // in the file's order
  std::vector<std::size_t> creation;  // parents before children, siblings in the file's order
  std::vector<scene_detail::FoundReference> references;  // in the order the fields read them
  std::size_t componentCount = 0;                        // of every object, the Transforms included
};

namespace scene_detail {

// Escapes a key for use in a JSON pointer, where '/' separates steps and '~' begins an escape:
// "a/b~c" becomes "a~1b~0c". One pass over the characters means a '~' added by an escape is not
// escaped again.
std::string PointerToken(std::string_view key) {
  std::string token;
  token.reserve(key.size());
  for (char c : key) {
    if (c == '~') {
      token.append("~0");
    } else if (c == '/') {
      token.append("~1");
    } else {
      token.push_back(c);
    }
  }
  return token;
}

std::string Describe(const ObjectEntry& entry) {
  if (entry.id.empty()) return fmt::format("object '{}'", entry.name);
  return fmt::format("object '{}' (id '{}')", entry.name, entry.id);
}

std::string Reading::DescribeObject(std::size_t object) const {
  return Describe(objects_[object]);
}

std::string Reading::FieldsPointer() const {
  return fmt::format("/objects/{}/components/{}/fields", object_, component_);
}

std::string Reading::Where() const {
  return fmt::format("{}, {}", DescribeObject(object_), objects_[object_].components[component_].type->name);
}

// A throw per question costs more than the rest of reading a reference, and the questions are few.
bool Reading::Accepts(const ReferenceTarget& target, void (*throwPointer)()) const {
  // The pair of the field's check and the type's throw function is the key, so a later field of
  // the same type gets the stored answer without another throw.
  for (const Answer& answer : answers_) {
    if (answer.accepts == target.accepts && answer.throwPointer == throwPointer) return answer.accepted;
  }
  bool accepted = target.accepts(throwPointer);
  answers_.push_back({target.accepts, throwPointer, accepted});
  return accepted;
}

// Turns the indices of a found reference into the live object of the current instantiation. made_
// must be set, and a Component also needs the component list filled, which is why Instantiate adds
// every component before it sets a field.
Object* Reading::MadeFor(const FoundReference& found) const {
  SceneObject& object = *made_->objects[found.object];
  switch (found.kind) {
    case FoundReference::Kind::Object:
      return &object;
    case FoundReference::Kind::Transform:
      return &object.GetTransform();
    case FoundReference::Kind::Component:
      break;
  }
  return made_->ComponentOf(found.object, found.component);
}

// Serves both passes over the fields. While made_ is null the reference is looked up for its
// errors, recorded if recording is on, and answered with null, as no object exists yet. With made_
// set, the answer is an object of that instantiation.
Object* Reading::Resolve(const SceneValue& value, const ReferenceTarget& target) const {
  // A null reference returns before anything is recorded or replayed, so it takes no place in the
  // recorded list.
  if (value.IsNull()) return nullptr;
  if (made_ == nullptr) {
    FoundReference found = Find(value, target);
    if (recording_ != nullptr) recording_->push_back(found);
    return nullptr;
  }
  // The same value read in the same order as when the file was checked: found then.
  if (found_ != nullptr && next_found_ < found_->size() && (*found_)[next_found_].value == value.node_) {
    // The position moves on only when the value matches; otherwise the full lookup below answers
    // and the recorded entry waits for a later read.
    return MadeFor((*found_)[next_found_++]);
  }
  return MadeFor(Find(value, target));
}

// Resolves a reference to indices rather than pointers, so one result serves every instantiation
// of the file. Without "component" the field must take the object itself or its Transform; with
// it, the object's components of exactly that type name are counted in the file's order. Whatever
// does not resolve ends in Fail, placed at the member at fault where there is one.
FoundReference Reading::Find(const SceneValue& value, const ReferenceTarget& target) const {
  using Kind = FoundReference::Kind;
  static const std::vector<std::string> kMembers{"ref", "component", "index"};
  if (!value.IsRecord()) value.Fail("a reference {\"ref\": \"<object id>\"} or null expected");
  std::optional<SceneValue> ref, component, at;
  value.ForEachMember([&](std::string_view name, const SceneValue& member) {
    if (name == "ref") {
      ref.emplace(member);
    } else if (name == "component") {
      component.emplace(member);
    } else if (name == "index") {
      at.emplace(member);
    } else {
      value.CheckMembers(kMembers);  // fails for this member
    }
  });
  if (!ref) value.Fail("a reference needs \"ref\": the id of an object of this file");
  const std::string_view id = ref->TextView();
  auto found = byId_.find(id);
  if (found == byId_.end()) ref->Fail(fmt::format("no object of this file has the id '{}'", id));
  const std::size_t object = found->second;
  const ObjectEntry& entry = objects_[object];
  const SceneTypes& types = types_;
  // Names the wanted type for messages, preferring the name scene files use for a component. It is
  // a lambda so that the lookup is made only when a message is needed.
  auto wanted = [&]() -> std::string {
    if (const ComponentTypeInfo* info = types.FindComponent(*target.wanted)) return info->name;
    if (*target.wanted == typeid(SceneObject)) return "SceneObject";
    if (*target.wanted == typeid(Object)) return "Object";
    return TypeName(*target.wanted);
  };

  if (!component) {
    if (at) value.Fail("\"index\" counts components of the type \"component\" names");
    // The object is tried before its Transform, so a field that takes both, such as one of type
    // Object, gets the SceneObject.
    if (Accepts(target, &ThrowPointer<SceneObject>)) return {value.node_, Kind::Object, object, 0};
    if (Accepts(target, &ThrowPointer<Transform>)) return {value.node_, Kind::Transform, object, 0};
    value.Fail(
        fmt::format("this field wants a {}: name its component, as {{\"ref\": \"{}\", \"component\": "
                    "\"{}\"}}",
                    wanted(), id, wanted()));
  }
  const std::string_view typeName = component->TextView();
  std::int64_t index = 0;
  if (at) {
    index = at->Integer();
    if (index < 0) at->Fail("an index counts from 0");
  }
  // The Transform is every object's first component.
  if (typeName == "Transform") {
    if (index != 0) value.Fail(fmt::format("{} has one Transform", DescribeObject(object)));
    if (!Accepts(target, &ThrowPointer<Transform>)) {
      component->Fail(fmt::format("this field wants a {}, not a Transform", wanted()));
    }
    // The component index is a plain 0 here: MadeFor takes the Transform from the object, so the
    // reference works even when the file lists no Transform for it.
    return {value.node_, Kind::Transform, object, 0};
  }
  std::int64_t seen = 0;
  for (std::size_t i = 0; i < entry.components.size(); ++i) {
    const ComponentEntry& candidate = entry.components[i];
    // seen goes up only when the name matches, because || stops at a different name. With
    // components A, B, B and a reference to B at index 1, the first B compares 0 with 1 and is
    // passed over, the second compares 1 with 1, and i is 2.
    if (candidate.type->name != typeName || seen++ != index) continue;
    if (!Accepts(target, candidate.type->throwPointer)) {
      component->Fail(fmt::format("this field wants a {}, not a {}", wanted(), typeName));
    }
    return {value.node_, Kind::Component, object, i};
  }
  // The loop has now counted every component of that name, so 0 means there is none, and any other
  // count means the index is too high: two of them leave nothing at index 2.
  if (seen == 0) component->Fail(fmt::format("{} has no component {}", DescribeObject(object), typeName));
  value.Fail(fmt::format("{} has {} component{} {}, so none at index {}", DescribeObject(object), seen,
                         seen == 1 ? "" : "s", typeName, index));
}

}  // namespace scene_detail

namespace {

// The members allowed at each level, in the order messages list them. A name outside them is
// refused, so a misspelt member is reported instead of ignored; a new member needs an entry here
// besides the code that reads it.
const std::vector<std::string> kFileMembers{"objects"};
const std::vector<std::string> kObjectMembers{"id", "name", "parent", "active", "layer", "components"};
const std::vector<std::string> kComponentMembers{"type", "enabled", "fields"};

std::string Joined(const std::vector<std::string>& names) {
  return fmt::format("{}", fmt::join(names, ", "));
}

// The first member of `record` that is not one of `known`, or null.
const scene_detail::Member* UnknownMember(const Node& record, const std::vector<std::string>& known) {
  for (const scene_detail::Member& member : record) {
    if (std::find(known.begin(), known.end(), member.key) == known.end()) return &member;
  }
  return nullptr;
}

// Checks the file's form and records its objects; fields are checked afterwards, once every object and
// component is known, so that references may point forwards.
class Checker {
 public:
  explicit Checker(scene_detail::SceneData& data) : data_(data) {}

  // Runs once on fresh data, since it appends to the lists. The order matters: ids are complete
  // only after every object is read, LinkParents needs them, CheckCycles needs the links, and
  // Order needs the absence of cycles, because objects in a cycle are reached from no root and
  // would be missing from creation.
  void Run() {
    const Node& document = data_.document.Root();
    if (!document.IsRecord()) Fail("", "a scene file is an object {\"objects\": [...]}");
    if (const scene_detail::Member* unknown = UnknownMember(document, kFileMembers)) {
      Fail("/" + scene_detail::PointerToken(unknown->key),
           fmt::format("unknown member '{}'; a scene file has {}", unknown->key, Joined(kFileMembers)));
    }
    const Node* objects = document.Find("objects");
    if (objects == nullptr) Fail("", "a scene file needs the list \"objects\"");
    if (!objects->IsList()) Fail("/objects", "\"objects\" is a list");
    data_.objects.reserve(objects->size);
    // An empty list passes and gives a file that makes no objects.
    for (std::size_t i = 0; i < objects->size; ++i) ReadObject(i, (*objects)[i]);
    LinkParents(*objects);
    CheckCycles();
    Order();
  }

  [[noreturn]] void Fail(const std::string& pointer, const std::string& problem) const {
    throw SceneError(data_.file, pointer, problem);
  }

 private:
  // Adds the object's description once its name is recorded. A missing name is placed at
  // "/objects/3/name", a later fault at "/objects/3/layer (object 'Board' (id 'b'))".
  [[noreturn]] void FailAt(std::size_t object, const std::string& member, const std::string& problem) const {
    std::string pointer = fmt::format("/objects/{}", object);
    if (!member.empty()) pointer.append("/").append(member);
    if (object < data_.objects.size() && !data_.objects[object].name.empty()) {
      pointer.append(" (").append(Describe(object)).append(")");
    }
    Fail(pointer, problem);
  }

  std::string Describe(std::size_t object) const { return scene_detail::Describe(data_.objects[object]); }

  void ReadObject(std::size_t index, const Node& json) {
    // The entry is appended before any check, so its position equals index; FailAt, byId and the
    // parent links all depend on that.
    ObjectEntry& entry = data_.objects.emplace_back();
    if (!json.IsRecord())
      FailAt(index, "", "an object {\"name\": ..., ...} expected, got " + json.KindName());
    // Read before the other members so that faults found in them can name the object.
    const Node* name = json.Find("name");
    if (name == nullptr || !name->IsText()) FailAt(index, "name", "every object needs a \"name\", a string");
    entry.name = name->Text();
    if (const scene_detail::Member* unknown = UnknownMember(json, kObjectMembers)) {
      FailAt(index, scene_detail::PointerToken(unknown->key),
             fmt::format("unknown member '{}'; an object has {}", unknown->key, Joined(kObjectMembers)));
    }
    // An object may go without an id, but then it can be neither a parent nor the target of a
    // reference, as both are looked up in byId.
    if (const Node* id = json.Find("id")) {
      if (!id->IsText() || id->size == 0) {
        FailAt(index, "id", "an id is a string that is not empty, got " + id->KindName());
      }
      entry.id = id->Text();
      // emplace leaves the map as it was when the id is taken, so the message below can still find
      // the first owner.
      if (!data_.byId.emplace(entry.id, index).second) {
        FailAt(
            index, "id",
            fmt::format("the id '{}' is already the id of {}", entry.id, Describe(data_.byId.at(entry.id))));
      }
    }
    if (const Node* active = json.Find("active")) {
      if (!active->IsBoolean()) FailAt(index, "active", "true or false expected, got " + active->KindName());
      entry.active = active->boolean;
    }
    if (const Node* layer = json.Find("layer")) {
      // The tree stores integers as two kinds, and each must be read through its own union member.
      // 0 and 31 pass; -1 and 32 are refused, and so is 3.0, which is a Float.
      const bool inRange =
          layer->kind == Node::Kind::Unsigned
              ? layer->unsignedInteger <= 31
              : layer->kind == Node::Kind::Integer && layer->integer >= 0 && layer->integer <= 31;
      if (!inRange) FailAt(index, "layer", "a layer is an integer from 0 to 31, got " + layer->KindName());
      entry.layer =
          static_cast<int>(layer->kind == Node::Kind::Unsigned ? layer->unsignedInteger : layer->integer);
    }
    // Only the kind is checked here: the id may belong to an object further down the file, so
    // LinkParents looks it up later.
    if (const Node* parent = json.Find("parent"); parent != nullptr && !parent->IsText()) {
      FailAt(index, "parent", "a parent is the id of an object, a string, got " + parent->KindName());
    }
    if (const Node* components = json.Find("components")) {
      if (!components->IsList())
        FailAt(index, "components", "a list expected, got " + components->KindName());
      for (std::size_t c = 0; c < components->size; ++c) ReadComponent(index, c, (*components)[c]);
    }
  }

  void ReadComponent(std::size_t object, std::size_t index, const Node& json) {
    ObjectEntry& entry = data_.objects[object];
    // Relative to the object, as FailAt puts "/objects/N/" in front.
    auto at = [index] { return fmt::format("components/{}", index); };
    if (!json.IsRecord())
      FailAt(object, at(), "a component {\"type\": ..., \"fields\": {...}} expected, got " + json.KindName());
    if (const scene_detail::Member* unknown = UnknownMember(json, kComponentMembers)) {
      FailAt(object, at() + "/" + scene_detail::PointerToken(unknown->key),
             fmt::format("unknown member '{}'; a component has {}", unknown->key, Joined(kComponentMembers)));
    }
    const Node* type = json.Find("type");
    if (type == nullptr || !type->IsText())
      FailAt(object, at() + "/type", "every component needs a \"type\", a string");
    const std::string_view typeName = type->Text();
    const scene_detail::ComponentTypeInfo* info = data_.types->FindComponent(typeName);
    if (info == nullptr) {
      FailAt(object, at() + "/type", fmt::format("unknown component type '{}'", typeName));
    }
    // A type without an add function cannot be made. The Transform is let through because
    // Instantiate takes it from the object instead of adding one.
    if (info->add == nullptr && !info->isTransform) {
      FailAt(object, at() + "/type",
             fmt::format("'{}' is abstract: only the types derived from it can be placed", typeName));
    }
    if (info->isTransform) {
      // Runs before this component is appended, so it is compared with earlier ones only.
      for (const ComponentEntry& earlier : entry.components) {
        if (earlier.type->isTransform) FailAt(object, at() + "/type", "an object has one Transform");
      }
    }
    // A listed Transform gets an entry as well, which keeps positions in entry.components equal to
    // those in the file's list; error places and ComponentOf use the same index.
    ComponentEntry& component =
        entry.components.emplace_back(ComponentEntry{info, nullptr, std::nullopt, {}, {}});
    ++data_.componentCount;
    if (const Node* enabled = json.Find("enabled")) {
      // Instantiate casts a component with an enabled flag to Behaviour without a further test, so
      // this check is what makes that cast valid.
      if (!info->isBehaviour) {
        FailAt(object, at() + "/enabled",
               fmt::format("a {} has no enabled flag: it is no behaviour", typeName));
      }
      if (!enabled->IsBoolean())
        FailAt(object, at() + "/enabled", "true or false expected, got " + enabled->KindName());
      // Stays unset when the file gives no flag, and Instantiate then leaves the component's own
      // state alone.
      component.enabled = enabled->boolean;
    }
    if (const Node* fields = json.Find("fields")) {
      if (!fields->IsRecord())
        FailAt(object, at() + "/fields", "an object of fields expected, got " + fields->KindName());
      component.declared.reserve(fields->size);
      for (const scene_detail::Member& field : *fields) {
        const scene_detail::FieldInfo* declared = info->FindField(field.key);
        // declared runs parallel to the record's members, one entry each in the same order;
        // CheckFields and SetFields step through both together.
        component.declared.push_back(declared);
        if (declared == nullptr) {
          std::vector<std::string> names = info->FieldNames();
          FailAt(object, at() + "/fields/" + scene_detail::PointerToken(field.key),
                 fmt::format("{} has no field '{}'; its fields are {}", typeName, field.key,
                             names.empty() ? std::string("none") : Joined(names)));
        }
      }
      // Stays null for a component without "fields", which both passes over the fields then skip.
      component.fields = fields;
    }
  }

  void LinkParents(const Node& objects) {
    for (std::size_t i = 0; i < data_.objects.size(); ++i) {
      // Entries and list elements share their positions, so the JSON is found again by index.
      // ReadObject has already made sure that a parent is text.
      const Node* parent = objects[i].Find("parent");
      if (parent == nullptr) continue;
      auto found = data_.byId.find(parent->Text());
      if (found == data_.byId.end()) {
        FailAt(i, "parent", fmt::format("no object of this file has the id '{}'", parent->Text()));
      }
      data_.objects[i].parent = found->second;
    }
  }

  // Each object's chain of parents must reach a root.
  void CheckCycles() const {
    // Walking marks the chain being followed, Done a chain known to reach a root. Only objects
    // marked None are followed, so each joins a chain once, however many children lead to it.
    enum class Mark { None, Walking, Done };
    std::vector<Mark> marks(data_.objects.size(), Mark::None);
    for (std::size_t start = 0; start < data_.objects.size(); ++start) {
      std::vector<std::size_t> chain;
      std::size_t at = start;
      while (marks[at] == Mark::None) {
        marks[at] = Mark::Walking;
        chain.push_back(at);
        if (!data_.objects[at].parent) break;
        at = *data_.objects[at].parent;
      }
      // A root also leaves the loop marked Walking, through the break, so having a parent is what
      // tells a cycle from a finished chain.
      if (marks[at] == Mark::Walking && data_.objects[at].parent) {
        // The chain came back to an object on itself: report the loop from there.
        auto from = std::find(chain.begin(), chain.end(), at);
        // If c has parent a, a has b and b has a, the chain is c, a, b and the walk returns to a.
        // The names start there, giving 'a' -> 'b' -> 'a' without c. Each object in the loop is
        // somebody's parent, so it has an id to print.
        std::vector<std::string> names;
        for (auto it = from; it != chain.end(); ++it) names.push_back("'" + data_.objects[*it].id + "'");
        names.push_back("'" + data_.objects[at].id + "'");
        FailAt(at, "parent", fmt::format("the parents go round in a cycle: {}", fmt::join(names, " -> ")));
      }
      // The chain ended at a root or met a Done object, so everything on it reaches a root too.
      for (std::size_t object : chain) marks[object] = Mark::Done;
    }
  }

  void Order() {
    for (std::size_t i = 0; i < data_.objects.size(); ++i) {
      if (data_.objects[i].parent) {
        data_.objects[*data_.objects[i].parent].children.push_back(i);
      } else {
        data_.roots.push_back(i);
      }
    }
    // An explicit stack, so a long chain of parents uses no call depth. Pushing in reverse makes
    // the first sibling come off first: with roots A, B and a child C of A, the stack goes [B, A],
    // [B, C], [B], and creation becomes A, C, B.
    std::vector<std::size_t> stack(data_.roots.rbegin(), data_.roots.rend());
    while (!stack.empty()) {
      std::size_t object = stack.back();
      stack.pop_back();
      data_.creation.push_back(object);
      const auto& children = data_.objects[object].children;
      stack.insert(stack.end(), children.rbegin(), children.rend());
    }
  }

  scene_detail::SceneData& data_;
};

// Reads every field of every component once: a value without references is kept for every component
// made from the file, the references of the others are kept for reading them again.
void CheckFields(scene_detail::SceneData& data) {
  // The null in place of a Made puts Resolve in its checking mode, where references are looked up
  // but no object is returned.
  scene_detail::Reading reading(data.file, *data.types, data.objects, data.byId, nullptr);
  reading.RecordFound(data.references);
  for (std::size_t object = 0; object < data.objects.size(); ++object) {
    ObjectEntry& entry = data.objects[object];
    for (std::size_t c = 0; c < entry.components.size(); ++c) {
      ComponentEntry& component = entry.components[c];
      if (component.fields == nullptr) continue;
      component.kept.reserve(component.declared.size());
      std::size_t i = 0;
      for (const scene_detail::Member& member : *component.fields) {
        const scene_detail::FieldInfo& field = *component.declared[i++];
        SceneValue value = reading.Field(*member.value, object, c, member.key);
        if (!field.keep) {
          // Without keep, the field is read with no component to set, just to find its errors. The
          // empty entry that follows tells SetFields to read it again for each instantiation.
          field.read(nullptr, value);
          component.kept.emplace_back();
          continue;
        }
        // A value holding a reference was read with null in the object's place, so it must not be
        // kept. If the count goes from 4 to 6 during the read, an empty entry is stored instead.
        // Null references are not counted, so a field with only those is kept.
        const std::size_t references = reading.FoundCount();
        scene_detail::KeptField kept = field.keep(value);
        component.kept.push_back(reading.FoundCount() == references ? std::move(kept) : nullptr);
      }
    }
  }
}

// Sets every field of every component that `made` holds. A value the check let through may still be one
// the component's setter refuses; that is a fault of the file too, placed as the check places its own.
void SetFields(const scene_detail::SceneData& data, const scene_detail::Made& made) {
  scene_detail::Reading reading(data.file, *data.types, data.objects, data.byId, &made);
  reading.ReplayFound(data.references);
  // These loops must visit objects, components and fields in the order CheckFields did, or the
  // recorded references no longer line up with the reads. Fields with a kept value recorded none,
  // so passing over their JSON does not shift the list.
  for (std::size_t object = 0; object < data.objects.size(); ++object) {
    const ObjectEntry& entry = data.objects[object];
    for (std::size_t c = 0; c < entry.components.size(); ++c) {
      const ComponentEntry& component = entry.components[c];
      if (component.fields == nullptr) continue;
      Component& target = *made.ComponentOf(object, c);
      std::size_t i = 0;
      for (const scene_detail::Member& member : *component.fields) {
        try {
          if (component.kept[i]) {
            component.kept[i](target);
          } else {
            component.declared[i]->read(&target, reading.Field(*member.value, object, c, member.key));
          }
        } catch (const SceneError&) {
          // Already carries its file and place. SceneError is itself a std::exception, so this
          // handler has to come before the wider one.
          throw;
        } catch (const std::exception& e) {
          // The value is made again only so that Fail can put its place in front of the setter's
          // message.
          reading.Field(*member.value, object, c, member.key).Fail(e.what());
        }
        ++i;
      }
    }
  }
}

// "line 3, column 14" of the character at a byte offset.
std::string LineAndColumn(std::string_view text, std::size_t offset) {
  // Keeps an offset past the end within the text, where a fault at its end may point.
  offset = std::min(offset, text.size());
  std::string_view before = text.substr(0, offset);
  std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  std::size_t lineStart = before.rfind('\n');
  std::size_t column = lineStart == std::string_view::npos ? offset + 1 : offset - lineStart;
  return fmt::format("line {}, column {}", line, column);
}

}  // namespace

namespace {

// What nlohmann::json found wrong with the contents of a scene file, as a SceneError.
[[noreturn]] void ThrowUnreadable(std::string_view contents, const std::string& fileName,
                                  const nlohmann::json::exception& e) {
  std::string detail = e.what();
  if (const auto* parse = dynamic_cast<const nlohmann::json::parse_error*>(&e)) {
    // nlohmann's text after its own prefix and position: "syntax error while parsing value - ...".
    if (std::size_t at = detail.find("error: "); at != std::string::npos) detail = detail.substr(at + 7);
    if (scene_detail::IsCbor(contents)) {
      // Document::Parse took the three bytes of the mark off before reading, so the reader's
      // position is short by them: its byte 5 is byte 8 of the file.
      throw SceneError(fileName, fmt::format("byte {}", parse->byte + scene_detail::kCborMark.size()),
                       "not a readable cooked scene file: " + detail);
    }
    // nlohmann counts from 1 and LineAndColumn from 0. A position of 0 is kept as it is, since
    // subtracting would wrap round to a huge offset.
    throw SceneError(fileName, LineAndColumn(contents, parse->byte == 0 ? 0 : parse->byte - 1),
                     "not JSON: " + detail);
  }
  // A number beyond what a double holds, and the like: JSON in form, but nothing a field can take.
  if (std::size_t at = detail.find("] "); at != std::string::npos) detail = detail.substr(at + 2);
  // The place is empty because only parse_error carries a byte position.
  throw SceneError(fileName, "", "not readable as JSON: " + detail);
}

// Reads `contents`, in any of its forms, into `document`; every fault is a SceneError.
void ReadDocument(std::string_view contents, const std::string& fileName, scene_detail::Document& document) {
  // Exceptions other than these three kinds, such as std::bad_alloc, pass through unchanged.
  try {
    document.Parse(contents);
  } catch (const nlohmann::json::exception& e) {
    ThrowUnreadable(contents, fileName, e);
  } catch (const scene_detail::ImageError& e) {
    throw SceneError(fileName, fmt::format("byte {}", e.byte),
                     std::string("not a readable cooked scene file: ") + e.what());
  } catch (const scene_detail::DocumentError& e) {
    throw SceneError(fileName, "", e.what());
  }
}

}  // namespace

SceneFile SceneFile::Parse(std::string_view contents, std::string fileName, const SceneTypes& types) {
  // The data is allocated before anything points into it, and only the pointer moves into the
  // SceneFile, so node pointers stay valid.
  auto data = std::make_shared<scene_detail::SceneData>();
  data->file = std::move(fileName);
  // Kept by address and used again by Instantiate, so the set of types must outlive the SceneFile.
  data->types = &types;
  ReadDocument(contents, data->file, data->document);
  Checker(*data).Run();
  CheckFields(*data);
  return SceneFile(std::move(data));
}

// Contents already cooked come back as given, unread, so damage in them shows only when they are
// parsed. For text, only the JSON form is checked: with no SceneTypes here, unknown components or
// wrong fields are left for Parse to report.
std::string SceneFile::Cook(std::string_view text, const std::string& fileName) {
  if (scene_detail::IsCooked(text)) return std::string(text);
  // Read as Parse reads text, so the image holds what Parse would have read: a member named twice once,
  // nothing nested too deep.
  scene_detail::Document document;
  ReadDocument(text, fileName, document);
  try {
    return scene_detail::WriteImage(document.Root());
  } catch (const scene_detail::DocumentError& e) {
    throw SceneError(fileName, "", e.what());
  }
}

SceneFile SceneFile::Read(const std::filesystem::path& path, const SceneTypes& types) {
  // Binary mode keeps line ends as they are, which the cooked forms and the byte positions in
  // messages need.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SceneError(path.string(), "", "cannot read the file");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw SceneError(path.string(), "", "cannot read the file");
  return Parse(text, path.string(), types);
}

const std::string& SceneFile::FileName() const {
  return data_->file;
}

std::size_t SceneFile::ObjectCount() const {
  return data_->objects.size();
}

// Works in stages over the whole file, because a field may refer to any object or component in it:
// objects, components, fields, enabled flags, then activation. The file's roots go under parent.
// If a stage before activation throws, the roots made so far are destroyed and the exception goes
// on to the caller.
std::vector<SceneObject*> SceneFile::Instantiate(World& world, SceneObject* parent) const {
  const scene_detail::SceneData& data = *data_;
  scene_detail::Made made;
  // Nulls let the handler below tell which roots were made before a failure.
  made.objects.assign(data.objects.size(), nullptr);
  made.first.reserve(data.objects.size());
  std::vector<SceneObject*> roots;
  roots.reserve(data.roots.size());
  try {
    // The roots stay inactive until everything is made, so no hook runs on a half-made scene.
    for (std::size_t object : data.creation) {
      const ObjectEntry& entry = data.objects[object];
      // creation lists parents before children, so the parent's slot is already filled.
      SceneObject* under = entry.parent ? made.objects[*entry.parent] : parent;
      SceneObject& created = world.CreateSceneObject(entry.name, under);
      made.objects[object] = &created;
      // A root's own flag waits for the last loop, while a child gets its flag at once.
      created.SetActive(entry.parent ? entry.active : false);
      created.SetLayer(entry.layer);
    }
    for (std::size_t object : data.roots) roots.push_back(made.objects[object]);
    made.components.reserve(data.componentCount);
    // Goes by index rather than creation order, so that first[object] lands at its own position.
    // With two components on object 0 and one on object 1, first holds 0 and 2, and the component
    // of object 1 is components[2].
    for (std::size_t object = 0; object < data.objects.size(); ++object) {
      SceneObject& created = *made.objects[object];
      made.first.push_back(made.components.size());
      for (const ComponentEntry& component : data.objects[object].components) {
        made.components.push_back(component.type->isTransform ? &created.GetTransform()
                                                              : component.type->add(created));
      }
    }
    SetFields(data, made);
    for (std::size_t object = 0; object < data.objects.size(); ++object) {
      const auto& entries = data.objects[object].components;
      for (std::size_t c = 0; c < entries.size(); ++c) {
        // Set before the roots become active, so a behaviour the file disables is already disabled
        // by then.
        if (entries[c].enabled)
          static_cast<Behaviour*>(made.ComponentOf(object, c))->SetEnabled(*entries[c].enabled);
      }
    }
  } catch (...) {
    // Nothing was active yet, so this runs no hooks.
    for (std::size_t object : data.roots) {
      if (made.objects[object] != nullptr && made.objects[object]->IsAlive()) {
        world.DestroyImmediate(*made.objects[object]);
      }
    }
    throw;
  }
  // Outside the try block: an exception from here leaves the objects in the world. Activating one
  // root can run code that destroys a later one, so each is tested for life just before its turn.
  for (std::size_t object : data.roots) {
    if (data.objects[object].active && made.objects[object]->IsAlive()) made.objects[object]->SetActive(true);
  }
  return roots;
}

}  // namespace engine
