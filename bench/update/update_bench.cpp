// The code update's start, timed from ActiveDownload to the hand-over: with 1,000 modules all current,
// against hashing their names and testing their files; and downloading 200 changed modules from
// zerun-devcdn, against curl fetching the same 200 objects one after another.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/test_game.h"
#include "boot/boot_scene.h"
#include "boot/game_core_config.h"
#include "config/build_settings.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/stored_settings.h"
#include "engine/platform/web_requests.h"
#include "engine/world.h"
#include "net/http_client.h"
#include "storage/crypt.h"
#include "storage/file_system.h"
#include "support/background_process.h"
#include "support/fake_web_transport.h"
#include "support/ratio_reporter.h"
#include "support/temp_dir.h"
#include "update/code_updater.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCurrentModules = 1000;
constexpr int kChangedModules = 200;
constexpr const char* kPrimary = "https://cdn.test";
// The fake transport gets no answer for addresses under this one: a start that finds every module
// current has no object to fetch.
constexpr const char* kObjects = "https://cdn.test/tolva/objects/";
constexpr const char* kService = "https://cdn.test/catalogue/version";

engine::Bytes BytesOf(const std::string& text) {
  return engine::Bytes(text.begin(), text.end());
}

// The application's folders under a temporary folder of its own; several devices take turns.
struct Device {
  // The paths must be complete before Use(), which configures the application from them. A derived
  // device's constructor body therefore already runs with its own folders and settings in place.
  Device() {
    config.dataPath = dir.Path() / "data" / "files";
    config.settingsPath = dir.Path() / "data" / "settings.db";
    config.packagedAssetsPath = dir.Path() / "assets";
    config.applicationDataPath = dir.Path() / "data";
    fs::create_directories(config.packagedAssetsPath / "a");
    Use();
  }
  // Runs before the members are destroyed, so the settings are closed while `dir` and the database
  // inside it still exist.
  ~Device() { engine::StoredSettings::CloseInstance(); }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Makes this the application's device.
  void Use() const {
    // The settings are one shared instance. It is closed before the paths change, so that the next
    // user doesn't go on with the previous device's database.
    engine::StoredSettings::CloseInstance();
    engine::Application::Configure(config);
  }

  std::string CodeFile(const std::string& module) const {
    return codeFolder + Crypt::CryptSHA256String(module);
  }

  test_support::TempDir dir;
  engine::AppConfig config;
  // Built from `dir`, so it must stay declared after it: members are initialised in the order of
  // their declaration. It names the folder "s" below config.dataPath, and its closing slash lets
  // CodeFile simply append the hashed name.
  std::string codeFolder = (dir.Path() / "data" / "files" / "s").string() + "/";
};

// One start over `world`'s web transport: the boot scene, ActiveDownload, frames until the hand-over;
// the seconds from ActiveDownload to the hand-over. `idle` runs between frames.
template <class Idle>
double TimeStart(engine::World& world, const CodeUpdater::CdnAddresses& addresses, Idle idle) {
  // The scene, the updater and the client are set up before the clock starts, so only the start
  // itself is measured.
  boot::BuildBootCanvas(world, GameCoreConfig::ChannelGooglePlay);
  CodeUpdater& updater = world.CreateSceneObject("Lua Manager").AddComponent<CodeUpdater>(addresses);
  world.CreateSceneObject("Http Client").AddComponent<Zerun::Net::HttpClient>();
  const auto begin = std::chrono::steady_clock::now();
  updater.ActiveDownload();
  // The hand-over is recognised by CodeUpdater::Instance() becoming null.
  for (int frame = 0; CodeUpdater::Instance() != nullptr; ++frame) {
    // A start that never finishes, for example because an answer is missing, ends in an exception
    // after 100,000 frames instead of hanging the run.
    if (frame > 100000) throw std::runtime_error("the start did not hand over");
    world.Step(0);
    idle(world);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// ---- 1,000 modules, all current

// A device whose catalogue is current and names 1,000 modules: each current in the package (packaged),
// or downloaded and stored with its digest (downloaded).
struct CurrentDevice : Device {
  // Writes what an earlier, finished start would have left: a catalogue, the package's digest list
  // and the matching settings. Module 7, for instance, is Game.Module7 with the code "return 7";
  // the catalogue lists it as scripts/Game.Module7, the package's list without that prefix. Both
  // kinds of device list the same digests in the catalogue and differ in where the current copy
  // lies.
  explicit CurrentDevice(bool downloaded) {
    std::string catalogue;
    std::string packaged;
    engine::StoredSettings& settings = engine::StoredSettings::Instance();
    FileSystem::DirectoryCreate(engine::Application::DataPath() + "/s");
    FileSystem::DirectoryCreate(engine::Application::DataPath() + "/manifests");
    for (int i = 0; i < kCurrentModules; ++i) {
      const std::string name = "Game.Module" + std::to_string(i);
      const engine::Bytes code = BytesOf("return " + std::to_string(i));
      const std::string digest = Crypt::CryptMD5Bytes(code);
      names.push_back(name);
      catalogue += "[\"scripts/" + name + "\"] = \"" + digest + "\"\n";
      if (downloaded) {
        // The package lists the digest of other code, so its copy doesn't count as current. Only
        // the stored file and the digest in the settings, both written next, match the catalogue.
        packaged += "[\"" + name + "\"] = \"" + Crypt::CryptMD5Bytes(BytesOf("older")) + "\"\n";
        FileSystem::WriteAllBytes(CodeFile(name), code);
        settings.SetString(name, digest);
      } else {
        packaged += "[\"" + name + "\"] = \"" + digest + "\"\n";
      }
    }
    const std::string listPath = engine::Application::PackagedAssetsPath() + "/a/" +
                                 std::string(build_settings::storage::digestListName) + ".bundle";
    FileSystem::WriteAllBytes(listPath, Crypt::CryptBytes(BytesOf(packaged)));
    FileSystem::WriteAllBytes(
        engine::Application::DataPath() + "/manifests/" + Crypt::CryptSHA256String("catalogue"),
        Crypt::CryptBytes(BytesOf(catalogue)));
    // The digest is taken over the readable text, not over the scrambled bytes in the file. The
    // same value goes into the settings here and into the service's reply in Answer; if they
    // differed, the catalogue would no longer be current.
    catalogueDigest = Crypt::CryptMD5Bytes(BytesOf(catalogue));
    settings.SetString("catalogue", catalogueDigest);
    // Equal to the id 1 that the service reports in Answer.
    settings.SetString("CdnVersion", "1");
    settings.SetString("HostCodeVersion", GameCoreConfig::GetCoreConfigClientVersion());
  }

  // The three replies form a chain. The client tags lead from 13 to the name "line", the server
  // list gives the catalogue service's address under that name, and the service replies with the
  // id and digest this device already has. Changing a name or address in one reply means changing
  // the next one too.
  void Answer(test_support::FakeWebTransport& web) const {
    web.Answer(
        std::string(kPrimary) + "/config/client_tags/" + GameCoreConfig::GetEnvironmentName() + ".json",
        {.body = R"({"13":"line","latest_version":13})"});
    web.Answer(std::string(kPrimary) + "/config/server_url.json",
               {.body = std::string(R"({"line":{"catalogue":")") + kService + R"(","cdn":"x"}})"});
    web.Answer(kService, {.body = R"({"id":1,"catalogue":")" + catalogueDigest + R"("})"});
  }

  std::vector<std::string> names;
  std::string catalogueDigest;
};

// Made once for the run: setting a thousand modules up takes longer than a start.
CurrentDevice& Current(bool downloaded) {
  // The first call builds both devices, whichever is asked for. The one built last has made itself
  // the application's device, so Use() below is needed to switch to the chosen one.
  static CurrentDevice packaged(false);
  static CurrentDevice fetched(true);
  CurrentDevice& device = downloaded ? fetched : packaged;
  device.Use();
  return device;
}

void CurrentStart(benchmark::State& state, bool downloaded) {
  CurrentDevice& device = Current(downloaded);
  const CodeUpdater::CdnAddresses addresses{kPrimary, kPrimary, kObjects};
  for (auto _ : state) {
    engine::World world;
    device.Answer(test_support::FakeWebTransport::Install(world));
    // Only the seconds from TimeStart count, so making the world and installing the answers are
    // left out. The function between frames is empty because the fake transport needs no waiting
    // for a network.
    state.SetIterationTime(TimeStart(world, addresses, [](engine::World&) {}));
  }
}

// The least a start must do for each module: hash its name into a file name and look for that
// file. The count also checks the set-up, with 0 files expected for the packaged device and 1,000
// for the downloaded one.
void HashAndTest(benchmark::State& state, bool downloaded) {
  CurrentDevice& device = Current(downloaded);
  for (auto _ : state) {
    int found = 0;
    for (const std::string& name : device.names) found += FileSystem::Exists(device.CodeFile(name)) ? 1 : 0;
    benchmark::DoNotOptimize(found);
    if (found != (downloaded ? kCurrentModules : 0)) state.SkipWithError("the files are not as set up");
  }
}

void BM_StartAllCurrentPackaged1000(benchmark::State& state) {
  CurrentStart(state, false);
}
// UseManualTime adds /manual_time to the reported name, and main has to look the result up with
// that suffix.
BENCHMARK(BM_StartAllCurrentPackaged1000)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_HashAndTestMissing1000(benchmark::State& state) {
  HashAndTest(state, false);
}
BENCHMARK(BM_HashAndTestMissing1000)->Unit(benchmark::kMillisecond);

void BM_StartAllCurrentDownloaded1000(benchmark::State& state) {
  CurrentStart(state, true);
}
BENCHMARK(BM_StartAllCurrentDownloaded1000)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_HashAndTestPresent1000(benchmark::State& state) {
  HashAndTest(state, true);
}
BENCHMARK(BM_HashAndTestPresent1000)->Unit(benchmark::kMillisecond);

// ---- 200 changed modules from zerun-devcdn

// The demo-sized game of 200 modules: packaged at version 1, every module at version 2 on the CDN, which
// zerun-devcdn serves for the whole run.
struct ChangedCdn : Device {
  // The map gives each module from 1 to 200 the version 2. The game is written twice: the first
  // copy becomes the package, the second is published as the CDN's tree. Each of the 200 therefore
  // differs between package and CDN.
  ChangedCdn() {
    std::map<int, int> changed;
    for (int i = 1; i <= kChangedModules; ++i) changed[i] = 2;
    apps_test::WriteGame(dir.Path() / "v1", kChangedModules);
    apps_test::PackageGame(dir.Path() / "v1", engine::Application::PackagedAssetsPath());
    apps_test::WriteGame(dir.Path() / "v2", kChangedModules, changed);
    modules = publish::CollectModules(dir.Path() / "v2");
    publish::WriteCdnTree(modules, dir.Path() / "cdn");
    // ServeCdn also fills in `origin`, from which ObjectUrl and the update's addresses are made,
    // so those are usable only after this call.
    server = apps_test::ServeCdn(dir.Path() / "cdn", {}, origin);
    if (!server) throw std::runtime_error("zerun-devcdn did not start");
  }

  std::string ObjectUrl(const std::string& digest) const {
    return CodeUpdater::CdnAddresses::Edition().WithOrigin(origin).objects + digest;
  }

  // Forgets every downloaded module, so that the next start downloads them all again; the catalogue
  // stays, as on a device that has seen this code line before.
  void ForgetDownloads() {
    engine::StoredSettings& settings = engine::StoredSettings::Instance();
    for (const auto& [name, module] : modules) {
      // This entry is also left out of curl's list and of the durable stores, so that all three
      // benchmarks deal with the same files.
      if (name == "Application.init") continue;
      // The file and its stored digest go together, so neither is left to vouch for a module that
      // is meant to be downloaded.
      FileSystem::Delete(CodeFile(name));
      settings.DeleteKey(name);
    }
  }

  publish::ModuleSet modules;
  // Members of this struct are destroyed before the base, so the server's process object goes
  // before the temporary folder it serves from.
  std::unique_ptr<test_support::BackgroundProcess> server;
  std::string origin;
};

ChangedCdn& Changed() {
  static ChangedCdn cdn;
  // Another benchmark may have switched to one of the other devices since the last call.
  cdn.Use();
  return cdn;
}

void BM_StartDownloading200(benchmark::State& state) {
  ChangedCdn& cdn = Changed();
  const CodeUpdater::CdnAddresses addresses = CodeUpdater::CdnAddresses::Edition().WithOrigin(cdn.origin);
  for (auto _ : state) {
    // Needed in every round, because the start before has stored all the modules again. It runs
    // outside TimeStart and so isn't counted.
    cdn.ForgetDownloads();
    engine::World world;
    state.SetIterationTime(TimeStart(world, addresses, [](engine::World& w) {
      // Between frames the loop sleeps until something arrives, for at most 1 ms, instead of
      // spinning while the downloads are under way.
      engine::WebRequests::Of(w).WaitForActivity(std::chrono::milliseconds(1));
    }));
  }
  state.counters["files"] = kChangedModules;
}
BENCHMARK(BM_StartDownloading200)->Unit(benchmark::kMillisecond)->UseManualTime();

// One curl process fetching the same objects one after another into files, as the update stores them.
void BM_CurlSequential200(benchmark::State& state) {
  ChangedCdn& cdn = Changed();
  const fs::path out = cdn.dir.Path() / "curl";
  fs::create_directories(out);
  const fs::path config = cdn.dir.Path() / "objects.curl";
  {
    // The braces around this stream close it before curl starts; otherwise the end of the list
    // could still be in the stream's buffer.
    std::ofstream list(config);
    for (const auto& [name, module] : cdn.modules) {
      if (name == "Application.init") continue;
      // curl matches URLs and outputs in the order they appear, so each address must be followed
      // directly by its own file.
      list << "url = \"" << cdn.ObjectUrl(module.digest) << "\"\n"
           << "output = \"" << (out / module.storedName).string() << "\"\n";
    }
  }
  const std::string command = "curl --silent --show-error --fail --config " + config.string();
  for (auto _ : state) {
    const int status = std::system(command.c_str());
    // system() returns a wait status, not an exit code. It must first be known that the shell
    // ended normally before its exit code can be read.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError(("curl failed: " + command).c_str());
      return;
    }
  }
}
// curl works in a process of its own, whose processor time isn't this benchmark's, so elapsed time
// has to decide how many rounds to run.
BENCHMARK(BM_CurlSequential200)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the update adds to a fetch for each file: storing it durably (atomic replacement, flushed) and its
// digest in the stored settings (a durable commit).
void BM_DurableStores200(benchmark::State& state) {
  ChangedCdn& cdn = Changed();
  engine::StoredSettings& settings = engine::StoredSettings::Instance();
  for (auto _ : state) {
    for (const auto& [name, module] : cdn.modules) {
      if (name == "Application.init") continue;
      // Later rounds replace the same files and settings with equal contents. The files stay
      // behind afterwards, which doesn't disturb the download benchmark because it deletes them
      // before each start.
      FileSystem::WriteAllBytes(cdn.CodeFile(name), module.scrambled);
      settings.SetString(name, module.digest);
    }
  }
}
BENCHMARK(BM_DurableStores200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  // The two hash-and-test names carry no suffix because those benchmarks choose no special clock.
  // The reporter still takes elapsed time for them, so both sides of a ratio are comparable.
  return bench_support::RunWithRatios(
      argc, argv,
      {{"start, 1,000 modules current in the package: ActiveDownload to hand-over / hash + test 1,000",
        "BM_StartAllCurrentPackaged1000/manual_time", "BM_HashAndTestMissing1000", "target <= 1.5"},
       {"start, 1,000 downloaded modules current: ActiveDownload to hand-over / hash + test 1,000",
        "BM_StartAllCurrentDownloaded1000/manual_time", "BM_HashAndTestPresent1000", "target <= 1.5"},
       {"start downloading 200 changed modules from zerun-devcdn / curl fetching them sequentially",
        "BM_StartDownloading200/manual_time", "BM_CurlSequential200/real_time", "target <= 1.5"},
       {"its durable stores alone (200 files flushed and renamed, 200 settings committed) / curl",
        "BM_DurableStores200/real_time", "BM_CurlSequential200/real_time", ""}},
      [](const bench_support::RatioReporter& report) {
        const double start = report.Seconds("BM_StartDownloading200/manual_time");
        const double stores = report.Seconds("BM_DurableStores200/real_time");
        const double curl = report.Seconds("BM_CurlSequential200/real_time");
        // A benchmark that didn't run gives -1, so the line is printed only when all three have
        // figures. With a start of 0.9 s, stores of 0.5 s and curl at 0.4 s it prints 1.00:
        // without its stores, the update takes as long as curl.
        if (start > 0 && stores > 0 && curl > 0) {
          std::printf("start downloading 200, less its durable stores / curl: %.2f\n",
                      (start - stores) / curl);
        }
      });
}
