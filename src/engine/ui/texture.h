// A texture asset: the picture a raw UI image draws, known here by its name and size in pixels.
#pragma once

#include <string>

#include "engine/object.h"

namespace engine {

class Texture : public Object {
 public:
  explicit Texture(std::string name = {}, int width = 0, int height = 0)
      : Object(std::move(name)), width_(width), height_(height) {}
  ~Texture() override;

  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_;
  int height_;
};

}  // namespace engine
