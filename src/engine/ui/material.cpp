/*
 * Keeps a material's colours as a list of name and colour pairs, searched from the front on each
 * access. The names are settled at construction: GetColor and SetColor both go through IndexOf,
 * which throws for an unknown name, so SetColor never adds a property.
 */
#include "engine/ui/material.h"

#include <fmt/format.h>

#include <stdexcept>

namespace engine {

Material::Material(std::string name, const std::vector<std::string>& colorProperties)
    : Object(std::move(name)) {
  colors_.reserve(colorProperties.size());
  for (const std::string& property : colorProperties) {
    // A name listed twice is entered once: {"_Color", "_Color"} gives a single white entry.
    if (!HasProperty(property)) colors_.emplace_back(property, Color::White());
  }
}

Material::Material(const Material& source, std::string name)
    : Object(std::move(name)), colors_(source.colors_) {}

Material::~Material() = default;

bool Material::HasProperty(std::string_view property) const {
  for (const auto& entry : colors_) {
    if (entry.first == property) return true;
  }
  return false;
}

// `operation` serves the error text alone, so that the message names the call that failed.
std::size_t Material::IndexOf(std::string_view property, const char* operation) const {
  for (std::size_t i = 0; i < colors_.size(); ++i) {
    if (colors_[i].first == property) return i;
  }
  throw std::invalid_argument(fmt::format("Material::{}: material \"{}\" has no colour property \"{}\"",
                                          operation, Name(), property));
}

Color Material::GetColor(std::string_view property) const {
  return colors_[IndexOf(property, "GetColor")].second;
}

void Material::SetColor(std::string_view property, Color color) {
  colors_[IndexOf(property, "SetColor")].second = color;
}

}  // namespace engine
