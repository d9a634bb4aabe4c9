// A material asset: the colour properties its shader has, by name ("_Color", "_TintColor", ...).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Material : public Object {
 public:
  // A material whose shader has these colour properties, each white to begin with.
  explicit Material(std::string name = {}, const std::vector<std::string>& colorProperties = {"_Color"});
  // A copy of `source` under another name: how a renderer's own material instance begins.
  Material(const Material& source, std::string name);
  ~Material() override;

  // The main colour's property.
  static constexpr std::string_view kMainColor = "_Color";

  bool HasProperty(std::string_view property) const;
  // Throw std::invalid_argument naming the material and the property when its shader has no such colour.
  Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, Color color);
  // The main colour.
  Color GetColor() const { return GetColor(kMainColor); }
  void SetColor(Color color) { SetColor(kMainColor, color); }

 private:
  // Where the property's colour is in colors_.
  std::size_t IndexOf(std::string_view property, const char* operation) const;

  // Few per material: a list is quicker than a map and keeps the shader's order.
  std::vector<std::pair<std::string, Color>> colors_;
};

}  // namespace engine
