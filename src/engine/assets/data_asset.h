// engine::DataAsset: an asset of plain bytes, as loaded from an asset bundle.
#pragma once

#include <string>

#include "engine/bytes.h"
#include "engine/object.h"

namespace engine {

class DataAsset : public Object {
 public:
  DataAsset(std::string name, Bytes bytes);
  ~DataAsset() override;

  const Bytes& GetBytes() const { return bytes_; }
  // The bytes as text (UTF-8 as stored).
  std::string GetText() const { return std::string(bytes_.begin(), bytes_.end()); }

 private:
  Bytes bytes_;
};

}  // namespace engine
