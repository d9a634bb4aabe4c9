// CodeUpdater: brings the Lua code up to date from the CDN at every start, before any Lua code runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "boot/boot_download.h"
#include "engine/bytes.h"
#include "engine/object.h"
#include "engine/task.h"
#include "update/catalogue.h"

class InitView;
namespace Zerun::Net {
class HttpClient;
struct LuaResponse;
}  // namespace Zerun::Net

// Lives on the boot scene's "Lua Manager" beside LuaManager. ActiveDownload runs the update sequence
// as one asynchronous task: the client tag and the server addresses, the catalogue (downloaded when the
// version service names another one than the device stores), the comparison of the catalogue with the
// packaged and the downloaded code, and the download queue. The queue runner in Update downloads the
// queued files strictly one after another; after the last one it hands over to the boot view and
// destroys itself. A network failure opens the boot view's retry window, whose button sends the same
// request again; nothing retries by itself.
//
// Every downloaded catalogue and code file is checked against the content digest it was fetched by
// before anything is stored: a file that differs is refused like a failed download (the retry window,
// nothing stored, the queue where it was) and logged with its name and both digests. Stored files are
// replaced atomically and flushed (FileSystem::WriteAllBytes).
class CodeUpdater : public BootDownload {
 public:
  // Where the CDN is: the primary and secondary address prefixes (origins without a trailing "/") and
  // the build's fixed objects address (empty: the server address file's "cdn" is used).
  struct CdnAddresses {
    std::string primary;
    std::string secondary;
    std::string objects;

    // The edition's settings.
    static CdnAddresses Edition();
    // The same paths at another origin ("http://127.0.0.1:8380"): for a CDN served elsewhere.
    CdnAddresses WithOrigin(std::string_view origin) const;
  };

  struct MyRequest {
    std::string url;       // the whole download address
    std::string fileName;  // the module name, without "scripts/"
    std::function<void()> callback;
    std::string digest;  // the content digest the file must have
  };

  static constexpr const char* catalogueFileName = "catalogue";
  static constexpr const char* codeHostVersionKey = "HostCodeVersion";
  // The stored catalogue: the writable data folder joined with "manifests/" + D("catalogue"); set by
  // ActiveDownload.
  static inline std::string catalogueFilePath;

  // The channel picks the prefixes and is sent to the version service; one other than the build's is
  // for tests.
  explicit CodeUpdater(CdnAddresses addresses = CdnAddresses::Edition(), std::string channelId = {});

  // Where the update looks, for one made by a scene file with the edition's addresses: before
  // ActiveDownload, which reads them.
  void SetCdnAddresses(CdnAddresses addresses) { addresses_ = std::move(addresses); }

  // The CodeUpdater of the scene object "Lua Manager" of the current world, looked up on first use and
  // kept; null when there
  // is none, as after the hand-over.
  static CodeUpdater* Instance();

  int finishedRequest() const { return _finishedRequest; }
  int totalRequest() const { return static_cast<int>(_updateList.size()); }
  int startedRequest() const { return _startedRequest; }
  bool codeDownloading() const { return _codeDownloading; }
  void codeDownloading(bool downloading) { _codeDownloading = downloading; }
  const std::vector<MyRequest>& updateList() const { return _updateList; }

  // Sets catalogueFilePath and starts the update sequence; returns at once.
  void ActiveDownload() override;
  // Appends to the queue; the file must have the catalogue's digest of "scripts/" + fileName.
  void AddRequest(std::string url, std::string fileName, std::function<void()> callback = {});
  // The boot view's tip becomes GameText.GetText(name).
  void SetKeyPoint(std::string_view name);
  // The shutdown window "Pull Tag Error" / "Pull Url Error": the start ends there.
  void PullTagError();
  void PullUrlError();
  // Hands over to the boot view, then destroys this component.
  void EnterPreloadView();
  // The next frame re-checks the queue and hands over when it has finished.
  void EnterPreload() { _codeDownloading = true; }

  // "[CodeUpdater] " + str, to the information log.
  static void Log(std::string_view str);
  static std::string BytesToString(const engine::Bytes& bytes);

  // The steps of the sequence, each usable on its own.
  void InitTagAndServerUrl();
  // True when a tag was found; the first answer of an attempt over all prefixes decides.
  engine::Completion<bool> InitTag();
  // True when the server address file has an entry for the tag.
  engine::Completion<bool> InitUrl();
  void ClearLocalCode();
  // True when a new catalogue must be downloaded; never fulfilled when the service refuses the package.
  engine::Completion<bool> NeedUpdateCatalogue();
  engine::Completion<void> UpdateCatalogue(const std::string& catalogueSHA1);
  // Reads the stored catalogue into the catalogue.
  void LoadStoredCatalogue();
  // False when the package has no digest list.
  bool LoadLocalMd5File();
  void CheckCodes();
  void GetCodeRequest(const std::string& url, const std::string& fileName, std::function<void()> callback,
                      const std::string& digest);

  const std::vector<std::string>& urlPrefixes() const { return _urlPrefixes; }
  int urlPrefixIndex() const { return _urlPrefixIndex; }
  const std::string& catalogueUrl() const { return _catalogueUrl; }
  const std::string& cdnFileUrlPrefix() const { return _cdnFileUrlPrefix; }
  const std::string& catalogueId() const { return _catalogueId; }
  const update::Catalogue& catalogue() const { return _catalogue; }
  const update::Catalogue& localMd5() const { return _localMd5; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Task<void> UpdateSequence();
  void SendTagAttempt(engine::Completion<bool> result);
  void HandleTag(const Zerun::Net::LuaResponse& response, engine::Completion<bool> result);
  void SendUrlRequest(std::string url, engine::Completion<bool> result);
  void HandleUrl(const Zerun::Net::LuaResponse& response, const std::string& url,
                 engine::Completion<bool> result);
  void SendVersionRequest(engine::Completion<bool> result);
  void HandleVersion(const Zerun::Net::LuaResponse& response, engine::Completion<bool> result);
  void SendCatalogueRequest(std::string url, std::string digest, engine::Completion<void> result);
  void HandleCatalogue(const Zerun::Net::LuaResponse& response, const std::string& url,
                       const std::string& digest, engine::Completion<void> result);
  // A download whose body is not the object it was asked for: logged; false then.
  static bool Verify(std::string_view name, const std::string& expected, const engine::Bytes& body);
  void Retry(std::function<void()> resend);
  static InitView& View();
  static Zerun::Net::HttpClient& Http();
  std::string CodeFilePath(const std::string& module) const;

  CdnAddresses addresses_;
  std::string channelId_;
  std::string _catalogueUrl;
  std::string _cdnFileUrlPrefix;
  std::vector<std::string> _urlPrefixes;
  int _urlPrefixIndex = 0;
  std::string _tagUrlPostfix;
  std::string _serverUrlPostfix;
  std::string _catalogueId;
  update::Catalogue _catalogue;
  update::Catalogue _localMd5;
  int _startedRequest = 0;
  int _finishedRequest = 0;
  bool _codeDownloading = false;
  std::vector<MyRequest> _updateList;
  std::string dataPath_;  // the writable data folder, with a trailing "/"

  static inline engine::Ref<CodeUpdater> _instance;
};
