/*
 * Keeps the application's assets in one map for the process, by name, and hands them out as raw
 * pointers that don't own them. The built-in font is kept apart from that map.
 */
#include "engine/ui/resources.h"

#include <map>
#include <stdexcept>
#include <utility>

#include "engine/ui/font.h"

namespace engine {

namespace {

// Made on first use, so it's ready however early Add is called. std::less<> lets find() take a
// string_view without building a string.
std::map<std::string, std::shared_ptr<Object>, std::less<>>& Shipped() {
  static std::map<std::string, std::shared_ptr<Object>, std::less<>> assets;
  return assets;
}

}  // namespace

Font* Resources::GetBuiltinFont(std::string_view name) {
  static Font font{std::string(kDefaultFontName)};
  return name == kDefaultFontName ? &font : nullptr;
}

void Resources::Add(std::string name, std::shared_ptr<Object> asset) {
  if (name.empty()) throw std::invalid_argument("Resources::Add: the name is empty");
  if (!asset) throw std::invalid_argument("Resources::Add: no asset for \"" + name + "\"");
  // Replacing an asset gives up the map's share in the old one.
  Shipped()[std::move(name)] = std::move(asset);
}

bool Resources::Remove(std::string_view name) {
  auto& assets = Shipped();
  auto found = assets.find(name);
  if (found == assets.end()) return false;
  assets.erase(found);
  return true;
}

Object* Resources::Find(std::string_view name) {
  auto& assets = Shipped();
  auto found = assets.find(name);
  return found == assets.end() ? nullptr : found->second.get();
}

}  // namespace engine
