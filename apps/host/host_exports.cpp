#include "host/host_exports.h"

#include "board/board_lua.h"
#include "boot/boot_lua.h"
#include "diagnostics/diagnostics_lua.h"
#include "engine/lua/animation_lua.h"
#include "engine/lua/engine_lua.h"
#include "lua/exports.h"
#include "luahost/lua_export_config.h"
#include "luahost/luahost_lua.h"
#include "net/net_lua.h"
#include "net/web_socket_lua.h"
#include "platform/android/platform_android_lua.h"
#include "platform/platform_lua.h"
#include "presentation/animation/animation_lua.h"
#include "presentation/camera/camera_lua.h"
#include "storage/storage_lua.h"
#include "tween/tween_lua.h"

namespace host {

void RegisterAllLuaExports() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  lua::Exports& exports = lua::HostExports();
  exports.Register(&RegisterEngineLua);
  exports.Register(&RegisterEngineAnimationLua);
  exports.Register(&RegisterLuaHostLua);
  exports.Register(&RegisterBootLua);
  exports.Register(&RegisterStorageLua);
  exports.Register(&RegisterDiagnosticsLua);
  exports.Register(&RegisterBoardLua);
  exports.Register(&RegisterNetLua);
  exports.Register(&RegisterWebSocketLua);
  exports.Register(&RegisterTweenLua);
  exports.Register(&RegisterPlatformLua);
  exports.Register(&RegisterPlatformAndroidLua);
  exports.Register(&RegisterPresentationAnimationLua);
  exports.Register(&RegisterPresentationCameraLua);
  // Last, so that nothing a registrar adds escapes it.
  LuaExportConfig::Apply(exports);
}

}  // namespace host
