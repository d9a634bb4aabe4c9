#include "luahost/lua_export_config.h"

#include <fmt/format.h>

#include "engine/log.h"
#include "lua/exports.h"

const std::vector<std::string> LuaExportConfig::LuaCallHost = {
    // The host's types.
    "CallFromAnim", "CurveAsset", "AnimationExtensions",  //
    "FileSystem",                                         //
    "PolicyHelper",                                       //
    "AssetBundleHelper",                                  //
    "Crypt",                                              //
    "LuaComponentHelper",                                 //
    "LuaCanvasRaycastFilter", "LuaPointerEnterHandler", "LuaPointerExitHandler", "LuaPointerDownHandler",
    "LuaPointerUpHandler", "LuaPointerClickHandler", "LuaBeginDragHandler",
    "LuaInitializePotentialDragHandler", "LuaDragHandler", "LuaEndDragHandler", "LuaDropHandler",
    "LuaScrollHandler", "LuaUpdateSelectedHandler", "LuaSelectHandler", "LuaDeselectHandler",
    "LuaMoveHandler", "LuaSubmitHandler", "LuaCancelHandler",
    "Zerun.UI.ScrollRectLuaBridge",                               //
    "EngineObjectExtension", "LuaManager",                        //
    "Plexa.PlatformInterface", "CopyToClipboard",                 //
    "Zerun.Net.LuaRequest", "Zerun.Net.LuaResponse",              //
    "CameraShake",                                                //
    "CSMatchPatternInfo", "CSElementPatternHelper",               //
    "SDKHelperSecVerify", "SDKHelperSMS",                         //
    "UIExtension",                                                //
    "MyButtonTween",                                              //
    "ScreenAdapter",                                              //
    "TextProxy", "ImageProxy", "ParticleProxy", "RendererGroup",  //
    "GameText",
    // Host types marked for export on the type.
    "RigAnimator", "AnimatorExtension", "AnimationMainCamShake", "OAID", "TapTap",
    "Zerun.PM.DefaultPaymentMethodSelector",
    // The engine's: the core, scenes and bundles; the math records; the UI and its event system; the
    // animation pieces and the skeletal animation runtime.
    "Application", "Time", "Debug", "Object", "SceneObject", "Component", "Transform", "Behaviour",
    "AssetBundle", "DataAsset", "Font", "Scene", "SceneFile", "LoadSceneMode",  //
    "Vector2", "Vector3", "Color", "Color32", "Rect",                           //
    "RectTransform", "Graphic", "Text", "MeshText", "Image", "RawImage", "Sprite", "Texture", "Button",
    "Canvas", "CanvasGroup", "Renderer", "ParticleSystem", "HsvModifier", "ScrollRect", "LoopScrollList",
    "Camera", "EventSystem", "EventTrigger", "BaseEventData", "PointerEventData", "AxisEventData",
    "RaycastResult", "MoveDirection",  //
    "AnimationCurve", "Keyframe", "WrapMode", "AnimationClip", "AnimationEvent", "Animation",
    "AnimationState", "Animator", "AnimatorStateInfo", "RuntimeAnimatorController", "PlayableDirector",
    "TimelineAsset", "SkeletonData", "SkeletalAnimation", "SkeletalAnimationState", "TrackEntry",
    "SceneSkeletalAnimation", "UiSkeletalAnimation",
    // The tween library's.
    "Tweens", "Tween", "Tweener", "Sequence", "Ease", "LoopType", "ScrambleMode",
    // The WebSocket client's and the crash-reporting agent's.
    "Zerun.Net.WebSocket", "Zerun.Net.WebSocketOptions", "CrashReportingAgent"};

const std::vector<LuaExportConfig::CallableShape> LuaExportConfig::HostCallLua = {
    {{}, ""},
    {{"string"}, ""},
    {{"string", "string", "string"}, ""},
    {{"boolean"}, ""},
    {{"boolean", "string"}, ""},
    {{"boolean", "string", "string"}, ""},
    {{"boolean", "string", "string"}, ""},  // the last a byte array
    {{"integer", "Transform"}, ""},
    {{"integer", "RectTransform"}, ""},
    {{"AxisEventData"}, ""},
    {{"BaseEventData"}, ""},
    {{"PointerEventData"}, ""},
    {{"Zerun.Net.LuaResponse"}, ""},
    {{"integer", "string"}, ""},
    {{}, "integer"},
    {{"integer"}, "Vector2"},
    {{"integer"}, "Transform"},
    {{"Vector2", "Camera"}, "boolean"},
    {{}, ""},                    // the tween library's callback
    {{"number"}, ""},            // the tween library's callback of a value
    {{}, ""},                    // the engine's event action
    {{"Scene", "integer"}, ""},  // a scene and how it was loaded
    {{"integer"}, ""},
    {{"boolean"}, ""},
    {{"Vector2"}, ""},
    {{"table", "number"}, ""},
    {{"SceneObject", "string"}, "table"},
    {{"SceneObject", "table"}, "table"},
    {{"boolean", "integer", "string"}, ""}};

// What the phone's engine lacks: the stand-in's own settings, which the host program and the tests
// make (the application's set-up, its quit handler and the addresses it was asked to open, the
// low-memory notice the platform raises, the screen's and the system's facts); and a stream's read into
// a caller's buffer, which a Lua string, never changed in place, cannot be.
const std::vector<std::vector<std::string>> LuaExportConfig::BlackList = {
    {"Application", "Configure"},
    {"Application", "SetQuitHandler"},
    {"Application", "OpenedURLs"},
    {"Application", "NotifyLowMemory"},
    {"Screen", "SetResolution"},
    {"Screen", "SetDpi"},
    {"Screen", "SetSafeArea"},
    {"Screen", "SetOrientation"},
    {"Screen", "Reset"},
    {"SystemInfo", "SetFacts"},
    {"MemoryStream", "Read", "string", "integer", "integer"}};

const std::vector<std::vector<std::string>> LuaExportConfig::MarkedExcluded = {
    {"LuaComponent", "AddEventListener"},
    {"LuaComponent", "AddObjectReference"},  // both
    {"LuaComponentHelper", "GetLuaComponentFromName"}};

std::map<std::string, std::set<std::string, std::less<>>, std::less<>> LuaExportConfig::whitelist;

void LuaExportConfig::InitWhitelist() {
  engine::Log::Info("初始化裁剪 Whiltelist");
  whitelist = {{"Material",
                {"mainTexture", "shader", "SetTexture", "SetColor", "GetColor", "SetFloat", "SetVector",
                 "EnableKeyword"}},
               {"Debug", {"LogError"}},
               // These three are written in namespaces that the types do not have, and the audio middleware
               // is not in the program: the four keys match no type.
               {"Tweening.Tweens", {"Sequence", "Clear"}},
               {"UI.Graphic", {}},
               {"UI.GraphicRaycaster", {}},
               {"Vector4", {}},
               {"RenderTexture", {}},
               {"AudioMiddleware.System", {}}};
}

bool LuaExportConfig::MethodFilter(const Member& member) {
  if (whitelist.empty()) InitWhitelist();
  auto entry = whitelist.find(member.type);
  if (entry == whitelist.end() || member.constructor) return false;
  const bool excluded = !entry->second.contains(member.name);
  engine::Log::Info(fmt::format("裁剪 Method {0} {1} {2}", member.type, member.name, excluded));
  return excluded;
}

void LuaExportConfig::Apply(lua::Exports& exports) {
  for (const auto* list : {&BlackList, &MarkedExcluded}) {
    for (const std::vector<std::string>& entry : *list) exports.Exclude(entry);
  }
}
