/*
 * Tests three helpers for engine objects: a singleton made on first use, a null check that sees
 * destroyed objects, and a component that keeps its object alive. Each test creates a World first,
 * because the objects live in it and scene loads and destruction go through it.
 */
#include <gtest/gtest.h>

#include "engine/world.h"
#include "luahost/engine_object_extension.h"
#include "luahost/hot_reload_helper.h"
#include "luahost/scene_singleton.h"

namespace {

// Supplies both things the singleton can pick up from a type: a TypeName, used as the object's
// name, and an init hook, counted here.
class CountingService : public engine::Behaviour {
 public:
  static constexpr const char* TypeName = "Zerun.Common.CountingService";
  void OnSingletonInit() { ++inits; }
  int inits = 0;
};

namespace services {
// Has neither TypeName nor hook, so the object's name is derived from the C++ type, with dots
// between the namespaces.
class PlainService : public engine::Behaviour {};
}  // namespace services
using services::PlainService;

TEST(SceneSingleton, MakesOneInstanceOnItsOwnPersistentObject) {
  engine::World world;
  CountingService& first = SceneSingleton<CountingService>::Instance();
  EXPECT_EQ(&SceneSingleton<CountingService>::GetInstance(), &first);
  // Still 1 after two lookups: the hook runs when the instance is made, not on each access.
  EXPECT_EQ(first.inits, 1);
  EXPECT_EQ(first.GetSceneObject().Name(), "Zerun.Common.CountingService");
  EXPECT_TRUE(first.GetSceneObject().IsDontDestroyOnLoad());

  world.LoadScene();  // survives scene loads
  EXPECT_EQ(&SceneSingleton<CountingService>::Instance(), &first);

  // The reference first is dead from here on. The next lookup makes a new instance, whose own
  // count starts from zero.
  world.DestroyImmediate(first.GetSceneObject());
  CountingService& second = SceneSingleton<CountingService>::Instance();
  EXPECT_EQ(second.inits, 1);
  EXPECT_EQ(world.FindObjectsOfType<CountingService>().size(), 1u);
}

TEST(SceneSingleton, TypesWithoutInitHookAreMadeAsWell) {
  engine::World world;
  PlainService& service = SceneSingleton<PlainService>::Instance();
  EXPECT_TRUE(service.GetSceneObject().IsDontDestroyOnLoad());
  EXPECT_EQ(service.GetSceneObject().Name(), "(anonymous namespace).services.PlainService");
  world.DestroyImmediate(service.GetSceneObject());
}

TEST(EngineObjectExtension, IsNullForAbsentAndDestroyedObjects) {
  engine::World world;
  EXPECT_TRUE(EngineObjectExtension::IsNull(nullptr));
  engine::SceneObject& object = world.CreateSceneObject("x");
  engine::Ref<engine::Object> ref(&object);
  EXPECT_FALSE(EngineObjectExtension::IsNull(ref));
  world.Destroy(object);
  // The null check follows a step of the world; nothing is asserted about the time between Destroy
  // and that step.
  world.Step(0.1f);
  EXPECT_TRUE(EngineObjectExtension::IsNull(ref));
}

TEST(HotReloadHelper, KeepsItsObjectAcrossSceneLoads) {
  engine::World world;
  engine::SceneObject& object = world.CreateSceneObject("hot reload");
  // Adding the component is enough; the test never marks the object as persistent itself.
  object.AddComponent<HotReloadHelper>().Code = "return 1";
  world.LoadScene();
  EXPECT_EQ(world.Find("hot reload"), &object);
}

}  // namespace
