/*
 * Describes the engine's small value types to the Lua export registry it is given, and keeps no
 * state of its own. Plain members are bound as fields, while magnitude and center are bound to a
 * getter alone, so Lua is given no setter for them here.
 */
#include <cstdint>

#include "engine/lua/engine_lua_parts.h"
#include "engine/math.h"
#include "lua/exports.h"

void engine_lua::RegisterMathLua(lua::Exports& exports) {
  using engine::Color;
  using engine::Rect;
  using engine::Vector2;
  using engine::Vector3;

  exports.Class<Vector2>("Vector2")
      .Constructor<>()
      .Constructor<float, float>()
      .Field("x", &Vector2::x)
      .Field("y", &Vector2::y)
      .Property("magnitude", &Vector2::Magnitude);
  exports.Class<Vector3>("Vector3")
      .Constructor<>()
      .Constructor<float, float, float>()
      .Field("x", &Vector3::x)
      .Field("y", &Vector3::y)
      .Field("z", &Vector3::z)
      .Property("magnitude", &Vector3::Magnitude);
  // Unlike the vectors, Color has no constructor without arguments here. Lua may leave alpha out,
  // and the three-argument form then leaves its value to the engine's own constructor.
  exports.Class<Color>("Color")
      .Constructor<float, float, float>()
      .Constructor<float, float, float, float>()
      .Field("r", &Color::r)
      .Field("g", &Color::g)
      .Field("b", &Color::b)
      .Field("a", &Color::a);
  exports.Class<engine::Color32>("Color32")
      .Constructor<std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t>()
      .Field("r", &engine::Color32::r)
      .Field("g", &engine::Color32::g)
      .Field("b", &engine::Color32::b)
      .Field("a", &engine::Color32::a);
  exports.Class<Rect>("Rect")
      .Constructor<float, float, float, float>()
      .Field("x", &Rect::x)
      .Field("y", &Rect::y)
      .Field("width", &Rect::width)
      .Field("height", &Rect::height)
      .Property("center", &Rect::Center)
      .Method("Contains", &Rect::Contains);
}
