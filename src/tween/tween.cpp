/*
 * Implements the handle side of tweens and sequences. A handle holds a weak reference to its
 * manager plus an index and a generation, and its methods look the live record up through Resolve
 * before touching it. On a Tween a lookup that finds nothing makes a setter do nothing, while the
 * edits of a Sequence go through Editable, which throws instead. An edit that adds a tween has
 * Adopt check and nest it, then Place puts it among the children, sorted by start time. The
 * sequence's joinAt and duration carry the state from one edit to the next.
 */
#include "tween/tween.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tween/tween_manager.h"

namespace tween {

using detail::Core;
using detail::Manager;

// Locks the manager into the caller's variable, so that it outlives the caller's use of the
// returned pointer. A default-made handle has an empty weak_ptr and ends as nullptr here.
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
  return core && !core->gate.paused;
}

float Tween::Duration() const {
  std::shared_ptr<Manager> manager;
  Core* core = Resolve(manager);
  // An inert handle gives 0, as a tween of no length does; IsActive tells the two apart.
  return core ? core->duration : 0;
}

Tween& Tween::SetEase(Ease ease) {
  return SetEase(ease, kDefaultOvershoot);
}

// Allowed after the start and inside a sequence, unlike SetDelay and SetLoops, since an ease
// doesn't change how long the tween takes.
Tween& Tween::SetEase(Ease ease, float overshoot) {
  std::shared_ptr<Manager> manager;
  if (Core* core = Resolve(manager)) {
    core->UseEase(ease, overshoot);
  }
  return *this;
}

Tween& Tween::SetEase(const engine::AnimationCurve& curve) {
  std::shared_ptr<Manager> manager;
  if (Core* core = Resolve(manager)) core->UseCurve(curve);
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  std::shared_ptr<Manager> manager;
  Core* core = Resolve(manager);
  // A nested tween's delay is already counted in its entry's span, so changing it now would put
  // the sequence's timing out of step. NaN fails the comparison and infinity fails isfinite, so
  // both become 0.
  if (core && !core->gate.started && !core->gate.nested)
    core->delay = seconds > 0 && std::isfinite(seconds) ? seconds : 0;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  std::shared_ptr<Manager> manager;
  Core* core = Resolve(manager);
  if (core && !core->gate.started && !core->gate.nested) {
    // -5 is stored as -1 and 0 as 1, so a finite count is at least 1 and Adopt can tell an endless
    // tween by the sign.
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
    // Tells a tween that never had a target from one whose target is gone.
    core->gate.hasTarget = true;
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
    // Assigning to a std::function destroys the callable it held. While updateDepth is above 0 the
    // new callback waits in nextOnUpdate, so a callback can replace itself without being destroyed
    // in the middle of its own call.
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
  if (Core* core = Resolve(manager)) core->gate.paused = true;
}

void Tween::Play() {
  std::shared_ptr<Manager> manager;
  if (Core* core = Resolve(manager)) core->gate.paused = false;
}

void Tween::Complete() {
  Kill(true);
}

void Tween::Kill(bool complete) {
  std::shared_ptr<Manager> manager;
  // The local shared_ptr keeps the manager alive until Kill returns, even if a completion callback
  // lets go of its other owners.
  if (Core* core = Resolve(manager)) manager->Kill(*core, complete);
}

bool operator==(const Tween& a, const Tween& b) {
  std::shared_ptr<Manager> ma;
  std::shared_ptr<Manager> mb;
  Core* ca = a.Resolve(ma);
  Core* cb = b.Resolve(mb);
  // Inert handles resolve to nullptr and so compare equal, whatever tweens they once named.
  return ca == cb;
}

Core* Sequence::Editable(std::shared_ptr<Manager>& manager, const char* operation) const {
  Core* core = Resolve(manager);
  if (!core) {
    throw std::logic_error(fmt::format("tween::Sequence::{}: the sequence is no longer active", operation));
  }
  if (core->gate.started || core->gate.nested) {
    throw std::logic_error(
        fmt::format("tween::Sequence::{}: the sequence has started or plays inside another; build it on the "
                    "frame it is made",
                    operation));
  }
  return core;
}

namespace {

// Seconds into a sequence: negative and not finite count as 0.
double Seconds(float seconds) {
  return seconds > 0 && std::isfinite(seconds) ? seconds : 0;
}

// Adds the entry after every entry that starts no later, and grows the sequence to hold it.
void Place(Core& sequence, detail::Child entry) {
  auto& children = sequence.children;
  // Needs children sorted by start time. With entries at 0, 1, 1 and 2, a new one at 1 lands just
  // before the 2, which keeps equal starts in the order they were added.
  auto after = std::upper_bound(children.begin(), children.end(), entry.at,
                                [](double at, const detail::Child& child) { return at < child.at; });
  // Set for inserted tweens and callbacks too: a later Join lines up with the entry added last,
  // not with the one furthest along.
  sequence.joinAt = entry.at;
  const double end = entry.at + entry.span;
  // A 1 second tween placed at 0.5 in a 3 second sequence ends at 1.5, so the duration stays 3.
  if (end > sequence.duration) sequence.duration = static_cast<float>(end);
  children.insert(after, std::move(entry));
}

// Makes room at the start: every entry starts this much later.
void ShiftBack(Core& sequence, double seconds) {
  for (detail::Child& child : sequence.children) child.at += seconds;
  sequence.joinAt += seconds;
  sequence.duration = static_cast<float>(sequence.duration + seconds);
}

detail::Child TweenEntry(Core* tween, double at) {
  detail::Child entry;
  entry.tween = tween;
  entry.at = at;
  // A delay of 0.5 and 3 loops of 2 seconds give 6.5. The figure stays right because SetDelay and
  // SetLoops ignore nested tweens.
  entry.span = tween->delay + static_cast<double>(tween->duration) * tween->loops;
  return entry;
}

detail::Child CallbackEntry(std::function<void()> callback, double at) {
  detail::Child entry;
  entry.callback = std::move(callback);
  entry.at = at;
  return entry;
}

}  // namespace

// Runs every check before Nest, and callers change the timeline only after it returns, so a
// rejected tween leaves both sides as they were. An endless tween is refused because its loop
// count of -1 would give a meaningless span.
Core* Sequence::Adopt(Core& sequence, const std::shared_ptr<Manager>& manager, const Tween& tween,
                      const char* operation) const {
  std::shared_ptr<Manager> owner;
  Core* child = tween.Resolve(owner);
  auto fail = [operation](const char* why) { return fmt::format("tween::Sequence::{}: {}", operation, why); };
  if (!child) throw std::invalid_argument(fail("the tween is no longer active"));
  if (owner != manager) throw std::invalid_argument(fail("the tween belongs to another world"));
  if (child == &sequence) throw std::invalid_argument(fail("a sequence can't play itself"));
  if (child->gate.nested) throw std::logic_error(fail("the tween already plays in a sequence"));
  if (child->gate.started) throw std::logic_error(fail("the tween has already started"));
  if (child->loops < 0) throw std::invalid_argument(fail("the tween loops endlessly"));
  manager->Nest(*child);
  return child;
}

Sequence& Sequence::Append(const Tween& tween) {
  std::shared_ptr<Manager> manager;
  Core* sequence = Editable(manager, "Append");
  Place(*sequence, TweenEntry(Adopt(*sequence, manager, tween, "Append"), sequence->duration));
  return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
  std::shared_ptr<Manager> manager;
  Core* sequence = Editable(manager, "Join");
  Place(*sequence, TweenEntry(Adopt(*sequence, manager, tween, "Join"), sequence->joinAt));
  return *this;
}

Sequence& Sequence::Insert(float at, const Tween& tween) {
  std::shared_ptr<Manager> manager;
  Core* sequence = Editable(manager, "Insert");
  Place(*sequence, TweenEntry(Adopt(*sequence, manager, tween, "Insert"), Seconds(at)));
  return *this;
}

Sequence& Sequence::Prepend(const Tween& tween) {
  std::shared_ptr<Manager> manager;
  Core* sequence = Editable(manager, "Prepend");
  detail::Child entry = TweenEntry(Adopt(*sequence, manager, tween, "Prepend"), 0);
  // Prepending 2 seconds to entries at 0 and 1 moves them to 2 and 3. Place then puts the new
  // entry at 0 and sets joinAt back to 0.
  ShiftBack(*sequence, entry.span);
  Place(*sequence, std::move(entry));
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  std::shared_ptr<Manager> manager;
  Core* sequence = Editable(manager, "AppendInterval");
  // Leaves joinAt alone: after a 2 second tween and a 1 second interval, Append starts at 3 but
  // Join still starts at 0.
  sequence->duration = static_cast<float>(sequence->duration + Seconds(seconds));
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  std::shared_ptr<Manager> manager;
  ShiftBack(*Editable(manager, "PrependInterval"), Seconds(seconds));
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  std::shared_ptr<Manager> manager;
  Core* sequence = Editable(manager, "AppendCallback");
  Place(*sequence, CallbackEntry(std::move(callback), sequence->duration));
  return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> callback) {
  std::shared_ptr<Manager> manager;
  Place(*Editable(manager, "InsertCallback"), CallbackEntry(std::move(callback), Seconds(at)));
  return *this;
}

// Bypasses Place, which would put the callback behind the entries already at 0. Going in at the
// front with a start of 0 keeps the children sorted, and a following Join starts with the
// callback.
Sequence& Sequence::PrependCallback(std::function<void()> callback) {
  std::shared_ptr<Manager> manager;
  Core* sequence = Editable(manager, "PrependCallback");
  // Ahead of the entries that start at 0 too.
  sequence->children.insert(sequence->children.begin(), CallbackEntry(std::move(callback), 0));
  sequence->joinAt = 0;
  return *this;
}

}  // namespace tween
