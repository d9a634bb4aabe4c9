/*
 * Hands the registrar functions of the subsystems to two shared tables, one for Lua exports and
 * one for scene types. Each function keeps its own static flag, so either can be called again, or
 * without the other, and the later calls return at once. Writing the definition file needs only
 * the Lua exports, while a game run calls both before it creates its world and builds the boot
 * scene. A subsystem that gains Lua exports or scene types adds its registrar to the matching list
 * here.
 */
#include "host/host_exports.h"

#include "board/board_lua.h"
#include "board/components/bookkeeping_components_lua.h"
#include "board/components/bookkeeping_scene_types.h"
#include "boot/boot_lua.h"
#include "boot/boot_scene_types.h"
#include "diagnostics/diagnostics_lua.h"
#include "engine/animation/animation_scene_types.h"
#include "engine/lua/animation_lua.h"
#include "engine/lua/engine_lua.h"
#include "engine/scene/scene_types.h"
#include "engine/ui/ui_scene_types.h"
#include "lua/exports.h"
#include "luahost/events/events_lua.h"
#include "luahost/events/events_scene_types.h"
#include "luahost/lua_export_config.h"
#include "luahost/luahost_lua.h"
#include "luahost/luahost_scene_types.h"
#include "net/net_lua.h"
#include "net/net_scene_types.h"
#include "net/web_socket_lua.h"
#include "platform/android/platform_android_lua.h"
#include "platform/platform_lua.h"
#include "presentation/animation/animation_lua.h"
#include "presentation/camera/camera_lua.h"
#include "presentation/motion_scene_types.h"
#include "presentation/presentation_lua.h"
#include "presentation/presentation_scene_types.h"
#include "storage/storage_lua.h"
#include "tween/tween_lua.h"
#include "update/update_scene_types.h"

namespace host {

void RegisterAllLuaExports() {
  static bool registered = false;
  if (registered) return;
  // Set before the registrars are handed over, not after, so a call made while the list is being
  // worked through returns instead of starting it again.
  registered = true;
  lua::Exports& exports = lua::HostExports();
  // A new registrar goes anywhere in this list, but above the export configuration at its end.
  exports.Register(&RegisterEngineLua);
  exports.Register(&RegisterEngineAnimationLua);
  exports.Register(&RegisterLuaHostLua);
  exports.Register(&RegisterBootLua);
  exports.Register(&RegisterStorageLua);
  exports.Register(&RegisterDiagnosticsLua);
  exports.Register(&RegisterBoardLua);
  exports.Register(&RegisterBookkeepingComponentsLua);
  exports.Register(&RegisterNetLua);
  exports.Register(&RegisterWebSocketLua);
  exports.Register(&RegisterTweenLua);
  exports.Register(&RegisterPlatformLua);
  exports.Register(&RegisterPlatformAndroidLua);
  exports.Register(&RegisterLuaHostEventsLua);
  exports.Register(&RegisterPresentationLua);
  exports.Register(&RegisterPresentationAnimationLua);
  exports.Register(&RegisterPresentationCameraLua);
  // Last, so that nothing a registrar adds escapes it.
  LuaExportConfig::Apply(exports);
}

void RegisterAllSceneTypes() {
  static bool registered = false;
  if (registered) return;
  // A flag separate from the one for Lua exports: filling one table says nothing about the other.
  registered = true;
  engine::SceneTypes& types = engine::SceneTypes::Default();
  types.Register(&engine::RegisterUiSceneTypes);
  types.Register(&RegisterLuaHostSceneTypes);
  types.Register(&RegisterLuaHostEventsSceneTypes);
  types.Register(&RegisterBookkeepingSceneTypes);
  types.Register(&RegisterPresentationSceneTypes);
  types.Register(&engine::RegisterAnimationSceneTypes);
  types.Register(&RegisterPresentationMotionSceneTypes);
  types.Register(&RegisterBootSceneTypes);
  types.Register(&RegisterUpdateSceneTypes);
  types.Register(&RegisterNetSceneTypes);
}

}  // namespace host
