// zerun-publish: Lua sources in; the packaged core archive and digest list, and the CDN side, out.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/build_settings.h"
#include "publish/publisher.h"

namespace {

// A printf format as well as a text: its four %s take the tag, the catalogue address, the objects
// address and the environment, in that order. A literal percent sign would have to be doubled.
constexpr const char* kHelp =
    "usage: zerun-publish SOURCE_DIR [--assets ASSETS_DIR [--bundles BUNDLES_DIR]]\n"
    "                     [--cdn CDN_DIR [CDN options]]\n"
    "\n"
    "Compiles every .lua file below SOURCE_DIR (Application/init.lua is the module Application.init) and\n"
    "refuses to write anything when one does not compile. At least one of --assets and --cdn is needed.\n"
    "\n"
    "  --assets DIR          the packaged assets: under DIR/a/, the core archive (the scrambled modules\n"
    "                        by name digest) and the packaged digest list; the data files (every\n"
    "                        .json file below SOURCE_DIR) at their paths below DIR, the scene files\n"
    "                        (*.scene.json) among them cooked into the binary form the host reads\n"
    "                        fastest\n"
    "  --bundles DIR         with --assets: every folder NAME of DIR as the asset bundle NAME, its files\n"
    "                        the assets, scrambled with the bundle key into ASSETS_DIR/a/NAME.bundle\n"
    "  --cdn DIR             the CDN side, laid out as the CDN's paths: the client tags file\n"
    "                        config/client_tags/<environment>.json, the server address file\n"
    "                        config/server_url.json (server_url_test.json for the test environment),\n"
    "                        the modules (scrambled) and the catalogue (in the clear) as objects by\n"
    "                        content digest under the objects address's path, and catalogue.txt\n"
    "                        naming the catalogue's digest\n"
    "CDN options (defaults from the edition's settings):\n"
    "  --tag TAG             the code line the package's version code gets (default: %s)\n"
    "  --catalogue-url URL   the tag's catalogue version service (default: %s)\n"
    "  --objects-url URL     the tag's objects address (default: %s)\n"
    "  --environment NAME    whose client tags file to write (default: %s)\n"
    "  --version             the version of zerun-publish\n"
    "  --help, -h            this text\n";

// Returns the status for a wrong command line, so that main can report and leave in one statement.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "zerun-publish: %s (see zerun-publish --help)\n", problem.c_str());
  return 2;
}

}  // namespace

// Reads the arguments in one pass, checks that they fit together, then collects and checks the
// input before the first write. The status is 0 on success and for help or version, 2 for a
// command line refused here, and 1 when collecting, checking or writing throws.
int main(int argc, char** argv) {
  std::string source;
  std::string assets;
  std::string cdn;
  std::string bundles;
  // Starts with the defaults, and the CDN options overwrite its fields in place, so what was not
  // given keeps its default.
  publish::CdnSettings settings = publish::CdnSettings::Defaults();
  bool cdnOptions = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Help and version end the run when the loop reaches them, so a usage error earlier on the
    // command line is reported instead.
    if (arg == "--help" || arg == "-h") {
      std::printf(kHelp, settings.tag.c_str(), settings.catalogueUrl.c_str(), settings.objectsUrl.c_str(),
                  settings.environment.c_str());
      return 0;
    }
    if (arg == "--version") {
      std::printf("zerun-publish %s\n", ZERUN_HOST_VERSION);
      return 0;
    }
    // Points at the string the option fills, or is null when the argument is no option with a
    // value. A new option of this kind needs an entry here, and one in the test below if it does
    // not belong to the CDN.
    std::string* value = arg == "--assets"          ? &assets
                         : arg == "--cdn"           ? &cdn
                         : arg == "--bundles"       ? &bundles
                         : arg == "--tag"           ? &settings.tag
                         : arg == "--catalogue-url" ? &settings.catalogueUrl
                         : arg == "--objects-url"   ? &settings.objectsUrl
                         : arg == "--environment"   ? &settings.environment
                                                    : nullptr;
    if (value != nullptr) {
      // The next argument is taken as the value whatever it looks like: in "--assets --cdn out"
      // the assets folder is "--cdn" and "out" becomes the source folder.
      if (i + 1 >= argc) return Usage("option " + std::string(arg) + " needs a value");
      *value = argv[++i];
      // Remembers that a CDN option was given at all, even with its default value, for the check
      // after the loop.
      cdnOptions = cdnOptions || (value != &assets && value != &cdn && value != &bundles);
    } else if (arg.starts_with("-")) {
      return Usage("unknown option " + std::string(arg));
    } else if (source.empty()) {
      source = arg;
    } else {
      return Usage("one source folder only, not also " + std::string(arg));
    }
  }
  // These checks go by emptiness, so a folder given as an empty string counts as not given.
  if (source.empty()) return Usage("no SOURCE_DIR");
  if (assets.empty() && cdn.empty()) return Usage("nothing to write: give --assets, --cdn or both");
  if (!bundles.empty() && assets.empty()) return Usage("--bundles needs --assets, where the bundles go");
  if (cdnOptions && cdn.empty())
    return Usage("--tag, --catalogue-url, --objects-url and --environment need --cdn");
  try {
    const publish::ModuleSet modules = publish::CollectModules(source);
    // Throws for the whole set if one module does not compile, which is why it comes before the
    // writes.
    publish::CheckSyntax(modules);
    // Built before anything is written, so that a bad bundle folder or scene file leaves every output as
    // it was.
    const std::vector<publish::BundleSource> bundleSet =
        bundles.empty() ? std::vector<publish::BundleSource>{} : publish::CollectBundles(bundles);
    // Collected only with --assets, where the data files go; without it, scene files are not
    // cooked or checked either.
    const std::vector<publish::DataFile> dataFiles =
        assets.empty() ? std::vector<publish::DataFile>{} : publish::CollectDataFiles(source);
    // Warnings go to the error stream and do not change the exit status.
    for (const std::string& warning : publish::Warnings(modules))
      std::fprintf(stderr, "zerun-publish: warning: %s\n", warning.c_str());
    std::printf("zerun-publish: %zu modules\n", modules.size());
    if (!assets.empty()) {
      const publish::PackagedAssets written = publish::WritePackagedAssets(modules, assets);
      std::printf("  core archive: %s\n  digest list: %s\n", written.coreArchive.c_str(),
                  written.digestList.c_str());
      const std::vector<std::filesystem::path> data = publish::WriteDataFiles(dataFiles, assets);
      if (!data.empty()) std::printf("  data files: %zu (scene files cooked)\n", data.size());
      const std::vector<std::filesystem::path> files = publish::WriteBundles(bundleSet, assets);
      // WriteBundles returns its paths in the order of bundleSet, so one index serves both lists.
      for (std::size_t i = 0; i < files.size(); ++i)
        std::printf("  bundle %s (%zu assets): %s\n", bundleSet[i].name.c_str(), bundleSet[i].assets,
                    files[i].c_str());
    }
    if (!cdn.empty()) {
      const publish::CdnTree tree = publish::WriteCdnTree(modules, cdn, settings);
      std::printf("  CDN tree: %s (tag %s, catalogue %s)\n", cdn.c_str(), settings.tag.c_str(),
                  tree.catalogueDigest.c_str());
    }
  } catch (const std::exception& error) {
    // Option values that WriteCdnTree refuses, such as an --objects-url that is no address, end
    // here with status 1, not in Usage with 2.
    std::fprintf(stderr, "zerun-publish: %s\n", error.what());
    return 1;
  }
  return 0;
}
