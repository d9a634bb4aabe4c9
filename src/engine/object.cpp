#include "engine/object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<std::uint64_t> next_id{1};
}

Object::Object(std::string name)
    : name_(std::move(name)), id_(next_id++), slot_(std::make_shared<detail::ObjectSlot>()) {}

Object::~Object() {
  slot_->alive = false;
}

}  // namespace engine
