// Transforms: the tree, paths, and local against world position, rotation and scale.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/world.h"

namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;
using engine::World;

// Compares with an absolute tolerance per component, because turns through sines and cosines leave
// small float errors in values such as 0.
void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Compares by angle because a quaternion and its negation are the same rotation, which a
// comparison of components would call different.
void ExpectSameRotation(Quaternion actual, Quaternion expected) {
  EXPECT_LT(Quaternion::Angle(actual, expected), 0.01f);
}

class TransformTest : public ::testing::Test {
 protected:
  World world;
  // At (1, 0, 0), turned 90 degrees about Y, scaled by 2.
  Transform& Parent() {
    // The turn takes +X to -Z. With the scale of 2, a local (x, y, z) therefore lands at (1 + 2z,
    // 2y, -2x) in the world, which is where the expected numbers below come from.
    Transform& parent = world.CreateSceneObject("parent").GetTransform();
    parent.SetLocalPosition({1, 0, 0});
    parent.SetLocalEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    return parent;
  }
};

// Two turns of 90 degrees about Y add up to 180, and the scales multiply per axis: 2 times (1, 3,
// 1) is (2, 6, 2). The last check goes to world space and back, so the inverse must undo position,
// rotation and the uneven scale.
TEST_F(TransformTest, WorldValuesComposeDownTheTree) {
  Transform& parent = Parent();
  Transform& child = world.CreateSceneObject("child", &parent.GetSceneObject()).GetTransform();
  child.SetLocalPosition({1, 0, 0});
  child.SetLocalEulerAngles({0, 90, 0});
  child.SetLocalScale({1, 3, 1});

  // One unit along the parent's X is two world units along -Z.
  ExpectNear(child.Position(), {1, 0, -2});
  ExpectSameRotation(child.Rotation(), Quaternion::Euler(0, 180, 0));
  ExpectNear(child.EulerAngles(), {0, 180, 0});
  ExpectNear(child.LossyScale(), {2, 6, 2});
  ExpectNear(child.InverseTransformPoint(child.TransformPoint({0.5f, 1, -2})), {0.5f, 1, -2});
}

// The parent is already moved, turned and scaled, so the setters must convert through all three.
// The position is checked after the rotation is set, which shows that turning the child does not
// move it.
TEST_F(TransformTest, WorldSettersFindTheLocalValues) {
  Transform& parent = Parent();
  Transform& child = world.CreateSceneObject("child", &parent.GetSceneObject()).GetTransform();
  child.SetPosition({3, 4, 5});
  child.SetRotation(Quaternion::Euler(10, 20, 30));
  ExpectNear(child.Position(), {3, 4, 5});
  ExpectSameRotation(child.Rotation(), Quaternion::Euler(10, 20, 30));
  // (3, 4, 5) is (2, 4, 5) from the parent: turned back, (-5, 4, 2); unscaled, (-2.5, 2, 1).
  ExpectNear(child.LocalPosition(), {-2.5f, 2, 1});
}

TEST_F(TransformTest, SetParentKeepsTheWorldOrTheLocalValues) {
  Transform& parent = Parent();
  Transform& kept_world = world.CreateSceneObject("world").GetTransform();
  Transform& kept_local = world.CreateSceneObject("local").GetTransform();
  for (Transform* t : {&kept_world, &kept_local}) {
    t->SetLocalPosition({0, 5, 0});
    t->SetLocalEulerAngles({0, 0, 45});
    t->SetLocalScale({4, 4, 4});
  }

  // Keeps the world values by default. The world scale of 4 under a parent scaled by 2 becomes a
  // local scale of 2.
  kept_world.SetParent(&parent);
  ExpectNear(kept_world.Position(), {0, 5, 0});
  ExpectSameRotation(kept_world.Rotation(), Quaternion::Euler(0, 0, 45));
  ExpectNear(kept_world.LossyScale(), {4, 4, 4});
  ExpectNear(kept_world.LocalScale(), {2, 2, 2});

  // With false the local values stay and the world ones change: a local y of 5 is doubled to 10,
  // and x comes from the parent's 1.
  kept_local.SetParent(&parent, false);
  ExpectNear(kept_local.LocalPosition(), {0, 5, 0});
  ExpectNear(kept_local.Position(), {1, 10, 0});

  // Without a parent, local and world values are the same, so the original 5 and 4 come back. Only
  // kept_local is left under the parent.
  kept_world.SetParent(nullptr);
  ExpectNear(kept_world.LocalPosition(), {0, 5, 0});
  ExpectNear(kept_world.LocalScale(), {4, 4, 4});
  EXPECT_EQ(kept_world.Parent(), nullptr);
  EXPECT_EQ(parent.ChildCount(), 1);
}

// Keeping the world position would mean dividing x by a scale of 0. The local value must come out
// finite instead, and multiplied by 0 it puts the child at x = 0, while y and z keep their 3.
TEST_F(TransformTest, AZeroScaledParentFlattensInsteadOfBreaking) {
  Transform& parent = world.CreateSceneObject("flat").GetTransform();
  parent.SetLocalScale({0, 1, 1});
  Transform& child = world.CreateSceneObject("child").GetTransform();
  child.SetLocalPosition({3, 3, 3});
  child.SetParent(&parent);
  Vector3 local = child.LocalPosition();
  EXPECT_TRUE(std::isfinite(local.x) && std::isfinite(child.LocalScale().x));
  ExpectNear(child.Position(), {0, 3, 3});
}

TEST_F(TransformTest, ChildrenPathsAndSiblingOrder) {
  SceneObject& root = world.CreateSceneObject("root");
  SceneObject& a = world.CreateSceneObject("a", &root);
  SceneObject& b = world.CreateSceneObject("b", &root);
  SceneObject& deep = world.CreateSceneObject("deep", &a);
  // Makes the lookup below cross an inactive object, which Find must still return.
  deep.SetActive(false);
  Transform& t = root.GetTransform();

  EXPECT_EQ(t.ChildCount(), 2);
  EXPECT_EQ(&t.GetChild(1), &b.GetTransform());
  EXPECT_THROW(t.GetChild(2), std::out_of_range);
  EXPECT_THROW(t.GetChild(-1), std::out_of_range);
  EXPECT_EQ(t.Find("a/deep"), &deep.GetTransform());
  EXPECT_EQ(t.Find("b"), &b.GetTransform());
  EXPECT_EQ(t.Find("a/missing"), nullptr);
  // Find follows the path one level at a time from the direct children and does not search deeper,
  // so a grandchild needs its full path.
  EXPECT_EQ(t.Find("deep"), nullptr);
  EXPECT_EQ(t.Find(""), nullptr);
  EXPECT_EQ(t.Find("a/"), nullptr);
  EXPECT_EQ(&deep.GetTransform().Root(), &t);
  EXPECT_TRUE(deep.GetTransform().IsChildOf(t));
  EXPECT_FALSE(t.IsChildOf(deep.GetTransform()));

  // Moving b to the front pushes a from index 0 to 1. An index past the end, such as 99, is cut
  // back to the last place, which is 1 with two children.
  b.GetTransform().SetSiblingIndex(0);
  EXPECT_EQ(&t.GetChild(0), &b.GetTransform());
  EXPECT_EQ(a.GetTransform().SiblingIndex(), 1);
  b.GetTransform().SetSiblingIndex(99);
  EXPECT_EQ(b.GetTransform().SiblingIndex(), 1);
}

// Tries both a descendant and the transform itself as the new parent. The two checks at the end
// show that a refused call leaves the tree as it was.
TEST_F(TransformTest, RefusesCycles) {
  SceneObject& root = world.CreateSceneObject("root");
  SceneObject& child = world.CreateSceneObject("child", &root);
  EXPECT_THROW(root.GetTransform().SetParent(&child.GetTransform()), std::invalid_argument);
  EXPECT_THROW(root.GetTransform().SetParent(&root.GetTransform()), std::invalid_argument);
  EXPECT_EQ(child.GetTransform().Parent(), &root.GetTransform());
  EXPECT_EQ(root.GetTransform().Parent(), nullptr);
}

// The child's own flag stays true while an inactive ancestor overrides it. Detaching the child
// makes it active again without a call to SetActive on it.
TEST_F(TransformTest, ActiveInHierarchyFollowsTheParents) {
  SceneObject& root = world.CreateSceneObject("root");
  SceneObject& child = world.CreateSceneObject("child", &root);
  root.SetActive(false);
  EXPECT_TRUE(child.ActiveSelf());
  EXPECT_FALSE(child.ActiveInHierarchy());
  child.GetTransform().SetParent(nullptr);
  EXPECT_TRUE(child.ActiveInHierarchy());
}

TEST_F(TransformTest, DestroyingAChildDetachesIt) {
  SceneObject& root = world.CreateSceneObject("root");
  SceneObject& child = world.CreateSceneObject("child", &root);
  world.CreateSceneObject("grandchild", &child);
  world.Destroy(child);
  world.Step(0.01f);
  EXPECT_EQ(root.GetTransform().ChildCount(), 0);
  // The grandchild must go with its parent; if it were merely detached it would turn up here as a
  // second root.
  EXPECT_EQ(world.RootObjects(), (std::vector<SceneObject*>{&root}));
}

// World values are kept between reads; every change above a transform must still reach it.
TEST_F(TransformTest, WorldValuesFollowEveryChangeAboveThem) {
  Transform& root = world.CreateSceneObject("root").GetTransform();
  Transform& middle = world.CreateSceneObject("middle", &root.GetSceneObject()).GetTransform();
  Transform& leaf = world.CreateSceneObject("leaf", &middle.GetSceneObject()).GetTransform();
  middle.SetLocalPosition({1, 0, 0});
  leaf.SetLocalPosition({1, 0, 0});
  // This first read gives the leaf a stored world value, so each change that follows has something
  // outdated to replace.
  ExpectNear(leaf.Position(), {2, 0, 0});

  root.SetLocalPosition({0, 10, 0});
  ExpectNear(leaf.Position(), {2, 10, 0});
  // The offset of (2, 0, 0) from the root turns to (0, 0, -2), and the scale of 3 set next
  // stretches it to (0, 0, -6). The root's own height of 10 is not affected.
  root.SetLocalEulerAngles({0, 90, 0});
  ExpectNear(leaf.Position(), {0, 10, -2});
  root.SetLocalScale({3, 3, 3});
  ExpectNear(leaf.Position(), {0, 10, -6});
  ExpectNear(leaf.LossyScale(), {3, 3, 3});
  ExpectNear(leaf.InverseTransformPoint({0, 10, -6}), {0, 0, 0});

  Transform& other = world.CreateSceneObject("other").GetTransform();
  other.SetLocalPosition({0, 0, 100});
  // The middle keeps its local (1, 0, 0), so the leaf is at x = 1 + 1 below the new parent at z =
  // 100. The old root's turn and scale must drop out, though neither the leaf nor its local values
  // changed.
  middle.SetParent(&other, false);
  ExpectNear(leaf.Position(), {2, 0, 100});
  ExpectSameRotation(leaf.Rotation(), Quaternion::Identity());
  other.SetPosition({5, 5, 5});
  ExpectNear(leaf.Position(), {7, 5, 5});
  // Detaching keeps the world place, so the middle's local position becomes (6, 5, 5) and the leaf
  // stays at x = 7.
  middle.SetParent(nullptr);
  ExpectNear(leaf.Position(), {7, 5, 5});
  other.SetLocalPosition({0, 0, 0});
  ExpectNear(leaf.Position(), {7, 5, 5});  // no longer below it
}

// Far deeper than the stack: leaves added one by one to the end of a chain. Each addition costs the same
// however long the chain (bench/engine measures that); here it must simply work all the way down.
TEST(TransformChainTest, AChainDeeperThanTheStackWorksLikeAnyTree) {
  // Keeps a net count: it goes up on enabling and down on disabling, so a call that is left out or
  // made twice shows as a wrong total.
  struct Counted : engine::Behaviour {
    int* enabled;
    explicit Counted(int* count) : enabled(count) {}
    void OnEnable() override { ++*enabled; }
    void OnDisable() override { --*enabled; }
  };
  // Root, Position, SetParent, SetActive and DestroyImmediate below may each have to deal with the
  // whole chain, so none of them can afford a nested call per link.
  constexpr int kDepth = 100'000;
  World world;
  int enabled = 0;
  std::vector<Transform*> chain;
  chain.reserve(kDepth);
  for (int i = 0; i < kDepth; ++i) {
    // Every link ends up at x = i: the even ones keep their world place, the odd ones their local one.
    SceneObject& link = world.CreateSceneObject("link");
    bool keepWorld = i % 2 == 0;
    // An even link is placed at i in the world and keeps that place when attached. An odd one has
    // local x = 1 and adds it to its parent's i - 1.
    link.GetTransform().SetLocalPosition({keepWorld ? static_cast<float>(i) : 1.0f, 0, 0});
    if (i % 100 == 0) link.AddComponent<Counted>(&enabled);
    if (!chain.empty()) link.GetTransform().SetParent(chain.back(), keepWorld);
    chain.push_back(&link.GetTransform());
  }
  EXPECT_EQ(chain.back()->Root().GetSceneObject().Name(), "link");
  EXPECT_EQ(&chain.back()->Root(), chain.front());
  // Whole numbers of this size are exact in float, so no tolerance is needed. The last index,
  // 99999, is odd, which is why its local x is 1.
  EXPECT_EQ(chain.back()->Position(), Vector3(kDepth - 1, 0, 0));
  EXPECT_EQ(chain.back()->LocalPosition(), Vector3(1, 0, 0));
  // The cycle shows only after walking from the last link all the way up to the first.
  EXPECT_THROW(chain.front()->SetParent(chain.back()), std::invalid_argument);

  // Every hundredth link from 0 to 99900 carries a counter, which makes 1000. Switching off only
  // the top link must disable all of them, and switching it on again must bring back exactly as
  // many.
  EXPECT_EQ(enabled, kDepth / 100);
  chain.front()->GetSceneObject().SetActive(false);
  EXPECT_EQ(enabled, 0);
  EXPECT_FALSE(chain.back()->GetSceneObject().ActiveInHierarchy());
  chain.front()->GetSceneObject().SetActive(true);
  EXPECT_EQ(enabled, kDepth / 100);
  // Destroying the top link takes the whole chain with it and disables each counter on the way,
  // within the call and without a Step.
  world.DestroyImmediate(chain.front()->GetSceneObject());
  EXPECT_EQ(enabled, 0);
  EXPECT_TRUE(world.RootObjects().empty());
}

}  // namespace
