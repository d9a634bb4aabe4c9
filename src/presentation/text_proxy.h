// TextProxy: one text write for a list of text components of the text mesh renderer.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/mesh_text.h"

class TextProxy : public engine::Component {
 public:
  ~TextProxy() override;

  std::vector<engine::Ref<engine::MeshText>> textComponents;

  void SetText(const std::string& text);
};
