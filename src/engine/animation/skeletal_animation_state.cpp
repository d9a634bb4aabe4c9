/*
 * Keeps the time of the animations on numbered tracks and tells listeners what happened to them.
 * Each track slot owns its current entry, which in turn owns the entry it fades out and the first
 * of a chain of queued ones. Operations and Update change the tracks first and post notices to one
 * deque; Drain then runs the listeners. A listener may therefore set or clear animations: it finds
 * the tracks in a finished state, and its own notices join the end of the same deque.
 */
#include "engine/animation/skeletal_animation_state.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "engine/uncaught_error.h"

namespace engine {

// ---------------------------------------------------------------------------------------------------------
// Track entries

TrackEntry::TrackEntry(const SkeletonAnimationInfo& animation, int trackIndex, bool loop)
    : animation_(animation), track_(trackIndex), loop_(loop) {}

void TrackEntry::SetTimeScale(float scale) {
  if (!std::isfinite(scale)) {
    throw std::invalid_argument(fmt::format(
        "TrackEntry::SetTimeScale: entry \"{}\" given {}; a time scale is finite", animation_.name, scale));
  }
  time_scale_ = scale;
}

void TrackEntry::SetMixDuration(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0) {
    throw std::invalid_argument(
        fmt::format("TrackEntry::SetMixDuration: entry \"{}\" given {} s; a mix is finite and not negative",
                    animation_.name, seconds));
  }
  mix_duration_ = seconds;
}

float TrackEntry::AnimationTime() const {
  const float duration = animation_.duration;
  if (duration <= 0) return 0;
  // A 2 s loop at track time 5 s is at 1 s, and at exactly 4 s it is back at 0.
  if (loop_) return std::fmod(track_time_, duration);
  return std::min(track_time_, duration);
}

int TrackEntry::Add(std::vector<Subscription>& list, Listener listener) {
  // One counter numbers the listeners of all three lists, so an id given for one list matches
  // nothing in another.
  const int id = next_id_++;
  list.push_back({id, std::move(listener)});
  return id;
}

bool TrackEntry::Remove(std::vector<Subscription>& list, int id) {
  return std::erase_if(list, [id](const Subscription& s) { return s.id == id; }) > 0;
}

// ---------------------------------------------------------------------------------------------------------
// The state

SkeletalAnimationState::SkeletalAnimationState(std::shared_ptr<const SkeletonData> data)
    : data_(std::move(data)) {
  if (!data_) throw std::invalid_argument("SkeletalAnimationState: no skeleton data given");
}

void SkeletalAnimationState::SetTimeScale(float scale) {
  if (!std::isfinite(scale)) {
    throw std::invalid_argument(
        fmt::format("SkeletalAnimationState::SetTimeScale: skeleton \"{}\" given {}; a time scale is finite",
                    data_->Name(), scale));
  }
  time_scale_ = scale;
}

std::shared_ptr<TrackEntry> SkeletalAnimationState::NewEntry(int track, std::string_view animationName,
                                                             bool loop, const char* operation) {
  if (track < 0) {
    throw std::invalid_argument(fmt::format("{}: track {} of skeleton \"{}\"; tracks are numbered from 0",
                                            operation, track, data_->Name()));
  }
  const SkeletonAnimationInfo* animation = data_->FindAnimation(animationName);
  if (animation == nullptr) {
    throw std::invalid_argument(
        fmt::format("{}: skeleton \"{}\" has no animation \"{}\"", operation, data_->Name(), animationName));
  }
  // Comes after both checks, so a rejected call leaves the number of tracks as it was.
  EnsureTrack(track);
  return std::make_shared<TrackEntry>(*animation, track, loop);
}

void SkeletalAnimationState::EnsureTrack(int track) {
  // Tracks below the new one appear too, as empty slots: using track 3 first makes four slots, of
  // which 0 to 2 hold null.
  if (static_cast<std::size_t>(track) >= tracks_.size()) tracks_.resize(static_cast<std::size_t>(track) + 1);
}

std::shared_ptr<TrackEntry> SkeletalAnimationState::SetAnimation(int track, std::string_view animationName,
                                                                 bool loop) {
  std::shared_ptr<TrackEntry> entry =
      NewEntry(track, animationName, loop, "SkeletalAnimationState::SetAnimation");
  std::shared_ptr<TrackEntry>& slot = tracks_[static_cast<std::size_t>(track)];
  if (std::shared_ptr<TrackEntry> current = slot) {
    // Queued entries have not started, so they go without an End notice. Dropping them also keeps
    // the old entry, which the new one is about to own, from holding on to a chain that will not
    // play.
    current->next_.reset();
    // Only one entry fades out at a time: one still fading out from before ends now.
    if (current->mixing_from_) Ended(std::exchange(current->mixing_from_, nullptr));
    // With a mix of 0 the old entry is still attached here; the next Update finds the mix time at
    // its duration and sends the End.
    entry->mix_duration_ = data_->DefaultMix();
    entry->mixing_from_ = std::move(current);
  }
  slot = entry;
  Notify(NoticeKind::Start, entry);
  // Comes last because a listener may use a higher track, and growing tracks_ would leave `slot`
  // dangling. Only `entry` is used afterwards.
  Drain();
  return entry;
}

std::shared_ptr<TrackEntry> SkeletalAnimationState::AddAnimation(int track, std::string_view animationName,
                                                                 bool loop, float delay) {
  if (!std::isfinite(delay)) {
    throw std::invalid_argument(
        fmt::format("SkeletalAnimationState::AddAnimation: animation \"{}\" given a delay of {} s",
                    animationName, delay));
  }
  std::shared_ptr<TrackEntry> entry =
      NewEntry(track, animationName, loop, "SkeletalAnimationState::AddAnimation");
  std::shared_ptr<TrackEntry>& slot = tracks_[static_cast<std::size_t>(track)];
  if (!slot) {
    // On an empty track the delay is a wait that UpdateTrack counts down, not a point in the track
    // time of an entry before it.
    entry->delay_ = std::max(delay, 0.0f);
    slot = entry;
    Notify(NoticeKind::Start, entry);
    Drain();
    return entry;
  }
  TrackEntry* last = slot.get();
  while (last->next_) last = last->next_.get();
  entry->mix_duration_ = data_->DefaultMix();
  // Turns the delay into a track time of the last entry. With a mix of 0.2 s and a delay of 0, a 2
  // s loop at 5 s has finished two passes, so its current pass ends at 6 s and the new entry
  // starts at 5.8 s. A 2 s entry that does not loop gives 1.8 s. One still queued has a track time
  // of 0, so the sum counts from its own start.
  if (delay <= 0) {
    const float duration = last->AnimationDuration();
    if (duration > 0) {
      delay += last->loop_ ? duration * (1 + std::floor(last->track_time_ / duration))
                           : std::max(duration, last->track_time_);
      delay -= entry->mix_duration_;
    } else {
      // An entry without length has no end to wait for, so the new one is due at the track time
      // already reached.
      delay = last->track_time_;
    }
  }
  // A mix longer than the last entry would place the start before its beginning: 0.1 s less a mix
  // of 0.2 s gives -0.1 s, held at 0.
  entry->delay_ = std::max(delay, 0.0f);
  last->next_ = entry;
  return entry;
}

void SkeletalAnimationState::ClearTrack(int track) {
  if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size()) return;
  // The slot is emptied before any listener runs, so an End listener can put a new animation on
  // this track without it being cleared by this call.
  std::shared_ptr<TrackEntry> current = std::exchange(tracks_[static_cast<std::size_t>(track)], nullptr);
  if (!current) return;
  current->next_.reset();
  if (current->mixing_from_) Ended(std::exchange(current->mixing_from_, nullptr));
  Ended(current);
  Drain();
}

void SkeletalAnimationState::ClearTracks() {
  // The size is read again on each round because End listeners may add tracks while ClearTrack
  // drains.
  for (std::size_t track = 0; track < tracks_.size(); ++track) ClearTrack(static_cast<int>(track));
}

TrackEntry* SkeletalAnimationState::GetCurrent(int track) const {
  if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size()) return nullptr;
  return tracks_[static_cast<std::size_t>(track)].get();
}

void SkeletalAnimationState::Update(float deltaTime) {
  // Checked before anything moves: a NaN added to a track time would stay in it through every
  // later step.
  if (!std::isfinite(deltaTime)) {
    throw std::invalid_argument(
        fmt::format("SkeletalAnimationState::Update: skeleton \"{}\" given {} s; a time is finite",
                    data_->Name(), deltaTime));
  }
  const float delta = deltaTime * time_scale_;
  // Listeners wait until all tracks have advanced, so they see every track at the same step and
  // cannot resize tracks_ during the loop.
  for (std::size_t track = 0; track < tracks_.size(); ++track) UpdateTrack(track, delta);
  Drain();
}

void SkeletalAnimationState::UpdateTrack(std::size_t index, float delta) {
  std::shared_ptr<TrackEntry> current = tracks_[index];
  if (!current) return;

  if (std::shared_ptr<TrackEntry> from = current->mixing_from_) {
    from->track_time_ += delta * from->time_scale_;
    // The mix runs on the state's scaled time, not the entry's, so a fade still finishes when the
    // current entry has a time scale of 0.
    current->mix_time_ += delta;
    if (current->mix_time_ >= current->mix_duration_) {
      current->mixing_from_.reset();
      Ended(from);
    }
  }

  float played = delta;
  if (current->delay_ > 0) {
    current->delay_ -= delta;
    if (current->delay_ > 0) return;
    // Only the part of the step left after the wait is played: a delay of 0.1 s and a step of 0.25
    // s leave -0.15, so 0.15 s is played.
    played = -current->delay_;
    current->delay_ = 0;
  }
  const float before = current->track_time_;
  const float after = before + played * current->time_scale_;
  current->track_time_ = after;
  const float duration = current->AnimationDuration();
  bool completed = false;
  if (current->loop_) {
    // Compares the pass numbers before and after the step: a 2 s loop going from 1.9 s to 2.1 s
    // moves from pass 0 to pass 1. The test for a duration of 0 comes first to keep it out of the
    // division.
    completed = duration <= 0 || std::floor(after / duration) > std::floor(before / duration);
  } else {
    // Track time runs on past the end, so the pass count is what limits this to one completion. It
    // has to run on, because a queued entry may be due later than the end.
    completed = current->passes_ == 0 && after >= duration;
  }
  if (completed) {
    ++current->passes_;
    Notify(NoticeKind::Complete, current);
  }

  const std::shared_ptr<TrackEntry> next = current->next_;
  if (next && current->track_time_ >= next->delay_) {
    // Without this the two entries would own each other, through next_ and mixing_from_, and
    // neither would be freed.
    current->next_.reset();
    // For a queued entry this was a track time of its predecessor; for a current one it would be
    // read as a wait.
    next->delay_ = 0;
    if (current->mixing_from_) Ended(std::exchange(current->mixing_from_, nullptr));
    next->mixing_from_ = current;
    tracks_[index] = next;
    Notify(NoticeKind::Start, next);
  }
}

void SkeletalAnimationState::Ended(const std::shared_ptr<TrackEntry>& entry) {
  // Keeps End to one notice per entry, whichever path ends it.
  if (entry->ended_) return;
  entry->ended_ = true;
  Notify(NoticeKind::End, entry);
}

void SkeletalAnimationState::Drain() {
  // A listener that sets or clears animations gets here again; its notices are left to the outer
  // loop, which runs them after those already waiting.
  if (draining_) return;
  draining_ = true;
  // Clears the flag also when an exception leaves the loop; were it left set, later calls would
  // return at once and no listener would run again.
  struct Done {
    bool& draining;
    ~Done() { draining = false; }
  } done{draining_};
  while (!notices_.empty()) {
    // Taken off the deque first, as listeners may append to it. The notice also keeps the entry
    // alive during the calls when its track has already let go of it.
    const Notice notice = std::move(notices_.front());
    notices_.pop_front();
    TrackEntry& entry = *notice.entry;
    const auto& list = notice.kind == NoticeKind::Start      ? entry.start_
                       : notice.kind == NoticeKind::Complete ? entry.complete_
                                                             : entry.end_;
    // A copy: a listener may remove itself or others.
    const std::vector<TrackEntry::Subscription> listeners = list;
    // Because of the copy, a listener removed during this round is still called in it, and one
    // added waits for the entry's next notice of that kind.
    for (const TrackEntry::Subscription& listener : listeners) {
      // Caught for each listener, so one that throws does not keep the rest from running.
      try {
        listener.call(entry);
      } catch (...) {
        const char* what = notice.kind == NoticeKind::Start      ? "start"
                           : notice.kind == NoticeKind::Complete ? "completion"
                                                                 : "end";
        ReportUncaughtError(
            fmt::format("[engine] {} listener of animation \"{}\" on track {} of skeleton \"{}\"", what,
                        entry.AnimationName(), entry.TrackIndex(), data_->Name()),
            std::current_exception());
      }
    }
  }
}

bool SkeletalAnimationState::HasPendingPlayback() const {
  return std::any_of(tracks_.begin(), tracks_.end(), [](const std::shared_ptr<TrackEntry>& entry) {
    // A loop with nothing queued and no fade does not count, since it would never finish.
    return entry && ((!entry->loop_ && entry->passes_ == 0) || entry->next_ || entry->mixing_from_);
  });
}

}  // namespace engine
