/*
 * Gives each object an id from a shared atomic counter and tells its weak references, through a
 * slot made on demand, when it is gone.
 */
#include "engine/object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<std::uint64_t> next_id{1};
}

Object::Object(std::string name) : name_(std::move(name)), id_(next_id++) {}

Object::~Object() {
  MarkGone();
}

const std::shared_ptr<detail::ObjectSlot>& Object::Slot() const {
  if (!slot_) {
    slot_ = std::make_shared<detail::ObjectSlot>();
    slot_->alive = alive_;
  }
  return slot_;
}

void Object::MarkGone() {
  alive_ = false;
  if (slot_) slot_->alive = false;
}

}  // namespace engine
