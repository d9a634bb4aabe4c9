/*
 * Loads the boot scene's JSON text into a world and checks the result from outside: which object
 * the view's references point to, what is shown, and which roots and global instances exist.
 * Faulty scenes are made by parsing the real text, changing one spot and dumping it again, so that
 * the rest of the file stays valid and the error can come from that spot alone. A refused file
 * must name the place of the fault and leave the world without roots. One test builds just the
 * canvas, to check in what order the notice button runs its listeners.
 */
#include "boot/boot_scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "boot/boot_world.h"
#include "engine/scene/scene_error.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "luahost/lua_manager.h"
#include "net/http_client.h"
#include "update/code_updater.h"

namespace {

using Refs = InitView::References;

// Brings references of different types down to the scene object behind them, so that one table can
// compare them. An unset reference gives null, which PathOf turns into "(missing)", so it shows up
// as a failed comparison and not as a crash.
template <class T>
const engine::SceneObject* ObjectOf(const engine::Ref<T>& reference) {
  if (!reference) return nullptr;
  // Decided at compile time: for T = SceneObject the component branch is not instantiated, so
  // GetSceneObject need not exist there.
  if constexpr (std::is_same_v<T, engine::SceneObject>) {
    return reference.Get();
  } else {
    return &reference->GetSceneObject();
  }
}

// "Canvas/Notice Window/Title": the object's place in the world.
std::string PathOf(const engine::SceneObject* object) {
  if (object == nullptr) return "(missing)";
  std::string path = object->Name();
  // Climbs to the root and puts each parent's name in front: "Title", then "Notice Window/Title",
  // then "Canvas/Notice Window/Title".
  for (const engine::Transform* up = object->GetTransform().Parent(); up != nullptr; up = up->Parent())
    path = up->GetSceneObject().Name() + "/" + path;
  return path;
}

// The boot scene file with one change.
std::string Edited(const std::function<void(nlohmann::ordered_json&)>& edit) {
  // Parsed afresh on each call, so edits of different cases never add up. The ordered JSON type
  // keeps the members in the file's order.
  auto document = nlohmann::ordered_json::parse(boot::BootSceneText());
  edit(document);
  return document.dump(2);
}

// Returns a reference into the document, so the caller edits it in place. An unknown id throws, as
// a case whose edit hit nothing would otherwise load an unchanged file.
nlohmann::ordered_json& Object(nlohmann::ordered_json& document, const std::string& id) {
  for (auto& object : document["objects"]) {
    if (object.value("id", "") == id) return object;
  }
  throw std::invalid_argument("no object " + id);
}

class BootSceneTest : public boot_test::BootWorld {};

TEST_F(BootSceneTest, TheFileGivesTheViewEveryReferenceToItsObject) {
  const boot::BootScene scene =
      boot::LoadBootScene(world, boot::BootSceneText(), "Boot.scene.json", "taptap");
  const Refs& refs = scene.view.Refs();
  EXPECT_EQ(scene.view.MissingReference(), nullptr);
  struct Case {
    const char* field;
    const engine::SceneObject* object;
    const char* path;
  };
  // The screen adapt mask has left the canvas: the awake view made it a root.
  for (const Case& c : {
           Case{"retryWindowGo", ObjectOf(refs.retryWindowGo), "Canvas/Notice Window"},
           Case{"errorTitleText", ObjectOf(refs.errorTitleText), "Canvas/Notice Window/Title"},
           Case{"errorInfoText", ObjectOf(refs.errorInfoText), "Canvas/Notice Window/Info"},
           Case{"retryConfirmButton", ObjectOf(refs.retryConfirmButton), "Canvas/Notice Window/Confirm"},
           Case{"retryConfirmButtonText", ObjectOf(refs.retryConfirmButtonText),
                "Canvas/Notice Window/Confirm/Label"},
           Case{"loadingGo", ObjectOf(refs.loadingGo), "Canvas/Loading"},
           Case{"loadingMask", ObjectOf(refs.loadingMask), "Canvas/Loading Mask"},
           Case{"loadingSlider", ObjectOf(refs.loadingSlider), "Canvas/Loading Mask/Slider"},
           Case{"loadingSliderEffect", ObjectOf(refs.loadingSliderEffect),
                "Canvas/Loading Mask/Slider/Effect"},
           Case{"progressText", ObjectOf(refs.progressText), "Canvas/Loading Mask/Progress"},
           Case{"loadingText", ObjectOf(refs.loadingText), "Canvas/Loading Text"},
           Case{"tipText", ObjectOf(refs.tipText), "Canvas/Tip"},
           Case{"loadFinishGO", ObjectOf(refs.loadFinishGO), "Canvas/Load Finish"},
           Case{"ScreenAdaptMask", ObjectOf(refs.ScreenAdaptMask), "Screen Adapt Mask"},
           Case{"healthAdviceGO", ObjectOf(refs.healthAdviceGO), "Canvas/Health Advice"},
       }) {
    EXPECT_EQ(PathOf(c.object), c.path) << c.field;
  }

  // Shown and hidden as a start begins: the loading object, no bar, no window; the advice shows.
  EXPECT_TRUE(refs.loadingGo->ActiveInHierarchy());
  // The hidden objects are asked for their own switch: ActiveInHierarchy would also be false under
  // a hidden parent and say nothing about the object itself.
  EXPECT_FALSE(refs.loadingMask->ActiveSelf());
  EXPECT_FALSE(refs.retryWindowGo->ActiveSelf());
  EXPECT_FALSE(refs.loadFinishGO->ActiveSelf());
  // Depends on the "taptap" passed to the loader; a canvas built for "google" has the advice
  // hidden.
  EXPECT_TRUE(refs.healthAdviceGO->GetSceneObject().ActiveSelf());
  EXPECT_EQ(refs.loadingText->GetText(), "Updating") << "the view is awake";

  // The roots in the file's order, the screen adapt mask taken out as the canvas woke, found where their
  // users look them up, and nothing else.
  std::vector<std::string> roots;
  for (const engine::SceneObject* root : world.RootObjects()) roots.push_back(root->Name());
  // Comparing the whole list checks the order and also catches an extra root.
  EXPECT_EQ(roots, (std::vector<std::string>{"Canvas", "Screen Adapt Mask", "Lua Manager", "Http Client"}));
  // Addresses are compared here, since the global instances must be the very objects of this scene
  // and not merely be set.
  EXPECT_EQ(InitView::Instance(), &scene.view);
  EXPECT_EQ(CodeUpdater::Instance(), &scene.updater);
  EXPECT_EQ(LuaManager::Instance.Get(), &scene.lua);
  EXPECT_EQ(Zerun::Net::HttpClient::Instance(), &scene.httpClient);
  EXPECT_EQ(scene.httpClient.timeoutMs, 600000);
  EXPECT_FALSE(scene.lua.dev);
}

// The scene's own listener is a persistent one, the retry action is added at run time. The
// persistent one must run first and hide the window, so the action finds it closed and is free to
// open it again.
TEST_F(BootSceneTest, TheNoticeButtonClosesItsWindowBeforeWhatCodeAdded) {
  InitView& view = boot::BuildBootCanvas(world, "google");
  // Starts as true so that the test also fails if the callback never runs.
  bool shownWhenRetried = true;
  view.SetRetryCallback([&] { shownWhenRetried = view.Refs().retryWindowGo->ActiveSelf(); });
  // Counted after the retry action was added, so the 1 also shows that such an action does not
  // count as persistent.
  EXPECT_EQ(view.Refs().retryConfirmButton->onClick.PersistentListenerCount(), 1U);
  EXPECT_TRUE(view.Refs().retryConfirmButton->Press());
  EXPECT_FALSE(shownWhenRetried);
}

TEST_F(BootSceneTest, AFaultyBootSceneNamesTheFileTheObjectAndTheFieldAndLeavesNothing) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> named;
  };
  // The edits rely on positions in the file: InitView is the first component of the first object,
  // and LuaManager is the second component of the object with the id "luaManager". Moving them
  // means changing the indexes and the expected paths together.
  const std::vector<Case> cases = {
      {"a missing reference",
       Edited([](auto& d) { d["objects"][0]["components"][0]["fields"].erase("loadingSlider"); }),
       {"Boot.scene.json: /objects/0/components/0/fields", "object 'Canvas' (id 'canvas')",
        "InitView.loadingSlider", "the reference is missing"}},
      {"a reference to the wrong type",
       Edited([](auto& d) {
         // The field exists here, so the message can point at the field itself; for a missing
         // reference the path ends at "fields".
         d["objects"][0]["components"][0]["fields"]["loadingSlider"] = {{"ref", "progress"},
                                                                        {"component", "Image"}};
       }),
       {"Boot.scene.json: /objects/0/components/0/fields/loadingSlider", "InitView.loadingSlider"}},
      {"an unknown field",
       Edited([](auto& d) { Object(d, "httpClient")["components"][0]["fields"]["timeout"] = 5; }),
       {"Boot.scene.json", "object 'Http Client' (id 'httpClient')", "timeout"}},
      {"a missing root",
       Edited([](auto& d) {
         auto& objects = d["objects"];
         // Relies on 'Http Client' being the last object of the file. An object added behind it
         // would be removed instead.
         objects.erase(objects.end() - 1);
       }),
       {"Boot.scene.json: /objects", "no root object 'Http Client'"}},
      {"a root without its component",
       Edited([](auto& d) { Object(d, "luaManager")["components"].erase(1); }),
       {"Boot.scene.json: /objects/", "(object 'Lua Manager')", "has no LuaManager"}},
  };
  for (const Case& c : cases) {
    try {
      boot::LoadBootScene(world, c.text, "Boot.scene.json");
      // Reached when the load did not throw. ADD_FAILURE records this and lets the remaining cases
      // run, where FAIL would leave the test.
      ADD_FAILURE() << c.what << ": loaded";
    } catch (const engine::SceneError& e) {
      for (const std::string& part : c.named)
        EXPECT_NE(std::string(e.what()).find(part), std::string::npos)
            << c.what << ": " << e.what() << " does not name " << part;
    }
    // The cases share one world, so anything left behind would spoil the next one; checking here
    // ties it to the case that caused it.
    EXPECT_TRUE(world.RootObjects().empty()) << c.what << ": something of the scene stayed";
  }
}

}  // namespace
