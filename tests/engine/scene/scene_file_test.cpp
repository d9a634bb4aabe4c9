/*
 * Checks how a JSON scene becomes objects in a world, and how mistakes in one are reported. The
 * parameterised tests send the same text through three forms, plain text, a cooked binary image
 * and CBOR, and expect the same outcome. Parse checks the contents against the table from Types();
 * Instantiate then makes the objects, whose Sample components write their hooks to a shared global
 * timeline that the fixture clears before each test. The image tests lay out a small image by
 * hand, damage it and expect the fault to be named at its exact byte.
 */
#include "engine/scene/scene_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/scene_document.h"
#include "engine/scene/scene_error.h"
#include "engine/scene/scene_image.h"
#include "engine/scene/scene_types.h"
#include "engine/world.h"

namespace {

using engine::SceneFile;
using engine::SceneObject;

// Global because the scene file makes the Sample components itself, so a test has no chance to
// hand one a timeline before its Awake runs. A test that checks several stages must clear it
// between them.
std::vector<std::string> timeline;

// A record with a default constructor, so members the file leaves out keep the values given here:
// an entry with just a name has count 0 and a null target. The target is a Ref to the common base
// Object, so a reference to a scene object fits it.
struct Entry {
  std::string name;
  int count = 0;
  engine::Ref<engine::Object> target;
};

// A constructed record: no default constructor, fields read through the constructor.
class Point {
 public:
  Point(int x, int y) : x_(x), y_(y) {}
  int x() const { return x_; }
  int y() const { return y_; }

 private:
  int x_, y_;
};

// Holds a field for each kind of value the tests read from a file. The initial values matter,
// since fields a file does not name keep them. The hooks write the object's name, which lets the
// tests tell the order across objects.
class Sample : public engine::Behaviour {
 public:
  bool flag = false;
  int count = 0;
  std::uint8_t small = 0;
  float ratio = 0;
  std::string label;
  engine::Vector2 v2;
  engine::Vector3 v3;
  engine::Color color;
  engine::AnimationCurve curve;
  std::vector<int> numbers;
  std::vector<Entry> entries;
  std::vector<Point> points;
  std::optional<std::string> note;
  std::map<int, std::string> names;
  engine::Ref<SceneObject> object;
  engine::Ref<engine::Transform> transform;
  engine::Ref<Sample> other;
  engine::Ref<engine::Object> anything;
  int positive = 0;

  // Refuses a value that is well formed as an integer, so the refusal can come only when the
  // setter is called during Instantiate, not from Parse. The text of the exception becomes the
  // Problem of the SceneError.
  void SetPositive(int value) {
    if (value < 0) throw std::invalid_argument("Sample.positive: negative");
    positive = value;
  }

 protected:
  void Awake() override { timeline.push_back(Name() + ".Awake"); }
  void OnEnable() override { timeline.push_back(Name() + ".OnEnable"); }
  void Start() override { timeline.push_back(Name() + ".Start"); }
};

// A component that is not a Behaviour, so it has no enabled flag. The error cases rely on this: a
// file that gives a Plain an "enabled" member is refused.
class Plain : public engine::Component {
 public:
  int value = 0;
};

// Abstract, so a file that names it as a component type is refused. It is still declared in the
// table because Derived takes its title field from that declaration.
class Base : public engine::Behaviour {
 public:
  virtual ~Base() = default;
  virtual void Abstract() = 0;
  std::string title;
};

// Declares only extra as its own in the table; title comes through the Base it names there. A file
// sets both in the same "fields" object.
class Derived : public Base {
 public:
  void Abstract() override {}
  int extra = 0;
};

// Fills one table on the first call and returns the same one afterwards. It has static storage, so
// it is still there for any SceneFile a test parses with it. Tests of the declaring itself use a
// table of their own, as this one is shared.
const engine::SceneTypes& Types() {
  static engine::SceneTypes types;
  static bool declared = false;
  if (!declared) {
    declared = true;
    // The order of these calls is visible: the message for an unknown member lists "name, count,
    // target" as declared here, and an error case expects that text.
    types.RecordType<Entry>("Entry")
        .Field("name", &Entry::name)
        .Field("count", &Entry::count)
        .Field("target", &Entry::target);
    // The names stand for the constructor's parameters in order, so x goes to the first int and y
    // to the second. A member missing from the file is passed as the type's default: {"y": 5}
    // makes Point(0, 5).
    types.RecordType<Point>("Point").Constructor<int, int>({"x", "y"});
    types.ComponentType<Sample>("Sample")
        .Field("flag", &Sample::flag)
        .Field("count", &Sample::count)
        .Field("small", &Sample::small)
        .Field("ratio", &Sample::ratio)
        .Field("label", &Sample::label)
        .Field("v2", &Sample::v2)
        .Field("v3", &Sample::v3)
        .Field("color", &Sample::color)
        .Field("curve", &Sample::curve)
        .Field("numbers", &Sample::numbers)
        .Field("entries", &Sample::entries)
        .Field("points", &Sample::points)
        .Field("note", &Sample::note)
        .Field("names", &Sample::names)
        .Field("object", &Sample::object)
        .Field("transform", &Sample::transform)
        .Field("other", &Sample::other)
        .Field("anything", &Sample::anything)
        .Property("positive", &Sample::SetPositive);
    types.ComponentType<Plain>("Plain").Field("value", &Plain::value);
    types.ComponentType<Base>("Base").Field("title", &Base::title);
    // Base has to be declared before this line; naming a base the table does not know throws
    // std::logic_error.
    types.ComponentType<Derived, Base>("Derived").Field("extra", &Derived::extra);
  }
  return types;
}

enum class Form { Text, Cooked, Cbor };

// The CBOR form files were cooked into before the image, which published files may still hold.
std::string CborCooked(const std::string& text) {
  // Called just for its exception; the result is thrown away. Without it, malformed text would
  // reach nlohmann's parser first and fail with that library's own exception instead of a
  // SceneError.
  SceneFile::Cook(text, "test.scene.json");  // fails for what is no JSON as cooking fails
  // The ordered variant keeps members in the order of the text. The plain json type sorts them by
  // key, and the CBOR form would then no longer hold the same file as the other two.
  std::vector<std::uint8_t> cbor = nlohmann::ordered_json::to_cbor(nlohmann::ordered_json::parse(text));
  return std::string(engine::scene_detail::kCborMark) + std::string(cbor.begin(), cbor.end());
}

// Every test reads its file as text, cooked as a publisher ships it, and in the CBOR form of earlier
// publishers, which must all mean the same and fail in the same words at the same places.
class SceneFileTest : public ::testing::TestWithParam<Form> {
 protected:
  SceneFileTest() { timeline.clear(); }

  // Turns the text into the form of the current parameter and parses it with the same file name
  // and types, so a test can compare messages without knowing the form. Malformed text fails
  // inside Cook for the cooked forms and inside Parse for plain text, but the SceneError must read
  // the same.
  static SceneFile Parse(const std::string& text) {
    switch (GetParam()) {
      case Form::Text:
        return SceneFile::Parse(text, "test.scene.json", Types());
      case Form::Cooked:
        return SceneFile::Parse(SceneFile::Cook(text, "test.scene.json"), "test.scene.json", Types());
      case Form::Cbor:
        break;
    }
    return SceneFile::Parse(CborCooked(text), "test.scene.json", Types());
  }

  engine::World world;
};
// Runs each TEST_P three times. The last argument gives the suffix of the test's name, which
// googletest requires to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(TextAndCooked, SceneFileTest,
                         ::testing::Values(Form::Text, Form::Cooked, Form::Cbor),
                         [](const ::testing::TestParamInfo<Form>& info) {
                           switch (info.param) {
                             case Form::Text:
                               return "Text";
                             case Form::Cooked:
                               return "Cooked";
                             case Form::Cbor:
                               break;
                           }
                           return "CborCooked";
                         });

// B is listed before its parent Root, so a parent may be named before the file has reached it. The
// layers include 31, the highest allowed. The last object has neither id nor parent, which makes
// it a second root.
TEST_P(SceneFileTest, ObjectsKeepTheirNamesFlagsLayersAndChildOrder) {
  auto roots = Parse(R"({"objects": [
    {"id": "b", "name": "B", "parent": "root"},
    {"id": "root", "name": "Root", "layer": 5},
    {"id": "a", "name": "A", "parent": "root", "active": false, "layer": 31},
    {"id": "c", "name": "C", "parent": "a"},
    {"name": "Second root"}
  ]})")
                   .Instantiate(world);
  // Instantiate returns the roots alone, in the file's order; B, A and C are reached through their
  // parents.
  ASSERT_EQ(roots.size(), 2u);
  SceneObject& root = *roots[0];
  EXPECT_EQ(root.Name(), "Root");
  EXPECT_EQ(root.Layer(), 5);
  EXPECT_EQ(roots[1]->Name(), "Second root");
  ASSERT_EQ(root.GetTransform().ChildCount(), 2);
  // Children in the file's order, wherever their parents are listed.
  SceneObject& b = root.GetTransform().GetChild(0).GetSceneObject();
  SceneObject& a = root.GetTransform().GetChild(1).GetSceneObject();
  EXPECT_EQ(b.Name(), "B");
  EXPECT_EQ(a.Name(), "A");
  EXPECT_FALSE(a.ActiveSelf());
  EXPECT_EQ(a.Layer(), 31);
  EXPECT_TRUE(root.ActiveSelf());
  // C sits below the inactive A and yet reports ActiveSelf as true: the flag is the object's own
  // and is not changed by its parent's.
  EXPECT_EQ(a.GetTransform().GetChild(0).GetSceneObject().Name(), "C");
  EXPECT_TRUE(a.GetTransform().GetChild(0).GetSceneObject().ActiveSelf());
}

// Holder refers to Other, which comes later in the file, so references can be resolved only after
// the objects they name are known. The Transform entry sets the transform the object has anyway
// instead of adding one.
TEST_P(SceneFileTest, FieldsOfEveryKindAreSet) {
  auto roots = Parse(R"({"objects": [
    {"id": "holder", "name": "Holder", "components": [
      {"type": "Transform", "fields": {"localPosition": [1, 2, 3], "localScale": [2, 2, 2]}},
      {"type": "Sample", "fields": {
        "flag": true, "count": -7, "small": 255, "ratio": 0.25, "label": "text \u00e9",
        "v2": [1.5, -2], "v3": [1, 2, 3], "color": "#ff800040",
        "curve": [{"time": 0, "value": 0, "outTangent": 1}, {"time": 1, "value": 2, "inTangent": 1}],
        "numbers": [3, 1, 2],
        "entries": [{"name": "first", "count": 2, "target": {"ref": "other"}}, {"name": "empty"}],
        "points": [{"x": 1, "y": 2}, {"y": 5}],
        "note": null, "names": {"3": "three", "-1": "minus one"},
        "object": {"ref": "other"}, "transform": {"ref": "other"},
        "other": {"ref": "other", "component": "Sample", "index": 1},
        "anything": {"ref": "other", "component": "Plain"},
        "positive": 4}}]},
    {"id": "other", "name": "Other", "components": [
      {"type": "Sample", "fields": {"color": [0.5, 0.25, 1]}}, {"type": "Plain", "fields": {"value": 9}},
      {"type": "Sample", "fields": {"label": "second"}}]}
  ]})")
                   .Instantiate(world);
  ASSERT_EQ(roots.size(), 2u);
  auto* sample = roots[0]->GetComponent<Sample>();
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(roots[0]->GetTransform().LocalPosition(), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(roots[0]->GetTransform().LocalScale(), (engine::Vector3{2, 2, 2}));
  EXPECT_TRUE(sample->flag);
  EXPECT_EQ(sample->count, -7);
  EXPECT_EQ(sample->small, 255);
  EXPECT_FLOAT_EQ(sample->ratio, 0.25f);
  EXPECT_EQ(sample->label, "text \xc3\xa9");
  EXPECT_EQ(sample->v2, (engine::Vector2{1.5f, -2}));
  EXPECT_EQ(sample->v3, (engine::Vector3{1, 2, 3}));
  // The colour "#ff800040" is read as pairs of hexadecimal digits in the order red, green, blue,
  // alpha: ff is 255 / 255 = 1, 80 is 128 / 255 and 40 is 64 / 255.
  EXPECT_FLOAT_EQ(sample->color.r, 1);
  EXPECT_FLOAT_EQ(sample->color.g, 128 / 255.0f);
  EXPECT_FLOAT_EQ(sample->color.a, 64 / 255.0f);
  EXPECT_FLOAT_EQ(sample->curve.Evaluate(1), 2);
  EXPECT_EQ(sample->curve.Length(), 2);
  EXPECT_EQ(sample->numbers, (std::vector<int>{3, 1, 2}));
  ASSERT_EQ(sample->entries.size(), 2u);
  EXPECT_EQ(sample->entries[0].name, "first");
  EXPECT_EQ(sample->entries[0].count, 2);
  // The reference names no component, so it stands for the scene object itself, here the second
  // root.
  EXPECT_EQ(sample->entries[0].target.Get(), roots[1]);
  EXPECT_EQ(sample->entries[1].count, 0);
  EXPECT_EQ(sample->entries[1].target.Get(), nullptr);
  ASSERT_EQ(sample->points.size(), 2u);
  EXPECT_EQ(sample->points[1].x(), 0);  // missing: the type's default
  EXPECT_EQ(sample->points[1].y(), 5);
  EXPECT_FALSE(sample->note.has_value());
  // JSON has only text as keys, so "3" and "-1" are turned into integers on reading. The std::map
  // then sorts by number, which puts -1 first although the file names it last.
  EXPECT_EQ(sample->names, (std::map<int, std::string>{{-1, "minus one"}, {3, "three"}}));
  EXPECT_EQ(sample->object.Get(), roots[1]);
  // A reference without a component is enough for a Transform field, whereas a Sample field has to
  // name its component, as one of the error cases shows.
  EXPECT_EQ(sample->transform.Get(), &roots[1]->GetTransform());
  auto samples = roots[1]->GetComponents<Sample>();
  ASSERT_EQ(samples.size(), 2u);
  // The index counts components of the named type alone: Other has Sample, Plain, Sample, so index
  // 1 of Sample is the third component in the file and the second in this list.
  EXPECT_EQ(sample->other.Get(), samples[1]);
  EXPECT_EQ(samples[1]->label, "second");
  EXPECT_FLOAT_EQ(samples[0]->color.a, 1);  // three channels: opaque
  EXPECT_EQ(sample->anything.Get(), roots[1]->GetComponent<Plain>());
  EXPECT_EQ(roots[1]->GetComponent<Plain>()->value, 9);
  EXPECT_EQ(sample->positive, 4);
}

TEST_P(SceneFileTest, BaseFieldsAndTheEnabledFlag) {
  auto roots = Parse(R"({"objects": [{"name": "D", "components": [
    {"type": "Derived", "enabled": false, "fields": {"title": "from the base", "extra": 2}}]}]})")
                   .Instantiate(world);
  auto* derived = roots[0]->GetComponent<Derived>();
  EXPECT_EQ(derived->title, "from the base");
  EXPECT_EQ(derived->extra, 2);
  EXPECT_FALSE(derived->Enabled());
}

// The expected order is that of the tree, not of the file: Child is listed after Second but wakes
// right after its parent First. First also refers to Second, which must exist before the first
// Awake so that a hook can use the reference.
TEST_P(SceneFileTest, HooksRunOnlyOnceEverythingIsMadeAndOnlyForActiveObjects) {
  SceneFile file = Parse(R"({"objects": [
    {"id": "first", "name": "First", "components": [{"type": "Sample", "fields": {"other": {"ref": "second",
      "component": "Sample"}}}]},
    {"id": "second", "name": "Second", "components": [{"type": "Sample"}]},
    {"id": "child", "name": "Child", "parent": "first", "components": [{"type": "Sample"}]},
    {"id": "hidden", "name": "Hidden", "active": false, "components": [{"type": "Sample"}]}
  ]})");
  auto roots = file.Instantiate(world);
  EXPECT_EQ(timeline, (std::vector<std::string>{"First.Awake", "First.OnEnable", "Child.Awake",
                                                "Child.OnEnable", "Second.Awake", "Second.OnEnable"}));
  timeline.clear();
  // Start waits for the first frame, while Awake and OnEnable have already run inside Instantiate.
  world.Step(0.1f);
  EXPECT_EQ(timeline, (std::vector<std::string>{"First.Start", "Child.Start", "Second.Start"}));
  timeline.clear();
  // Index 2 is Hidden, since Child is no root. Its hooks were held back while it was inactive and
  // now run within SetActive, without a frame in between.
  roots[2]->SetActive(true);
  EXPECT_EQ(timeline, (std::vector<std::string>{"Hidden.Awake", "Hidden.OnEnable"}));
}

TEST_P(SceneFileTest, ATemplateIsMadeAsOftenAsAskedUnderAParent) {
  // Values read once and values holding references, mixed, in a record whose members come in another
  // order than declared.
  SceneFile cell = Parse(R"({"objects": [{"id": "cell", "name": "Cell", "components": [
    {"type": "Sample", "fields": {"object": {"ref": "label"}, "label": "cell", "numbers": [1, 2],
      "entries": [{"target": {"ref": "label"}, "name": "a", "count": 2}, {"name": "b"}],
      "other": {"ref": "label", "component": "Sample"}, "positive": 3}}]},
    {"id": "label", "name": "Label", "parent": "cell", "components": [{"type": "Sample"}]}]})");
  // The parent is made by the test and not by the file, so the template's root becomes its child
  // while the template's own parent links stay as they are.
  SceneObject& board = world.CreateSceneObject("Board");
  // The same parsed file is used twice. The template has one root, so front() is the whole copy.
  SceneObject* first = cell.Instantiate(world, &board).front();
  SceneObject* second = cell.Instantiate(world, &board).front();
  EXPECT_NE(first, second);
  EXPECT_EQ(board.GetTransform().ChildCount(), 2);
  for (SceneObject* copy : {first, second}) {
    // Each copy's references point into that copy, and each has the values.
    SceneObject& label = copy->GetTransform().GetChild(0).GetSceneObject();
    const Sample& sample = *copy->GetComponent<Sample>();
    // The label belongs to this copy. If the references were kept from the first Instantiate, the
    // second copy would point into the first and fail here.
    EXPECT_EQ(sample.object.Get(), &label);
    EXPECT_EQ(sample.other.Get(), label.GetComponent<Sample>());
    EXPECT_EQ(sample.label, "cell");
    EXPECT_EQ(sample.numbers, (std::vector<int>{1, 2}));
    EXPECT_EQ(sample.positive, 3);
    ASSERT_EQ(sample.entries.size(), 2u);
    EXPECT_EQ(sample.entries[0].name, "a");
    EXPECT_EQ(sample.entries[0].count, 2);
    EXPECT_EQ(sample.entries[0].target.Get(), &label);
    EXPECT_EQ(sample.entries[1].name, "b");
    EXPECT_EQ(sample.entries[1].target.Get(), nullptr);
  }
}

TEST_P(SceneFileTest, AFailureWhileMakingLeavesNothingAndRunsNoHooks) {
  // The check cannot see what a setter refuses; making can, and takes back what it made.
  SceneFile file = Parse(R"({"objects": [
    {"id": "a", "name": "A", "components": [{"type": "Sample"}]},
    {"id": "b", "name": "B", "parent": "a", "components": [{"type": "Sample", "fields": {"positive": -1}}]}]})");
  try {
    file.Instantiate(world);
    ADD_FAILURE() << "made";
  } catch (const engine::SceneError& e) {
    // The place gives the path into the JSON by index, /objects/1 being the second object,
    // followed by the object's name and id and the field in words. It must lead to the member at
    // fault even though the failure comes from a setter.
    EXPECT_EQ(e.Place(), "/objects/1/components/0/fields/positive (object 'B' (id 'b'), Sample.positive)");
    EXPECT_EQ(e.Problem(), "Sample.positive: negative");
  }
  // A frame is run so that a leftover component would show itself by its Start. Object A was valid
  // and made before B failed, so it has to be taken back too, and its Awake must not have run.
  world.Step(0.1f);
  EXPECT_TRUE(world.RootObjects().empty());
  EXPECT_TRUE(timeline.empty());
}

// One faulty file and the pieces of the message that matter. Checking pieces instead of the whole
// lets a case care about the place and the problem and leave the remaining words open.
struct ErrorCase {
  const char* what;
  const char* text;
  std::vector<const char*> fragments;  // each must appear in the message
};

TEST_P(SceneFileTest, EachKindOfFaultIsNamedWithItsPlaceAndNothingIsMade) {
  const ErrorCase cases[] = {
      {"not JSON",
       "{\"objects\": [\n  {\"name\": \"A\",}\n]}",
       {"test.scene.json: line 2, column 16: not JSON"}},
      {"a number beyond a double",
       R"({"objects": [{"name": "A", "layer": 1e999}]})",
       {"test.scene.json: not readable as JSON: number overflow parsing '1e999'"}},
      {"not an object", "[]", {"a scene file is an object"}},
      {"unknown top member", R"({"objects": [], "objcts": 1})", {"/objcts", "unknown member 'objcts'"}},
      {"no name", R"({"objects": [{"id": "x"}]})", {"/objects/0/name", "needs a \"name\""}},
      {"unknown object member",
       R"({"objects": [{"name": "A", "activ": true}]})",
       {"/objects/0/activ (object 'A')", "unknown member 'activ'"}},
      {"layer out of range", R"({"objects": [{"name": "A", "layer": 32}]})", {"/objects/0/layer", "0 to 31"}},
      {"duplicate id",
       R"({"objects": [{"id": "x", "name": "A"}, {"id": "x", "name": "B"}]})",
       {"/objects/1/id (object 'B' (id 'x'))", "the id 'x' is already the id of object 'A'"}},
      {"unknown type",
       R"({"objects": [{"name": "A", "components": [{"type": "Sampel"}]}]})",
       {"/objects/0/components/0/type (object 'A')", "unknown component type 'Sampel'"}},
      {"abstract type",
       R"({"objects": [{"name": "A", "components": [{"type": "Base"}]}]})",
       {"'Base' is abstract"}},
      {"two transforms",
       R"({"objects": [{"name": "A", "components": [{"type": "Transform"}, {"type": "Transform"}]}]})",
       {"/objects/0/components/1/type", "one Transform"}},
      {"enabled flag of no behaviour",
       R"({"objects": [{"name": "A", "components": [{"type": "Plain", "enabled": false}]}]})",
       {"/objects/0/components/0/enabled", "no behaviour"}},
      {"unknown field",
       R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Plain", "fields": {"valeu": 1}}]}]})",
       {"/objects/0/components/0/fields/valeu (object 'A' (id 'a'))",
        "Plain has no field 'valeu'; its fields are value"}},
      {"wrong value type",
       R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"label": 3}}]}]})",
       {"/objects/0/components/0/fields/label (object 'A', Sample.label)",
        "a string expected, got the number 3"}},
      {"integer out of range",
       R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"small": 256}}]}]})",
       {"Sample.small", "256 is out of range"}},
      {"fraction for an integer",
       R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"count": 1.5}}]}]})",
       {"Sample.count", "an integer expected, got 1.5"}},
      {"short vector",
       R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"v3": [1, 2]}}]}]})",
       {"Sample.v3", "a list of 3 numbers expected, got a list of 2"}},
      {"bad colour",
       R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"color": "#12345g"}}]}]})",
       {"Sample.color", "hexadecimal"}},
      {"curve key beyond a float",
       R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"curve": [{"time": 1e39}]}}]}]})",
       {"/objects/0/components/0/fields/curve/0/time", "a number within a float's range expected"}},
      {"deep wrong value",
       R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"entries": [{"name": "x"},
         {"name": "y", "count": "two"}]}}]}]})",
       {"/objects/0/components/0/fields/entries/1/count (object 'A', Sample.entries[1].count)",
        "an integer expected, got a string"}},
      {"unknown record member",
       R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"entries": [{"nmae": "x"}]}}]}]})",
       {"Sample.entries[0].nmae", "unknown member 'nmae'; the members are name, count, target"}},
      {"unknown reference",
       R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"object": {"ref": "nope"}}}]}]})",
       {"/objects/0/components/0/fields/object/ref (object 'A', Sample.object.ref)",
        "no object of this file has the id 'nope'"}},
      {"reference to a missing component",
       R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Sample", "fields":
         {"other": {"ref": "a", "component": "Plain"}}}]}]})",
       {"Sample.other.component", "object 'A' (id 'a') has no component Plain"}},
      {"reference past the components of a type",
       R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Sample", "fields":
         {"other": {"ref": "a", "component": "Sample", "index": 1}}}]}]})",
       {"Sample.other", "has 1 component Sample, so none at index 1"}},
      {"reference of the wrong type",
       R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Plain"}, {"type": "Sample", "fields":
         {"other": {"ref": "a", "component": "Plain"}}}]}]})",
       {"Sample.other.component", "this field wants a Sample, not a Plain"}},
      {"object for a component field",
       R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Sample", "fields":
         {"other": {"ref": "a"}}}]}]})",
       {"Sample.other", "this field wants a Sample: name its component"}},
      {"reference that is no reference",
       R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"object": "a"}}]}]})",
       {"Sample.object", "a reference {\"ref\": \"<object id>\"} or null expected"}},
      {"unknown parent",
       R"({"objects": [{"name": "A", "parent": "b"}]})",
       {"/objects/0/parent", "the id 'b'"}},
      {"cycle of parents",
       R"({"objects": [{"id": "root", "name": "Root"}, {"id": "a", "name": "A", "parent": "b"},
         {"id": "b", "name": "B", "parent": "c"}, {"id": "c", "name": "C", "parent": "a"}]})",
       {"/objects/1/parent (object 'A' (id 'a'))", "cycle: 'a' -> 'b' -> 'c' -> 'a'"}},
      {"own parent", R"({"objects": [{"id": "a", "name": "A", "parent": "a"}]})", {"cycle: 'a' -> 'a'"}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // Parse alone must find the fault; no Instantiate is called, so a file with mistakes is
      // refused before a world is involved.
      Parse(c.text);
      ADD_FAILURE() << "no error";
    } catch (const engine::SceneError& e) {
      EXPECT_EQ(e.File(), "test.scene.json");
      // rfind with position 0 can match only at the very start, so the comparison with 0 asks
      // whether the message begins with the file's name.
      EXPECT_EQ(std::string(e.what()).rfind("test.scene.json: ", 0), 0u) << e.what();
      for (const char* fragment : c.fragments)
        EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(world.RootObjects().empty());
  EXPECT_TRUE(timeline.empty());
}

// Goes through Read, which opens a file by its path, and so stands outside the three forms. The
// message has no place in it, because there are no contents to point into.
TEST(SceneFileReadTest, AFileThatCannotBeReadIsASceneError) {
  try {
    SceneFile::Read("/nonexistent/board.scene.json", Types());
    ADD_FAILURE() << "no error";
  } catch (const engine::SceneError& e) {
    EXPECT_EQ(std::string(e.what()), "/nonexistent/board.scene.json: cannot read the file");
  }
}

TEST_P(SceneFileTest, AMemberNamedTwiceKeepsItsPlaceAndTakesTheLastValue) {
  auto roots = Parse(R"({"objects": [{"name": "First", "components": [{"type": "Sample", "fields":
    {"numbers": [1], "label": "x", "numbers": [2, 3]}}], "name": "Last"}]})")
                   .Instantiate(world);
  // The second "name" comes after the components and still wins, so the name cannot be settled
  // when the first one is met. Likewise numbers ends as [2, 3], not as [1] or [1, 2, 3].
  EXPECT_EQ(roots[0]->Name(), "Last");
  EXPECT_EQ(roots[0]->GetComponent<Sample>()->numbers, (std::vector<int>{2, 3}));
}

// What only CBOR can hold, or lack.
TEST(CborSceneFileTest, ContentsNoTextCanHoldAreSceneErrors) {
  // A sound CBOR file to start from. Cutting its last two bytes takes away the encoded "A" and
  // leaves the key "name" without a value.
  const std::string cooked = CborCooked(R"({"objects": [{"name": "A"}]})");
  // 300 levels are well past the 256 allowed. The reader has to stop by counting levels, since the
  // bytes themselves are well formed.
  std::string deep(engine::scene_detail::kCborMark);
  deep.append(300, '\x81');  // a list of one element, 300 times
  deep.push_back('\xF6');    // null
  const std::string mark(engine::scene_detail::kCborMark);
  // The literals are split in places because a \x escape takes in as many hexadecimal digits as
  // follow: written in one piece, "\x42ab" would be a single escape, as a and b are such digits.
  struct Case {
    const char* what;
    std::string contents;
    const char* message;
  } cases[] = {
      {"cut short", cooked.substr(0, cooked.size() - 2), "a.scene.json: byte "},
      {"more after the value", cooked + "\xF6", "not a readable cooked scene file"},
      {"nested too deep", deep, "a.scene.json: lists and objects nested deeper than 256 levels"},
      {"a byte string",
       mark + "\xA1\x67"
              "objects\x42"
              "ab",
       "a.scene.json: a byte string, which no field takes"},
      {"a key that is no text", mark + "\xA1\x01\x80", "not a readable cooked scene file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      SceneFile::Parse(c.contents, "a.scene.json", Types());
      ADD_FAILURE() << "no error";
    } catch (const engine::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // Cooking what is cooked changes nothing.
  EXPECT_EQ(SceneFile::Cook(cooked, "a.scene.json"), cooked);
}

// An image as its parts, to lay out by hand what the writer lays out, and to damage.
struct ImageParts {
  // Takes 16 bytes in the image. What size and payload mean depends on the kind: for a text, its
  // length in bytes and where it starts in the characters; for a list or record, the number of
  // members and how far on its block begins; for numbers and booleans, size is 0 and payload holds
  // the value.
  struct Node {
    std::uint8_t kind;
    std::uint32_t size;
    std::uint64_t payload;
  };
  // Takes 12 bytes in the image. key and keySize mark a stretch of the characters, both 0 for an
  // element of a list. node is a distance from the list or record that holds the member, not an
  // index.
  struct Member {
    std::uint32_t key, keySize, node;
  };
  std::vector<Node> nodes;
  std::vector<Member> members;
  std::string characters;

  // Writes the lowest byte first, whatever the byte order of the machine. Put(out, 258, 4) appends
  // 2, 1, 0, 0, since 258 is 1 * 256 + 2.
  static void Put(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
  // Writes the header, the nodes, the members and the characters without a gap or a check. The
  // counts are taken from the vectors, so damage done to the parts leaves them consistent; wrong
  // counts have to be patched into the finished bytes.
  std::string Bytes() const {
    std::string out(engine::scene_detail::kImageMark);
    // The format version, which begins at byte 8 right after the mark. The reader accepts version
    // 1 and names any other number it finds here.
    Put(out, 1, 4);
    Put(out, nodes.size(), 4);
    Put(out, members.size(), 4);
    Put(out, characters.size(), 4);
    for (const Node& node : nodes) {
      // The kind is one byte wide but fills four, so three zero bytes follow it. The reader checks
      // that they are zero.
      Put(out, node.kind, 4);
      Put(out, node.size, 4);
      Put(out, node.payload, 8);
    }
    for (const Member& member : members) {
      Put(out, member.key, 4);
      Put(out, member.keySize, 4);
      Put(out, member.node, 4);
    }
    return out + characters;
  }
};

// The order is part of the image format, as these numbers are written to the bytes: kNull is 0 and
// kRecord is 7. The first number that is no kind is 8, which a damage case uses.
enum Kind : std::uint8_t { kNull, kBoolean, kInteger, kUnsigned, kFloat, kText, kList, kRecord };

// {"objects": [{"name": "Aé", "id": "a"}]}: its nodes depth first in the file's order, each list's or
// record's members in one block, which begins as many members on from the node's own index as its
// payload says, each member's value as many nodes on from its list or record as the member says, each
// text and key once. Nodes begin at byte 24, members at 104 and characters at 152; the image is 169 bytes.
ImageParts SmallImage() {
  // Reading "name" by hand: node 2 is the record with two members, payload 0 puts its block at
  // member 2 + 0, and that member has key 7 with size 4, the text "name". Its node is 1, so the
  // value is node 2 + 1 = 3, a text of 3 bytes from character 11, "Aé". The é counts as two bytes.
  return {{{kRecord, 1, 0}, {kList, 1, 0}, {kRecord, 2, 0}, {kText, 3, 11}, {kText, 1, 16}},
          {{0, 7, 1}, {0, 0, 1}, {7, 4, 1}, {14, 2, 2}},
          "objectsnameA\xC3\xA9"
          "ida"};
}

// Lists in lists, `levels` deep, around null.
std::string NestedLists(std::uint32_t levels) {
  ImageParts parts;
  // List i has the single member i, whose value is the next node: node i + 1. Payload 0 works for
  // each of them because nodes and members advance together. Two levels give the nodes list, list,
  // null.
  for (std::uint32_t i = 0; i < levels; ++i) {
    parts.nodes.push_back({kList, 1, 0});
    parts.members.push_back({0, 0, 1});
  }
  parts.nodes.push_back({kNull, 0, 0});
  return parts.Bytes();
}

// Gives the whole message of the SceneError, or "no error" when the contents are accepted, so that
// a comparison fails with readable text. Exceptions of another type are not caught and fail the
// test.
std::string MessageOf(const std::string& contents) {
  try {
    SceneFile::Parse(contents, "a.scene.json", Types());
  } catch (const engine::SceneError& e) {
    EXPECT_EQ(e.File(), "a.scene.json");
    return e.what();
  }
  return "no error";
}

TEST(SceneImageTest, TheWriterLaysOutTheTreeAsReadFromText) {
  const std::string text = R"({"objects": [{"name": "A\u00e9", "id": "a"}]})";
  // Compares byte for byte, so the writer must produce exactly this order of nodes and characters.
  // A change of layout fails here even if the reader was changed along with it.
  EXPECT_EQ(SceneFile::Cook(text, "a.scene.json"), SmallImage().Bytes());
  EXPECT_EQ(SceneFile::Parse(SmallImage().Bytes(), "a.scene.json", Types()).ObjectCount(), 1u);
  // A member named twice is written once, and the value it lost is left out.
  EXPECT_EQ(
      SceneFile::Cook(R"({"objects": [{"name": [1, 2], "name": "A\u00e9", "id": "a"}]})", "a.scene.json"),
      SmallImage().Bytes());
  // Cooking what is cooked changes nothing, even when it is damaged.
  EXPECT_EQ(SceneFile::Cook(SmallImage().Bytes(), "a.scene.json"), SmallImage().Bytes());
  // 30 bytes are the 24 of the header and 6 of the first node. The mark is whole, so Cook
  // recognises an image and hands it back as it is; finding the damage is left to Parse.
  const std::string damaged = SmallImage().Bytes().substr(0, 30);
  EXPECT_EQ(SceneFile::Cook(damaged, "a.scene.json"), damaged);
}

// The expected bytes follow from the layout. Node n begins at 24 + 16 * n, with its size 4 and its
// payload 8 bytes further; member m begins at 104 + 12 * m, with its key size and its node at the
// same distances. So the size of node 4 is at 88 + 4 = 92, and the node of member 3 at 140 + 8 =
// 148.
TEST(SceneImageTest, EachFaultOfADamagedImageIsNamedAtItsByte) {
  using Parts = ImageParts;
  struct Case {
    const char* what;
    std::string contents;
    std::string message;  // after "a.scene.json: byte "
  };
  // Damages the parts before they are laid out, for faults inside a node, a member or the
  // characters. Each call starts from a fresh image, so cases do not affect one another. Lambdas
  // without captures convert to the plain function pointer it takes.
  auto with = [](void (*damage)(Parts&)) {
    Parts parts = SmallImage();
    damage(parts);
    return parts.Bytes();
  };
  // Overwrites bytes of the finished image without changing its length, for what Bytes() works out
  // itself: the mark, the version, the counts and the zeros after a kind. A literal turned into a
  // string_view ends at its first zero byte, which is why the case that writes zeros passes a
  // std::string of known length.
  auto patched = [](std::size_t at, std::string_view bytes) {
    std::string image = SmallImage().Bytes();
    return image.replace(at, bytes.size(), bytes);
  };
  const std::string image = SmallImage().Bytes();
  const std::string prefix = "not a readable cooked scene file: ";
  // Some numbers are chosen so that careless sums would wrap round and look valid. A text of
  // 4294967295 from character 11 would end at 10 in 32 bits, within the 17 characters. A payload
  // of 18446744073709551614 added to node index 2 gives 0 in 64 bits, a block that exists. Node 2
  // + 4294967295 gives 1 in 32 bits. The reader must refuse them and print the numbers as they
  // stand.
  const Case cases[] = {
      {"cut short in the mark", image.substr(0, 5), "5: " + prefix + "cut short in the header"},
      {"cut short in the header", image.substr(0, 20), "20: " + prefix + "cut short in the header"},
      {"cut short in the nodes", image.substr(0, 50),
       "50: " + prefix + "cut short in the nodes: the header's counts make 169 bytes"},
      {"cut short in the members", image.substr(0, 110),
       "110: " + prefix + "cut short in the members: the header's counts make 169 bytes"},
      {"cut short in the characters", image.substr(0, 168),
       "168: " + prefix + "cut short in the characters: the header's counts make 169 bytes"},
      {"bytes after the characters", image + "xy", "169: " + prefix + "2 bytes after the characters"},
      {"a damaged mark", patched(2, "X"), "2: " + prefix + "the mark of a scene image is damaged"},
      {"another version", patched(8, "\x02"),
       "8: " + prefix + "format version 2, where this host reads version 1"},
      {"no nodes", patched(12, std::string(8, '\0')), "12: " + prefix + "no nodes, not even the root"},
      {"a member too many", patched(16, "\x05"),
       "16: " + prefix + "5 members for 5 nodes, where every node but the root is the value of one"},
      {"a kind out of range", with([](Parts& p) { p.nodes[4].kind = 8; }),
       "88: " + prefix + "node 4: kind 8 is no kind of value"},
      {"bytes after the kind", patched(90, "\x01"),
       "89: " + prefix + "node 4: the bytes after its kind are not zero"},
      {"a size for a number", with([](Parts& p) {
         // The payload 7 is a proper integer, so the size is the one thing wrong with the node.
         p.nodes[4] = {kInteger, 3, 7};
       }),
       "92: " + prefix + "node 4: a size of 3 for a value that has none"},
      {"a payload for null", with([](Parts& p) {
         p.nodes[4] = {kNull, 0, 1};
       }),
       "96: " + prefix + "node 4: a payload for null"},
      {"a boolean neither true nor false", with([](Parts& p) {
         // A boolean is stored as 0 or 1 in the payload, so 2 is the smallest value that is
         // neither.
         p.nodes[4] = {kBoolean, 0, 2};
       }),
       "96: " + prefix + "node 4: a boolean of 2"},
      {"a number no JSON text holds", with([](Parts& p) {
         // As the bits of a double this is infinity: the exponent bits are all set and the
         // fraction is zero. JSON text has no way to write that.
         p.nodes[4] = {kFloat, 0, 0x7FF0000000000000};
       }),
       "96: " + prefix + "node 4: a number that is infinite or not a number"},
      {"a text beyond the characters", with([](Parts& p) { p.nodes[4].payload = 17; }),
       "92: " + prefix + "node 4: a text of 1 from character 17, beyond the 17 characters"},
      {"a text longer than the characters", with([](Parts& p) { p.nodes[3].size = 0xFFFFFFFF; }),
       "76: " + prefix + "node 3: a text of 4294967295 from character 11, beyond the 17 characters"},
      {"a text that ends inside a character", with([](Parts& p) { p.nodes[3].size = 2; }),
       "76: " + prefix + "node 3: a text that begins or ends inside a character"},
      {"a text that begins inside a character", with([](Parts& p) {
         // Character 13 is the second byte of é, whose two bytes stand at 12 and 13, so the text
         // would begin in the middle of it.
         p.nodes[3] = {kText, 1, 13};
       }),
       "76: " + prefix + "node 3: a text that begins or ends inside a character"},
      {"members beyond the members", with([](Parts& p) { p.nodes[2].payload = 1; }),
       "60: " + prefix + "node 2: 2 members from member 2 + 1, beyond the 4 members"},
      {"members far beyond the members", with([](Parts& p) { p.nodes[2].payload = ~std::uint64_t{1}; }),
       "60: " + prefix + "node 2: 2 members from member 2 + 18446744073709551614, beyond the 4 members"},
      {"a key beyond the characters", with([](Parts& p) { p.members[2].keySize = 100; }),
       "128: " + prefix + "member 2: a key of 100 from character 7, beyond the 17 characters"},
      {"a key in a list", with([](Parts& p) { p.members[1].keySize = 1; }),
       "116: " + prefix + "member 1: a key for an element of a list"},
      {"a key named twice", with([](Parts& p) {
         // The key is the same stretch as that of member 2, while the value is still node 4, so
         // the repeated key is the only fault.
         p.members[3] = {7, 4, 2};
       }),
       "140: " + prefix + "member 3: the key 'name' again in the same object"},
      {"a node beyond the nodes", with([](Parts& p) { p.members[3].node = 3; }),
       "148: " + prefix + "member 3: node 2 + 3, beyond the 5 nodes"},
      {"a node far beyond the nodes", with([](Parts& p) { p.members[3].node = 0xFFFFFFFF; }),
       "148: " + prefix + "member 3: node 2 + 4294967295, beyond the 5 nodes"},
      {"a list or record as its own member", with([](Parts& p) { p.members[3].node = 0; }),
       "148: " + prefix + "member 3: node 2 + 0, which does not come after its list or object"},
      {"the root as a member", with([](Parts& p) { p.members[0].node = 0; }),
       "112: " + prefix + "member 0: node 0 + 0, which does not come after its list or object"},
      {"a node reached twice", with([](Parts& p) { p.members[3].node = 1; }),
       "148: " + prefix + "member 3: node 2 + 1, which is already the value of a member"},
      {"a node reached by no member", with([](Parts& p) { p.nodes[2].size = 1; }),
       "88: " + prefix + "node 4 is the value of no member"},
      {"a byte that is no UTF-8", with([](Parts& p) { p.characters[16] = '\xFF'; }),
       "168: " + prefix + "the characters are not UTF-8"},
      {"a surrogate", with([](Parts& p) { p.characters.replace(11, 3, "\xED\xA0\x80"); }),
       "163: " + prefix + "the characters are not UTF-8"},
      {"an overlong form", with([](Parts& p) { p.characters.replace(12, 2, "\xC1\xA9"); }),
       "164: " + prefix + "the characters are not UTF-8"},
      {"nested too deep", NestedLists(257),
       std::to_string(24 + 256 * 16) + ": " + prefix + "lists and objects nested deeper than 256 levels"},
  };
  // The whole message is compared here, unlike the fragments used for faults in text. Bytes in the
  // characters are counted from 152: an error at character 11 is byte 163, one at character 16 is
  // byte 168.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MessageOf(c.contents), "a.scene.json: byte " + c.message);
  }
  // As deep as text may nest, an image is read, and then checked.
  EXPECT_EQ(MessageOf(NestedLists(256)), "a.scene.json: a scene file is an object {\"objects\": [...]}");
}

// Vectors that held a tree before, the same or another, are filled as empty ones are.
TEST(SceneImageTest, AnImageIsReadIntoVectorsThatHeldATree) {
  std::vector<engine::scene_detail::Node> nodes;
  std::vector<engine::scene_detail::Member> members;
  std::vector<char> characters;
  // The same image comes twice, then a smaller one, so the vectors first hold a tree of equal size
  // and then have to shrink from five nodes to three.
  for (const std::string& image : {SmallImage().Bytes(), SmallImage().Bytes(), NestedLists(2)}) {
    engine::scene_detail::ReadImage(image, nodes, members, characters);
  }
  ASSERT_EQ(nodes.size(), 3u);
  // Members point straight at nodes in the vector. After being filled again they must point into
  // the present contents, each list at the node after it.
  EXPECT_EQ(nodes[0].begin()->value, &nodes[1]);
  EXPECT_EQ(nodes[1].begin()->value, &nodes[2]);
  EXPECT_TRUE(nodes[2].kind == engine::scene_detail::Node::Kind::Null);
}

// Past a few members, a record's keys are told apart another way, with the same result.
TEST(SceneImageTest, AKeyNamedTwiceInALargeRecordIsFound) {
  ImageParts parts;
  // Node 0 is the record and its block begins at member 0. The values are the nodes 1 to 40, so
  // member i has the distance i + 1.
  parts.nodes.push_back({kRecord, 40, 0});
  for (std::uint32_t i = 0; i < 40; ++i) {
    parts.nodes.push_back({kNull, 0, 0});
    // Each key is two characters long, so key i starts at 2 * i: kA at 0, kB at 2 and so on up to
    // kh at 78. They differ from one another until the test makes two pairs equal.
    parts.members.push_back({2 * i, 2, i + 1});
    parts.characters += "k" + std::string(1, static_cast<char>('A' + i));
  }
  // Undamaged, the image is read in full and fails only later, because a scene file has no member
  // kA. This shows that the large record itself was accepted.
  EXPECT_EQ(MessageOf(parts.Bytes()), "a.scene.json: /kA: unknown member 'kA'; a scene file has objects");
  // Two keys are repeated, and the pair with the higher numbers is damaged first. The reader has
  // to name the repeat that comes first in the image: member 25, which now has the key of member
  // 3, 'kD'. Its byte is 24 + 41 * 16 + 25 * 12 = 980.
  parts.members[31].key = parts.members[17].key;
  parts.members[25].key = parts.members[3].key;
  EXPECT_EQ(MessageOf(parts.Bytes()),
            "a.scene.json: byte " + std::to_string(24 + 41 * 16 + 25 * 12) +
                ": not a readable cooked scene file: member 25: the key 'kD' again in the same object");
}

TEST(SceneTypesTest, DeclarationsAreCheckedAndContinued) {
  // A table of its own, because the test makes declarations that are refused and the shared one
  // from Types() already holds these types.
  engine::SceneTypes types;
  types.ComponentType<Plain>("Plain").Field("value", &Plain::value);
  // Asking again continues the declaration; a field declared again replaces the first.
  types.ComponentType<Plain>("Plain").Field("value", &Plain::value);
  EXPECT_EQ(types.FindComponent("Plain")->FieldNames(), (std::vector<std::string>{"value"}));
  // Names and types belong together one to one: a name cannot be given to a second type, nor, in
  // the next check, a type to a second name.
  EXPECT_THROW(types.ComponentType<Sample>("Plain"), std::logic_error);
  EXPECT_THROW(types.ComponentType<Plain>("Other"), std::logic_error);
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // argument in two.
  EXPECT_THROW((types.ComponentType<Derived, Base>("Derived")), std::logic_error);  // Base not declared

  engine::World world;
  SceneObject& object = world.CreateSceneObject("A");
  // Add returns the component it made through a more general type. The cast of a pointer yields
  // null when the component is no Plain, where a cast of a reference would throw.
  EXPECT_NE(dynamic_cast<Plain*>(&types.Add(object, "Plain")), nullptr);
  // A Transform can be named in a file to set its fields but cannot be added to an object; the
  // refusal has the same type as the one for an unknown name.
  EXPECT_THROW(types.Add(object, "Transform"), std::invalid_argument);
  EXPECT_THROW(types.Add(object, "Nope"), std::invalid_argument);
}

}  // namespace
