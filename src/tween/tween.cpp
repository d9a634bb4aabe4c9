#include "tween/tween.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tween/tween_manager.h"

namespace tween {

using detail::Core;
using detail::Manager;

Core* Tween::Resolve(std::shared_ptr<Manager>& manager) const {
  manager = manager_.lock();
  return manager ? manager->Resolve(index_, generation_) : nullptr;
}

bool Tween::IsActive() const {
  std::shared_ptr<Manager> manager;
  return Resolve(manager) != nullptr;
}

bool Tween::IsPlaying() const {
  std::shared_ptr<Manager> manager;
  Core* core = Resolve(manager);
  return core && !core->paused;
}

float Tween::Duration() const {
  std::shared_ptr<Manager> manager;
  Core* core = Resolve(manager);
  return core ? core->duration : 0;
}

Tween& Tween::SetEase(Ease ease) {
  return SetEase(ease, kDefaultOvershoot);
}

Tween& Tween::SetEase(Ease ease, float overshoot) {
  std::shared_ptr<Manager> manager;
  if (Core* core = Resolve(manager)) {
    core->ease = ease;
    core->overshoot = overshoot;
    core->curve.reset();
  }
  return *this;
}

Tween& Tween::SetEase(const engine::AnimationCurve& curve) {
  std::shared_ptr<Manager> manager;
  if (Core* core = Resolve(manager)) core->curve = std::make_unique<engine::AnimationCurve>(curve);
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  std::shared_ptr<Manager> manager;
  Core* core = Resolve(manager);
  if (core && !core->started && !core->nested)
    core->delay = seconds > 0 && std::isfinite(seconds) ? seconds : 0;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  std::shared_ptr<Manager> manager;
  Core* core = Resolve(manager);
  if (core && !core->started && !core->nested) {
    core->loops = loops < 0 ? -1 : std::max(loops, 1);
    core->loopType = type;
  }
  return *this;
}

Tween& Tween::SetUpdate(bool ignoreTimeScale) {
  std::shared_ptr<Manager> manager;
  if (Core* core = Resolve(manager)) core->ignoreTimeScale = ignoreTimeScale;
  return *this;
}

Tween& Tween::SetTarget(const engine::Object& target) {
  std::shared_ptr<Manager> manager;
  if (Core* core = Resolve(manager)) {
    // Only ever read for whether it is alive.
    core->target = engine::Ref<engine::Object>(const_cast<engine::Object*>(&target));
    core->targetId = target.Id();
    core->hasTarget = true;
  }
  return *this;
}

Tween& Tween::SetTextOptions(bool richText, ScrambleMode scramble, const std::string& scrambleChars) {
  std::shared_ptr<Manager> manager;
  Core* core = Resolve(manager);
  if (core && core->value) core->value->SetTextOptions(richText, scramble, scrambleChars);
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
  std::shared_ptr<Manager> manager;
  if (Core* core = Resolve(manager)) {
    if (core->updateDepth > 0) {
      core->nextOnUpdate = std::move(callback);
    } else {
      core->hasOnUpdate = static_cast<bool>(callback);
      core->onUpdate = std::move(callback);
    }
  }
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  std::shared_ptr<Manager> manager;
  if (Core* core = Resolve(manager)) {
    if (core->completeDepth > 0) {
      core->nextOnComplete = std::move(callback);
    } else {
      core->onComplete = std::move(callback);
    }
  }
  return *this;
}

void Tween::Pause() {
  std::shared_ptr<Manager> manager;
  if (Core* core = Resolve(manager)) core->paused = true;
}

void Tween::Play() {
  std::shared_ptr<Manager> manager;
  if (Core* core = Resolve(manager)) core->paused = false;
}

void Tween::Complete() {
  Kill(true);
}

void Tween::Kill(bool complete) {
  std::shared_ptr<Manager> manager;
  if (Core* core = Resolve(manager)) manager->Kill(*core, complete);
}

bool operator==(const Tween& a, const Tween& b) {
  std::shared_ptr<Manager> ma;
  std::shared_ptr<Manager> mb;
  Core* ca = a.Resolve(ma);
  Core* cb = b.Resolve(mb);
  return ca == cb;
}

Core* Sequence::Editable(std::shared_ptr<Manager>& manager, const char* operation) const {
  Core* core = Resolve(manager);
  if (!core) {
    throw std::logic_error(fmt::format("tween::Sequence::{}: the sequence is no longer active", operation));
  }
  if (core->started || core->nested) {
    throw std::logic_error(
        fmt::format("tween::Sequence::{}: the sequence has started or plays inside another; build it on the "
                    "frame it is made",
                    operation));
  }
  return core;
}

Sequence& Sequence::Append(const Tween& tween) {
  std::shared_ptr<Manager> manager;
  Core* sequence = Editable(manager, "Append");
  std::shared_ptr<Manager> owner;
  Core* child = tween.Resolve(owner);
  if (!child) throw std::invalid_argument("tween::Sequence::Append: the tween is no longer active");
  if (owner != manager)
    throw std::invalid_argument("tween::Sequence::Append: the tween belongs to another world");
  if (child == sequence) throw std::invalid_argument("tween::Sequence::Append: a sequence can't play itself");
  if (child->nested) throw std::logic_error("tween::Sequence::Append: the tween already plays in a sequence");
  if (child->started) throw std::logic_error("tween::Sequence::Append: the tween has already started");
  if (child->loops < 0) throw std::invalid_argument("tween::Sequence::Append: the tween loops endlessly");
  manager->Nest(*child);
  const double span = child->delay + static_cast<double>(child->duration) * child->loops;
  detail::Child entry;
  entry.tween = child;
  entry.at = sequence->duration;
  entry.span = span;
  sequence->children.push_back(std::move(entry));
  sequence->duration = static_cast<float>(sequence->duration + span);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  std::shared_ptr<Manager> manager;
  Core* sequence = Editable(manager, "AppendInterval");
  if (seconds > 0 && std::isfinite(seconds)) sequence->duration += seconds;
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  std::shared_ptr<Manager> manager;
  Core* sequence = Editable(manager, "AppendCallback");
  detail::Child entry;
  entry.callback = std::move(callback);
  entry.at = sequence->duration;
  sequence->children.push_back(std::move(entry));
  return *this;
}

}  // namespace tween
