/*
 * Turns a slash-separated asset path into a file path under a root folder and reads that file
 * whole. Exists and ReadAll both go through Resolve, which checks the path's text part by part
 * before either looks at the disk. Instance keeps one shared reader and rebuilds it when the
 * configured folder changes.
 */
#include "engine/platform/packaged_assets.h"

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "engine/platform/application.h"

namespace engine {

namespace {

std::string Quoted(std::string_view path) {
  return "'" + std::string(path) + "'";
}

}  // namespace

PackagedAssets::PackagedAssets(std::filesystem::path root) : root_(std::move(root)) {}

PackagedAssets& PackagedAssets::Instance() {
  static std::unique_ptr<PackagedAssets> instance;
  const std::filesystem::path root = Application::PackagedAssetsPath();
  // A changed folder destroys the old reader, so a reference from an earlier call must not be kept
  // across that change.
  if (!instance || instance->root_ != root) instance = std::make_unique<PackagedAssets>(root);
  return *instance;
}

std::filesystem::path PackagedAssets::Resolve(std::string_view path) const {
  const auto refuse = [&](const char* why) -> std::invalid_argument {
    return std::invalid_argument("packaged assets: path " + Quoted(path) + " " + why);
  };
  if (path.find('\0') != std::string_view::npos) throw refuse("contains a NUL character");

  std::filesystem::path relative;
  std::size_t start = path.find_first_not_of('/');
  while (start != std::string_view::npos && start < path.size()) {
    // Backslashes separate too where the platform says so; treat them alike everywhere.
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") throw refuse("leaves the packaged assets folder");
    // Empty parts and "." add nothing, so "/a//./b" resolves to a/b under the root.
    if (!part.empty() && part != ".") {
      const std::filesystem::path piece{std::string(part)};
      // Appending a piece with a root of its own could make /= discard the parts gathered before
      // it.
      if (piece.has_root_name() || piece.has_root_directory()) throw refuse("names a root");
      relative /= piece;
    }
    // After the last part end is path.size(), so start lands past it and the loop stops.
    start = end + 1;
  }
  if (relative.empty()) throw refuse("names no file");
  return root_ / relative;
}

bool PackagedAssets::Exists(std::string_view path) const {
  std::error_code error;
  // With an error code passed in, a failed lookup gives false instead of throwing; a refused path
  // still throws from Resolve.
  return std::filesystem::is_regular_file(Resolve(path), error);
}

Bytes PackagedAssets::ReadAll(std::string_view path) const {
  const std::filesystem::path file = Resolve(path);
  const auto fail = [&](const char* why) {
    return std::runtime_error("packaged assets: " + Quoted(path) + " " + why + " (in " +
                              Quoted(root_.string()) + ")");
  };
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) throw fail("does not exist");

  std::ifstream in(file, std::ios::binary);
  if (!in) throw fail("cannot be opened");
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg answers -1 when the stream has failed.
  if (size < 0) throw fail("cannot be read");
  in.seekg(0, std::ios::beg);
  Bytes bytes(static_cast<std::size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) throw fail("cannot be read");
  return bytes;
}

}  // namespace engine
