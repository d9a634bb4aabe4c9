/*
 * Brings the game's script files up to date at start, then hands over to the preload view.
 * ActiveDownload starts UpdateSequence, which awaits in turn the client tag, the server addresses
 * and the catalogue, each step filling members that later ones read, and then has CheckCodes fill
 * the download queue. From there Update works through the queue one file at a time until
 * EnterPreloadView destroys the component. A step whose request fails leaves its Completion open
 * and gives the view a callback that sends the request again, so the sequence waits rather than
 * ends.
 */
#include "update/code_updater.h"

#include <fmt/format.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "boot/game_core_config.h"
#include "boot/game_text.h"
#include "boot/init_view.h"
#include "boot/scene_instance.h"
#include "config/build_settings.h"
#include "engine/bytes.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/packaged_assets.h"
#include "engine/platform/profiler.h"
#include "engine/platform/stored_settings.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "net/http_client.h"
#include "platform/platform_interface.h"
#include "storage/crypt.h"
#include "storage/file_system.h"
#include "update/client_tags.h"
#include "update/code_check.h"
#include "update/json_reading.h"
#include "update/server_address.h"
#include "update/version_service.h"

using Zerun::Net::HttpClient;
using Zerun::Net::LuaResponse;
using Zerun::Net::ResultCode;

namespace {

constexpr std::string_view kTag = "[CodeUpdater] ";
constexpr std::string_view kScripts = "scripts/";

engine::StoredSettings& Settings() {
  return engine::StoredSettings::Instance();
}

// Writes a setting only when it changes: every write is a durable commit, and most starts store what
// the last one did.
void StoreString(std::string_view key, const std::string& value) {
  engine::StoredSettings& settings = Settings();
  // HasKey is asked as well, so that an empty value is still written when the key does not exist
  // yet.
  if (settings.HasKey(key) && settings.GetString(key) == value) return;
  settings.SetString(key, value);
}

bool Answered(const LuaResponse& response) {
  // Both are needed: an exchange that succeeded but came back with 404, or even 204, counts as
  // unanswered.
  return response.rcode == ResultCode::Success && response.statusCode == 200;
}

const engine::Bytes& Body(const LuaResponse& response) {
  // Shared and static, so that the reference stays valid for an answer without content. Otherwise
  // the reference is into the response's own content and must not outlive it.
  static const engine::Bytes kEmpty;
  return response.content ? *response.content : kEmpty;
}

// Runs a step's handling of an answer; an error in it (data not of the agreed form) ends the update
// sequence that awaits the step, which reports it.
template <class T, class F>
void Guarded(engine::Completion<T>& result, F&& handle) {
  try {
    handle();
  } catch (...) {
    // TryFail, because the handler may already have set the result when it throws: HandleVersion
    // calls SetKeyPoint after Set, and SetKeyPoint throws when there is no view.
    result.TryFail(std::current_exception());
  }
}

std::string PackagedDigestListPath() {
  return "/a/" + std::string(build_settings::storage::digestListName) + ".bundle";
}

}  // namespace

CodeUpdater::CdnAddresses CodeUpdater::CdnAddresses::Edition() {
  return CdnAddresses{std::string(build_settings::cdn::primaryPrefix),
                      std::string(build_settings::cdn::secondaryPrefix),
                      std::string(build_settings::cdn::objectsPrefix)};
}

// Moves the addresses to another origin. An empty objects prefix stays empty, so that
// ObjectsPrefix still receives it as empty.
CodeUpdater::CdnAddresses CodeUpdater::CdnAddresses::WithOrigin(std::string_view origin) const {
  return CdnAddresses{update::ReplaceOrigin(primary, origin), update::ReplaceOrigin(secondary, origin),
                      objects.empty() ? std::string() : update::ReplaceOrigin(objects, origin)};
}

CodeUpdater::CodeUpdater(CdnAddresses addresses, std::string channelId)
    : addresses_(std::move(addresses)),
      channelId_(channelId.empty() ? GameCoreConfig::ChannelId() : std::move(channelId)) {}

CodeUpdater* CodeUpdater::Instance() {
  return boot::SceneInstance(_instance, kSceneObjectName);
}

void CodeUpdater::OnDestroy() {
  // Only the registered component clears the pointer; destroying another one leaves the current
  // instance in place.
  if (_instance.Get() == this) _instance = nullptr;
}

void CodeUpdater::Log(std::string_view str) {
  std::string line(kTag);
  line += str;
  engine::Log::Info(line);
}

std::string CodeUpdater::BytesToString(const engine::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Throws instead of returning null, so callers use the result unchecked. Inside Guarded the error
// reaches the awaiting sequence through the step's result.
InitView& CodeUpdater::View() {
  InitView* view = InitView::Instance();
  if (view == nullptr) {
    throw std::logic_error(
        fmt::format("CodeUpdater: the scene object \"{}\" has no boot view", InitView::kSceneObjectName));
  }
  return *view;
}

HttpClient& CodeUpdater::Http() {
  HttpClient* client = HttpClient::Instance();
  if (client == nullptr) {
    throw std::logic_error(
        fmt::format("CodeUpdater: the scene object \"{}\" has no HttpClient", HttpClient::kSceneObjectName));
  }
  return *client;
}

// The file name is the SHA-256 of the module name, so a module such as "ui/menu" needs no
// subfolder. Writing, checking for existence and deleting must all build the path this way;
// CheckCodes repeats the formula with a buffer of its own.
std::string CodeUpdater::CodeFilePath(const std::string& module) const {
  return dataPath_ + "s/" + Crypt::CryptSHA256String(module);
}

// Both paths must be set before the sequence starts, since its first steps create and clear
// folders under dataPath_.
void CodeUpdater::ActiveDownload() {
  Log("ActiveDownload");
  dataPath_ = engine::Application::DataPath() + "/";
  catalogueFilePath = dataPath_ + "manifests/" + Crypt::CryptSHA256String(catalogueFileName);
  StartRoutine(UpdateSequence());
}

void CodeUpdater::AddRequest(std::string url, std::string fileName, std::function<void()> callback) {
  // The catalogue is keyed by full path while requests carry module names, so the prefix is put
  // back: "ui/menu" is looked up as "scripts/ui/menu". The digest is fixed here, so the catalogue
  // has to be loaded before the call.
  const std::string* digest = _catalogue.Find(std::string(kScripts) + fileName);
  _updateList.push_back(MyRequest{std::move(url), std::move(fileName), std::move(callback),
                                  digest == nullptr ? std::string() : *digest});
}

void CodeUpdater::SetKeyPoint(std::string_view name) {
  View().SetKeyPoint(GameText::GetText(name));
}

void CodeUpdater::PullTagError() {
  View().SimpleShutdownWindow(GameText::GetText("ErrorTitle"), "Pull Tag Error");
}

void CodeUpdater::PullUrlError() {
  View().SimpleShutdownWindow(GameText::GetText("ErrorTitle"), "Pull Url Error");
}

// Update calls this after clearing _codeDownloading, so the hand-over happens once. What follows
// Destroy uses no member of this component.
void CodeUpdater::EnterPreloadView() {
  View().EnterPreload();
  GetSceneObject().GetWorld().Destroy(*this);
  engine::Log::Info(
      fmt::format("[bootprobe] AfterCodeUpdater{}", engine::Profiler::HostHeapAllocatedBytes()));
}

// Nothing is sent again from here: the request repeats only when the view runs the callback. The
// callbacks therefore hold a Ref and check it, as the component may be gone by then.
void CodeUpdater::Retry(std::function<void()> resend) {
  View().SetRetryCallback(std::move(resend));
}

// The digest is the MD5 of the body as received, compared as text, letter case included. This
// holds for the catalogue too, although UpdateCatalogue calls its parameter catalogueSHA1.
bool CodeUpdater::Verify(std::string_view name, const std::string& expected, const engine::Bytes& body) {
  const std::string received = Crypt::CryptMD5Bytes(body);
  if (received == expected) return true;
  engine::Log::Error(fmt::format("{}Download Refused: {}: the content digest is {}, not {}", kTag, name,
                                 received, expected));
  return false;
}

// ---- the update sequence

engine::Task<void> CodeUpdater::UpdateSequence() {
  Log("Check Script Download Folder");
  if (!FileSystem::DirectoryExists(dataPath_ + "s/")) FileSystem::DirectoryCreate(dataPath_ + "s/");
  Log("Check Manifest Download Folder");
  if (!FileSystem::DirectoryExists(dataPath_ + "manifests/"))
    FileSystem::DirectoryCreate(dataPath_ + "manifests/");
  // Fills the prefixes and postfixes from which InitTag and InitUrl build their addresses, so it
  // comes before both.
  InitTagAndServerUrl();
  // Has to run before CheckCodes, which asks whether downloaded files exist: once the folder is
  // emptied, the digests still in the settings no longer make a module current.
  ClearLocalCode();

  // False means that the file was read but gives this package no tag. A failed request does not
  // come back as false; it stays awaited until a retry succeeds.
  if (!co_await InitTag()) {
    PullTagError();
    co_return;
  }
  if (!co_await InitUrl()) {
    PullUrlError();
    co_return;
  }
  // This also sets _catalogueId, which the download in the branch below takes as both object name
  // and expected digest.
  if (co_await NeedUpdateCatalogue()) {
    co_await UpdateCatalogue(_catalogueId);
  } else {
    LoadStoredCatalogue();
  }
  // The outcome is only logged. Without the packaged list, CheckCodes treats every module with a
  // non-empty digest as not packaged and looks for it on the device or downloads it.
  const bool hasLocalMd5 = LoadLocalMd5File();
  Log(fmt::format("HasLocalMd5={}", hasLocalMd5 ? "True" : "False"));
  CheckCodes();

  // Stored only now, after the comparison: a start that ends earlier leaves the old version in
  // place, and the next one clears the code folder again.
  StoreString(codeHostVersionKey, GameCoreConfig::GetCoreConfigClientVersion());
  if (!_updateList.empty()) View().SetLoadingSliderActive(true);
  // Update does nothing until this is set, so it comes last, when the queue is filled.
  _codeDownloading = true;
}

// Starts a file only when started and finished counts are equal, which keeps one download in
// flight. With two files the counts go 0/0, 1/0, 1/1, 2/1, 2/2, and the last pair ends the phase.
// With nothing to download, the first call after the sequence goes straight to the preload view.
void CodeUpdater::Update() {
  if (!_codeDownloading) return;
  // Read anew at every frame, so that requests added while downloading are counted too.
  const int total = totalRequest();
  if (_startedRequest == _finishedRequest && _startedRequest < total) {
    const MyRequest& request = _updateList[static_cast<std::size_t>(_startedRequest)];
    GetCodeRequest(request.url, request.fileName, request.callback, request.digest);
    ++_startedRequest;
  }
  if (_finishedRequest == total) {
    _codeDownloading = false;
    Log("Download Code Finish");
    SetKeyPoint("EnterPreload");
    View().SetLoadingProgessValue(1);
    EnterPreloadView();
  }
}

// ---- the client tag and the server addresses

void CodeUpdater::InitTagAndServerUrl() {
  _urlPrefixes = update::CdnPrefixes(channelId_, addresses_.primary, addresses_.secondary);
  _tagUrlPostfix = update::ClientTagsPath(GameCoreConfig::GetEnvironmentName());
  _serverUrlPostfix = update::ServerAddressPath(GameCoreConfig::GetEnvironmentName());
}

engine::Completion<bool> CodeUpdater::InitTag() {
  engine::Completion<bool> result;
  SendTagAttempt(result);
  // The caller awaits this copy while the request's handler sets its own; both stand for the same
  // outcome.
  return result;
}

// Asks every address prefix at once for the same tag file, so that the quickest one decides.
void CodeUpdater::SendTagAttempt(engine::Completion<bool> result) {
  // The first answer of this attempt is the one handled, whether it succeeded or not; a retry is a new
  // attempt, which answers of this one cannot disturb.
  auto accepted = std::make_shared<bool>(false);
  engine::Ref<CodeUpdater> self(this);
  for (std::size_t index = 0; index < _urlPrefixes.size(); ++index) {
    std::string url = _urlPrefixes[index] + _tagUrlPostfix;
    Log("Start Init Tag " + url);
    Http().GetAsync(url, [self, result, accepted, index, url](const LuaResponse& response) {
      CodeUpdater* updater = self.Get();
      if (updater == nullptr) return;
      Log("Tag Respond " + url);
      if (*accepted) return;
      *accepted = true;
      Log("Tag Accepted " + url);
      // Remembers which prefix answered, for InitUrl to use: if the second one was first to
      // answer, the index is 1 and the server address file comes from there. A failed answer sets
      // it too, but a retry asks all prefixes again and overwrites it.
      updater->_urlPrefixIndex = static_cast<int>(index);
      updater->HandleTag(response, result);
    });
  }
}

void CodeUpdater::HandleTag(const LuaResponse& response, engine::Completion<bool> result) {
  if (!Answered(response)) {
    engine::Ref<CodeUpdater> self(this);
    // The same result goes into the new attempt, so UpdateSequence keeps awaiting the step it
    // already awaits.
    Retry([self, result] {
      if (CodeUpdater* updater = self.Get()) updater->SendTagAttempt(result);
    });
    return;
  }
  Guarded(result, [&] {
    const std::string text = BytesToString(Body(response));
    Log("Download Success: Tag - " + text);
    const nlohmann::ordered_json tags = update::detail::ParseObject(text, "client tags file");
    Log(fmt::format("BUNDLE_VERSION_CODE = {}", GameCoreConfig::BUNDLE_VERSION_CODE));
    // Must be set before InitUrl, whose handler looks up the server address entry by this tag.
    GameCoreConfig::tag = update::detail::ResolveClientTag(tags, GameCoreConfig::BUNDLE_VERSION_CODE);
    Log("tag = " + GameCoreConfig::tag);
    result.Set(!GameCoreConfig::tag.empty());
  });
}

engine::Completion<bool> CodeUpdater::InitUrl() {
  engine::Completion<bool> result;
  // at() throws when no prefix has this index, instead of reading past the list.
  std::string url = _urlPrefixes.at(static_cast<std::size_t>(_urlPrefixIndex)) + _serverUrlPostfix;
  Log("Start Init Url " + url);
  SendUrlRequest(std::move(url), result);
  return result;
}

void CodeUpdater::SendUrlRequest(std::string url, engine::Completion<bool> result) {
  engine::Ref<CodeUpdater> self(this);
  Http().GetAsync(url, [self, url, result](const LuaResponse& response) {
    if (CodeUpdater* updater = self.Get()) updater->HandleUrl(response, url, result);
  });
}

void CodeUpdater::HandleUrl(const LuaResponse& response, const std::string& url,
                            engine::Completion<bool> result) {
  if (!Answered(response)) {
    engine::Ref<CodeUpdater> self(this);
    Retry([self, url, result] {
      if (CodeUpdater* updater = self.Get()) updater->SendUrlRequest(url, result);
    });
    return;
  }
  Guarded(result, [&] {
    Log("Download Success: Url");
    const std::string text = BytesToString(Body(response));
    const nlohmann::ordered_json file = update::detail::ParseObject(text, "server address file");
    Log("json " + text);
    Log("tag " + GameCoreConfig::tag);
    const std::optional<update::ServerAddress> entry =
        update::detail::FindServerAddress(file, GameCoreConfig::tag);
    if (!entry) {
      // The file is readable but has no entry for the tag. Asking again would not help, so the
      // sequence gets false and shows the error window.
      result.Set(false);
      return;
    }
    Log("urls " + file.at(GameCoreConfig::tag).dump());
    _catalogueUrl = entry->catalogue;
    _cdnFileUrlPrefix = update::ObjectsPrefix(*entry, addresses_.objects);
    GameCoreConfig::UrlJson = text;
    result.Set(true);
  });
}

// ---- the catalogue

void CodeUpdater::ClearLocalCode() {
  const std::string stored = Settings().GetString(codeHostVersionKey, "");
  const std::string& package = GameCoreConfig::GetCoreConfigClientVersion();
  Log("版本=" + stored + " 包体=" + package);
  // Same package as at the last completed comparison: downloaded files stay. On a first start the
  // stored text is the empty default, so it differs from a non-empty package version and the
  // folder is rebuilt.
  if (stored == package) return;
  const std::string folder = dataPath_ + "s";
  if (FileSystem::DirectoryExists(folder)) FileSystem::DirectoryDelete(folder, true);
  // Created again at once, because UpdateSequence made sure of the folder before this call and
  // later downloads are written into it.
  FileSystem::DirectoryCreate(folder);
}

engine::Completion<bool> CodeUpdater::NeedUpdateCatalogue() {
  engine::Completion<bool> result;
  Log("Start Download Catalogue SHA1, url = " + _catalogueUrl);
  SetKeyPoint("StartGame");
  SendVersionRequest(result);
  return result;
}

// The body is built anew for each attempt, so a retry sends the device and user ids as they are
// then.
void CodeUpdater::SendVersionRequest(engine::Completion<bool> result) {
  const std::string deviceId = Plexa::PlatformInterface::Instance().AndroidID();
  const int userId = Settings().GetInt("CurrentUserId", 0);
  const update::ReqCtxJsonData body =
      update::ReqCtxJsonData::Make(GameCoreConfig::GetCoreConfigClientVersion(), deviceId, userId);
  Log("ReqCtxJsonData.DeviceId: " + body.device_id);
  Log("ReqCtxJsonData.UserId: " + body.user_id);
  const std::string json = body.ToJson();

  Zerun::Net::LuaRequest request;
  request.method = "POST";
  request.url = _catalogueUrl;
  for (auto& [key, value] : update::CatalogueRequestHeaders(channelId_, GameCoreConfig::BUNDLE_VERSION_CODE))
    request.headers.push_back(Zerun::Net::Header{std::move(key), std::move(value)});
  request.content = engine::Bytes(json.begin(), json.end());

  Log("send req");
  engine::Ref<CodeUpdater> self(this);
  Http().SendAsync(request, [self, result](const LuaResponse& response) {
    if (CodeUpdater* updater = self.Get()) updater->HandleVersion(response, result);
  });
}

void CodeUpdater::HandleVersion(const LuaResponse& response, engine::Completion<bool> result) {
  Log(fmt::format("resp.rcode: {}", response.rcode));
  Log(fmt::format("resp.statusCode: {}", response.statusCode));
  engine::Ref<CodeUpdater> self(this);
  auto resend = [self, result] {
    if (CodeUpdater* updater = self.Get()) updater->SendVersionRequest(result);
  };
  // Only a timeout is handled before the body is read. Every other outcome goes to
  // ReadVersionAnswer, which chooses between retry, refusal and a catalogue.
  if (response.rcode == ResultCode::Timeout) {
    Retry(resend);
    return;
  }
  Guarded(result, [&] {
    const std::string text = BytesToString(Body(response));
    Log(fmt::format("code {}", response.statusCode));
    Log("json " + text);
    update::VersionAnswer answer = update::ReadVersionAnswer(response.statusCode, text);
    switch (answer.kind) {
      case update::VersionAnswer::Kind::Retry:
        Retry(resend);
        return;
      case update::VersionAnswer::Kind::Refused:
        // The result is not set here, so UpdateSequence stays suspended behind the shutdown window
        // and no later step runs.
        View().ActivateShutdownWindow(answer.answer);
        if (response.statusCode == 200) SetKeyPoint("GetCatalogVersion");
        return;
      case update::VersionAnswer::Kind::Catalogue:
        break;
    }
    StoreString("CdnVersion", std::to_string(answer.id));
    _catalogueId = answer.catalogue;
    // Compares the announced digest with the one stored by HandleCatalogue and also passes whether
    // the file exists, since the setting can be there without it.
    const bool download = update::NeedsCatalogueDownload(_catalogueId, Settings().GetString("catalogue"),
                                                         FileSystem::Exists(catalogueFilePath));
    if (!download) Log("Cached catalogue is the latest version.");
    result.Set(download);
    SetKeyPoint("GetCatalogVersion");
  });
}

engine::Completion<void> CodeUpdater::UpdateCatalogue(const std::string& catalogueSHA1) {
  engine::Completion<void> result;
  // Objects are addressed by their digest: prefix "c/" and digest "ab12" give "c/ab12".
  std::string url = _cdnFileUrlPrefix + catalogueSHA1;
  Log("Download Start: Catalogue: " + url);
  SendCatalogueRequest(std::move(url), catalogueSHA1, result);
  return result;
}

void CodeUpdater::SendCatalogueRequest(std::string url, std::string digest, engine::Completion<void> result) {
  engine::Ref<CodeUpdater> self(this);
  Http().GetAsync(url, [self, url, digest, result](const LuaResponse& response) {
    if (CodeUpdater* updater = self.Get()) updater->HandleCatalogue(response, url, digest, result);
  });
}

void CodeUpdater::HandleCatalogue(const LuaResponse& response, const std::string& url,
                                  const std::string& digest, engine::Completion<void> result) {
  Log(fmt::format("Download rcode: {}", response.rcode));
  // A body with the wrong digest is treated like a failed request: nothing is stored and the view
  // gets the retry. Verify runs only for an answered request.
  if (!Answered(response) || !Verify("Catalogue", digest, Body(response))) {
    engine::Ref<CodeUpdater> self(this);
    Retry([self, url, digest, result] {
      if (CodeUpdater* updater = self.Get()) updater->SendCatalogueRequest(url, digest, result);
    });
    return;
  }
  Guarded(result, [&] {
    const engine::Bytes& body = Body(response);
    // Parsed before it is stored, so that a catalogue this host cannot read never replaces one it can.
    update::Catalogue parsed;
    update::LuaTableToDictionary(engine::TextOf(body), parsed);
    FileSystem::WriteAllBytes(catalogueFilePath, Crypt::CryptBytes(body));
    // Written after the file: if the write throws, the setting does not name a catalogue that was
    // never stored.
    Settings().SetString("catalogue", digest);
    Log("Download Success: Catalogue");
    _catalogue = std::move(parsed);
    SetKeyPoint("UpdateCatalog");
    result.Set();
  });
}

void CodeUpdater::LoadStoredCatalogue() {
  engine::Bytes bytes = FileSystem::ReadAllBytes(catalogueFilePath);
  // Undoes the CryptBytes applied by HandleCatalogue before writing; the two calls must stay a
  // matching pair.
  Crypt::CryptBytesInPlace(bytes);
  update::LuaTableToDictionary(engine::TextOf(bytes), _catalogue);
}

// False for a missing or an empty list, and _localMd5 is then left untouched. The list is keyed by
// module name, without "scripts/", because that is how the comparison looks it up.
bool CodeUpdater::LoadLocalMd5File() {
  engine::PackagedAssets& assets = engine::PackagedAssets::Instance();
  const std::string path = PackagedDigestListPath();
  if (!assets.Exists(path)) return false;
  engine::Bytes bytes = assets.ReadAll(path);
  if (bytes.empty()) return false;
  Crypt::CryptBytesInPlace(bytes);
  update::LuaTableToDictionary(engine::TextOf(bytes), _localMd5);
  return true;
}

// ---- the code files

void CodeUpdater::CheckCodes() {
  // The stored digests in one read, and only once a module needs them: a thousand lookups one by one
  // cost more than the rest of the comparison.
  std::optional<std::unordered_map<std::string, std::string>> stored;
  // The callbacks refer to locals of this method, so the device object must not be kept beyond the
  // comparison.
  update::DeviceCode device{
      [&stored](const std::string& module) {
        if (!stored) stored = Settings().StringValues();
        const auto found = stored->find(module);
        return found == stored->end() ? std::string() : found->second;
      },
      [this, path = std::string()](const std::string& module) mutable {
        // One buffer for the thousand paths of a start.
        path.assign(dataPath_).append("s/").append(Crypt::CryptSHA256String(module));
        return FileSystem::Exists(path);
      },
  };
  update::CodeCheck check = update::CheckCodes(_catalogue, _localMd5, _cdnFileUrlPrefix, device);
  // Removes downloaded copies of modules that the package already holds in the catalogue's
  // version. Their stored digests remain, which does no harm to later comparisons because the file
  // must exist as well.
  for (const std::string& module : check.deletions) {
    Log("覆盖安装，删除 persistent 下的旧文件: " + module);
    FileSystem::Delete(CodeFilePath(module));
  }
  _updateList.reserve(_updateList.size() + check.downloads.size());
  for (update::CodeDownload& download : check.downloads) {
    _updateList.push_back(
        MyRequest{std::move(download.url), std::move(download.fileName), {}, std::move(download.digest)});
  }
}

void CodeUpdater::GetCodeRequest(const std::string& url, const std::string& fileName,
                                 std::function<void()> callback, const std::string& digest) {
  Log("Download Start: " + fileName + " " + url);
  engine::Ref<CodeUpdater> self(this);
  // The arguments may refer into _updateList, which can move its elements when it grows, so the
  // handler keeps copies.
  Http().GetAsync(url, [self, url, fileName, callback, digest](const LuaResponse& response) {
    CodeUpdater* updater = self.Get();
    if (updater == nullptr) return;
    if (!Answered(response) || !Verify(fileName, digest, Body(response))) {
      // The same download again; the counters stay, so the queue waits at this file.
      updater->Retry([self, url, fileName, callback, digest] {
        if (CodeUpdater* again = self.Get()) again->GetCodeRequest(url, fileName, callback, digest);
      });
      return;
    }
    // A failure to store ends here, reported as the request's error: the file never counts as
    // finished and the queue stays at it.
    FileSystem::WriteAllBytes(updater->CodeFilePath(fileName), Body(response));
    // The digest is stored after the file, under the module name that CheckCodes reads back. If
    // the start ends between the two writes, the digest does not match and the module is
    // downloaded again.
    if (updater->_catalogue.Contains(std::string(kScripts) + fileName))
      Settings().SetString(fileName, digest);
    if (!updater->_updateList.empty()) {
      // The counter has not moved yet, hence the + 1: the second of four files shows 2 / 4 = 0.5.
      updater->View().SetLoadingProgessValue(static_cast<float>(updater->_finishedRequest + 1) /
                                             static_cast<float>(updater->_updateList.size()));
    }
    Log("Download Success: " + fileName);
    if (callback) callback();
    // Comes last, after the callback, because this is what lets Update start the next file or
    // finish. A request the callback adds is therefore in the queue before the end is tested.
    ++updater->_finishedRequest;
  });
}
