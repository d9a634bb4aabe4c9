// The text component of the text mesh renderer: a graphic that shows a string, with a font size that it
// may choose itself within bounds, and style flags.
#pragma once

#include <string>
#include <utility>

#include "engine/ui/graphic.h"

namespace engine {

// Flags; UpperCase shows the text in capitals without changing it.
enum class FontStyles : int {
  Normal = 0,
  Bold = 1,
  Italic = 2,
  Underline = 4,
  LowerCase = 8,
  UpperCase = 16,
  SmallCaps = 32,
  Strikethrough = 64,
};

constexpr FontStyles operator|(FontStyles a, FontStyles b) {
  return static_cast<FontStyles>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasStyle(FontStyles styles, FontStyles flag) {
  return (static_cast<int>(styles) & static_cast<int>(flag)) != 0;
}

class MeshText : public Graphic {
 public:
  ~MeshText() override;

  const std::string& GetText() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

  float FontSize() const { return font_size_; }
  void SetFontSize(float size) { font_size_ = size; }
  // With auto-sizing the component picks the size that fits, between the minimum and the maximum.
  bool EnableAutoSizing() const { return auto_sizing_; }
  void SetEnableAutoSizing(bool enabled) { auto_sizing_ = enabled; }
  float FontSizeMin() const { return font_size_min_; }
  void SetFontSizeMin(float size) { font_size_min_ = size; }
  float FontSizeMax() const { return font_size_max_; }
  void SetFontSizeMax(float size) { font_size_max_ = size; }
  FontStyles FontStyle() const { return font_style_; }
  void SetFontStyle(FontStyles style) { font_style_ = style; }

 private:
  std::string text_;
  float font_size_ = 36;
  bool auto_sizing_ = false;
  float font_size_min_ = 18;
  float font_size_max_ = 72;
  FontStyles font_style_ = FontStyles::Normal;
};

}  // namespace engine
