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

 private:
  std::string text_;
};

}  // namespace engine
