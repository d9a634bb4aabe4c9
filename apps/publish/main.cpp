// zerun-publish: Lua sources in, core archive and packaged digest list (and optionally a CDN tree) out.
#include <cstdio>
#include <exception>
#include <string>

#include "publish/publisher.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: zerun-publish SOURCE_DIR --assets ASSETS_DIR [--cdn CDN_DIR]\n"
               "  Writes the core archive and the packaged digest list under ASSETS_DIR/a/;\n"
               "  with --cdn also the code files and the catalogue as objects named by content digest.\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string source;
  std::string assets;
  std::string cdn;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--assets" || arg == "--cdn") && i + 1 < argc) {
      (arg == "--assets" ? assets : cdn) = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && source.empty()) {
      source = arg;
    } else {
      return Usage();
    }
  }
  if (source.empty() || assets.empty()) return Usage();
  try {
    publish::ModuleSet modules = publish::CollectModules(source);
    publish::PackagedAssets written = publish::WritePackagedAssets(modules, assets);
    std::printf("zerun-publish: %zu modules\n  core archive: %s\n  digest list: %s\n", modules.size(),
                written.coreArchive.c_str(), written.digestList.c_str());
    if (!cdn.empty()) {
      std::string catalogue = publish::WriteCdnTree(modules, cdn);
      std::printf("  CDN tree: %s (catalogue %s)\n", cdn.c_str(), catalogue.c_str());
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zerun-publish: %s\n", error.what());
    return 1;
  }
  return 0;
}
