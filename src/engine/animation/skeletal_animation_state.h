// The skeletal animation runtime: an animation state with numbered tracks, each playing one track entry
// (a named animation of the skeleton) and cross-fading from the one before it.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/skeleton_data.h"

namespace engine {

class SkeletalAnimationState;

// One animation on a track. Its notifications: Start when it begins to play, Complete each time it
// finishes a pass (a looping entry on every pass, one that does not loop once), End when it stops being
// applied (cleared, replaced without a mix, or at the end of the mix that fades it out). Listeners run after
// the state's step or operation that caused them, in the order the notifications arose, and may set and
// clear animations themselves. Only a track's current entry reports completion; one fading out reports
// its End only.
class TrackEntry : public std::enable_shared_from_this<TrackEntry> {
 public:
  using Listener = std::function<void(TrackEntry&)>;

  TrackEntry(const SkeletonAnimationInfo& animation, int trackIndex, bool loop);

  const std::string& AnimationName() const { return animation_.name; }
  float AnimationDuration() const { return animation_.duration; }
  int TrackIndex() const { return track_; }
  bool Loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  // How fast it plays against the state; 1 by default. Throws std::invalid_argument when not finite.
  float TimeScale() const { return time_scale_; }
  void SetTimeScale(float scale);
  // Seconds of cross-fade from the entry it replaces; set it right after SetAnimation or AddAnimation.
  // Throws std::invalid_argument for a negative or non-finite value.
  float MixDuration() const { return mix_duration_; }
  void SetMixDuration(float seconds);
  float MixTime() const { return mix_time_; }
  // For a queued entry: the track time of the entry before it at which it starts. For a track's current
  // entry: seconds it still waits before it plays.
  float Delay() const { return delay_; }
  // Seconds played, times its time scale.
  float TrackTime() const { return track_time_; }
  // Where in the animation it is: wrapped round on a loop, held at the end otherwise.
  float AnimationTime() const;
  // The entry it fades out, while it does.
  TrackEntry* MixingFrom() const { return mixing_from_.get(); }
  // The entry queued to follow it.
  TrackEntry* Next() const { return next_.get(); }
  bool IsComplete() const { return passes_ > 0; }
  bool HasEnded() const { return ended_; }

  // Each gives an id that removes the listener again; removing answers whether there was one.
  int AddStartListener(Listener listener) { return Add(start_, std::move(listener)); }
  bool RemoveStartListener(int id) { return Remove(start_, id); }
  int AddCompleteListener(Listener listener) { return Add(complete_, std::move(listener)); }
  bool RemoveCompleteListener(int id) { return Remove(complete_, id); }
  int AddEndListener(Listener listener) { return Add(end_, std::move(listener)); }
  bool RemoveEndListener(int id) { return Remove(end_, id); }

 private:
  friend class SkeletalAnimationState;
  struct Subscription {
    int id;
    Listener call;
  };

  int Add(std::vector<Subscription>& list, Listener listener);
  static bool Remove(std::vector<Subscription>& list, int id);

  SkeletonAnimationInfo animation_;
  int track_;
  bool loop_;
  float time_scale_ = 1;
  float mix_duration_ = 0;
  float mix_time_ = 0;
  float delay_ = 0;
  float track_time_ = 0;
  int passes_ = 0;  // completed passes
  bool ended_ = false;
  std::shared_ptr<TrackEntry> mixing_from_;
  std::shared_ptr<TrackEntry> next_;
  std::vector<Subscription> start_, complete_, end_;
  int next_id_ = 1;
};

class SkeletalAnimationState {
 public:
  // Throws std::invalid_argument without data.
  explicit SkeletalAnimationState(std::shared_ptr<const SkeletonData> data);
  SkeletalAnimationState(const SkeletalAnimationState&) = delete;
  SkeletalAnimationState& operator=(const SkeletalAnimationState&) = delete;

  const SkeletonData& Data() const { return *data_; }
  // Scales every track; 1 by default. Throws std::invalid_argument when not finite.
  float TimeScale() const { return time_scale_; }
  void SetTimeScale(float scale);

  // Plays the animation on the track now, dropping what was queued there; the entry playing so far fades
  // out over the new entry's mix duration (the skeleton's default mix, 0 on an empty track). Throws
  // std::invalid_argument for a negative track or an animation the skeleton does not have.
  std::shared_ptr<TrackEntry> SetAnimation(int track, std::string_view animationName, bool loop);
  // Queues the animation after the track's last entry: with a delay above 0, that many seconds of the
  // last entry's track time after it started; otherwise at its end (the end of its current pass when it
  // loops) less the mix, plus the delay. On an empty track it plays at once, after `delay` seconds.
  std::shared_ptr<TrackEntry> AddAnimation(int track, std::string_view animationName, bool loop,
                                           float delay = 0);
  // Ends the track's entries and drops what was queued.
  void ClearTrack(int track);
  void ClearTracks();
  // nullptr for an empty track.
  TrackEntry* GetCurrent(int track) const;
  int TrackCount() const { return static_cast<int>(tracks_.size()); }
  // Advances every track by deltaTime seconds times the time scales. Throws std::invalid_argument for a
  // non-finite time.
  void Update(float deltaTime);
  // A track plays something that ends by itself: an entry that does not loop and is not complete, a
  // queued entry or a cross-fade.
  bool HasPendingPlayback() const;

 private:
  enum class NoticeKind { Start, Complete, End };
  struct Notice {
    NoticeKind kind;
    std::shared_ptr<TrackEntry> entry;
  };

  std::shared_ptr<TrackEntry> NewEntry(int track, std::string_view animationName, bool loop,
                                       const char* operation);
  void EnsureTrack(int track);
  void UpdateTrack(std::size_t index, float delta);
  void Ended(const std::shared_ptr<TrackEntry>& entry);
  void Notify(NoticeKind kind, const std::shared_ptr<TrackEntry>& entry) {
    notices_.push_back({kind, entry});
  }
  // Runs the listeners of the notices so far, unless that is under way already further up the stack.
  void Drain();

  std::shared_ptr<const SkeletonData> data_;
  float time_scale_ = 1;
  std::vector<std::shared_ptr<TrackEntry>> tracks_;
  std::deque<Notice> notices_;
  bool draining_ = false;
};

}  // namespace engine
