/*
 * Builds a named asset, moving the given bytes into it for keeping.
 */
#include "engine/assets/data_asset.h"

#include <utility>

namespace engine {

DataAsset::DataAsset(std::string name, Bytes bytes) : Object(std::move(name)), bytes_(std::move(bytes)) {}

DataAsset::~DataAsset() = default;

}  // namespace engine
