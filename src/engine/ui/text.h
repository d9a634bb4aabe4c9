// A UI text element: a graphic that shows a string.
#pragma once

#include <string>
#include <utility>

#include "engine/ui/graphic.h"

namespace engine {

class Text : public Graphic {
 public:
  ~Text() override;

  const std::string& GetText() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

  // In points, a whole number.
  int FontSize() const { return font_size_; }
  void SetFontSize(int size) { font_size_ = size; }

 private:
  std::string text_;
  int font_size_ = 14;
};

}  // namespace engine
