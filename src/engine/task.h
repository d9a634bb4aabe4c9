// Coroutines of the frame loop: Task<T>, the waits it can await, and Completion<T> for callbacks.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace engine {

using RoutineId = std::uint64_t;

// Resumes on the first frame at which this many scaled seconds have passed since the wait began; never
// on the frame it began. A time scale of 0 holds it.
struct Wait {
  double seconds = 0;
};

// Like Wait, in real seconds (the world's real-time clock), unaffected by the time scale.
struct WaitRealtime {
  double seconds = 0;
};

// Resumes in the routine phase of the next frame.
struct NextFrame {};

template <class T = void>
class Task;
template <class T = void>
class Completion;

namespace detail {

class RoutineState;
class RoutineScheduler;

struct CompletionFlag {
  bool done = false;
  std::int64_t frame = 0;  // the frame during which it was fulfilled
};

template <class T>
struct CompletionState : CompletionFlag {
  std::optional<T> value;
  std::exception_ptr error;
};

template <>
struct CompletionState<void> : CompletionFlag {
  std::exception_ptr error;
};

// Register what a suspended routine waits for; the scheduler resumes it when that is due.
void SuspendForFrame(RoutineState* routine, std::coroutine_handle<> handle);
void SuspendForSeconds(RoutineState* routine, std::coroutine_handle<> handle, double seconds, bool realtime);
void SuspendForCompletion(RoutineState* routine, std::coroutine_handle<> handle,
                          std::shared_ptr<const CompletionFlag> completion);
// The current world's frame count; 0 without a world.
std::int64_t CurrentFrame();

struct FrameAwaiter {
  RoutineState* routine;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const { SuspendForFrame(routine, handle); }
  void await_resume() const noexcept {}
};

struct SecondsAwaiter {
  RoutineState* routine;
  double seconds;
  bool realtime;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const {
    SuspendForSeconds(routine, handle, seconds, realtime);
  }
  void await_resume() const noexcept {}
};

template <class T>
struct CompletionAwaiter {
  std::shared_ptr<CompletionState<T>> state;
  RoutineState* routine;
  bool take;  // the completion was awaited as an rvalue: move its value out

  bool await_ready() const noexcept { return state->done; }
  void await_suspend(std::coroutine_handle<> handle) const { SuspendForCompletion(routine, handle, state); }
  T await_resume() const {
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (std::is_void_v<T>) {
      return;
    } else if constexpr (std::is_copy_constructible_v<T>) {
      if (take) return std::move(*state->value);
      return *state->value;
    } else {
      return std::move(*state->value);
    }
  }
};

// What every task promise shares. Only the engine's own awaitables may be awaited: anything else would
// suspend a routine that no one ever resumes.
struct PromiseBase {
  RoutineState* routine = nullptr;       // the scheduled routine this task runs in
  std::coroutine_handle<> continuation;  // the task awaiting this one; none for the routine itself
  std::exception_ptr error;

  std::suspend_always initial_suspend() noexcept { return {}; }

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> handle) const noexcept {
      std::coroutine_handle<> next = handle.promise().continuation;
      return next ? next : std::noop_coroutine();
    }
    void await_resume() const noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }

  FrameAwaiter await_transform(NextFrame) const { return {routine}; }
  SecondsAwaiter await_transform(Wait wait) const { return {routine, wait.seconds, false}; }
  SecondsAwaiter await_transform(WaitRealtime wait) const { return {routine, wait.seconds, true}; }
  template <class U>
  auto await_transform(Task<U>&& task) const {
    return typename Task<U>::Awaiter(task.Release(), routine);
  }
  template <class U>
  auto await_transform(Task<U>& task) const {
    return typename Task<U>::Awaiter(task.Release(), routine);
  }
  template <class U>
  CompletionAwaiter<U> await_transform(const Completion<U>& completion) const {
    static_assert(std::is_void_v<U> || std::is_copy_constructible_v<U>,
                  "await a completion of a move-only value as an rvalue: co_await std::move(c)");
    return {completion.state_, routine, false};
  }
  template <class U>
  CompletionAwaiter<U> await_transform(Completion<U>&& completion) const {
    return {completion.state_, routine, true};
  }
};

template <class T>
struct TaskPromise : PromiseBase {
  std::optional<T> value;
  Task<T> get_return_object();
  template <class U>
  void return_value(U&& result) {
    value.emplace(std::forward<U>(result));
  }
  T TakeResult() {
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }
};

template <>
struct TaskPromise<void> : PromiseBase {
  Task<void> get_return_object();
  void return_void() {}
  void TakeResult() {
    if (error) std::rethrow_exception(error);
  }
};

}  // namespace detail

// A lazily started coroutine. It runs when a behaviour starts it as a routine, when the world spawns it, or
// when another task awaits it: then it runs as a child, and the awaiting task resumes with its result or
// with its exception rethrown. Awaiting consumes the task.
// Coroutine lambdas must not capture: the captures die with the lambda, before the task has run.
template <class T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::TaskPromise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Task() {
    if (handle_) handle_.destroy();
  }

  // False once moved from, awaited or handed to the scheduler.
  bool Valid() const { return static_cast<bool>(handle_); }
  // Hands the coroutine frame over to the caller, who then destroys it.
  Handle Release() { return std::exchange(handle_, {}); }

  // Owns the child's frame while the parent awaits it.
  class Awaiter {
   public:
    Awaiter(Handle child, detail::RoutineState* routine) : child_(child), routine_(routine) {}
    Awaiter(Awaiter&& other) noexcept : child_(std::exchange(other.child_, {})), routine_(other.routine_) {}
    Awaiter& operator=(Awaiter&&) = delete;
    ~Awaiter() {
      if (child_) child_.destroy();
    }

    bool await_ready() const noexcept { return !child_; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
      child_.promise().routine = routine_;
      child_.promise().continuation = parent;
      return child_;
    }
    T await_resume() {
      if (!child_)
        throw std::logic_error("engine::Task: awaited a task that was moved from or already awaited");
      return child_.promise().TakeResult();
    }

   private:
    Handle child_;
    detail::RoutineState* routine_;
  };

 private:
  friend struct detail::TaskPromise<T>;
  explicit Task(Handle handle) : handle_(handle) {}

  Handle handle_;
};

template <class T>
Task<T> detail::TaskPromise<T>::get_return_object() {
  return Task<T>(Task<T>::Handle::from_promise(*this));
}

inline Task<void> detail::TaskPromise<void>::get_return_object() {
  return Task<void>(Task<void>::Handle::from_promise(*this));
}

namespace detail {
// What both kinds of Completion share: the state, failing, and marking the frame of fulfilment.
template <class T>
class CompletionBase {
 public:
  // Fail throws std::logic_error when already fulfilled; TryFail answers false instead.
  void Fail(std::exception_ptr error) {
    if (!TryFail(std::move(error))) throw std::logic_error("engine::Completion::Fail: already fulfilled");
  }
  bool TryFail(std::exception_ptr error) {
    if (!error) throw std::invalid_argument("engine::Completion::Fail: no exception given");
    if (state_->done) return false;
    state_->error = std::move(error);
    Finish();
    return true;
  }
  bool IsDone() const { return state_->done; }

 protected:
  void Finish() {
    state_->done = true;
    state_->frame = CurrentFrame();
  }

  std::shared_ptr<CompletionState<T>> state_ = std::make_shared<CompletionState<T>>();

 private:
  friend struct PromiseBase;
};
}  // namespace detail

// A one-shot value or exception that a callback fulfils and a task awaits. Copies share one state, so a
// callback can hold a copy. An awaiting task resumes in the routine phase of a frame after the one in
// which it was fulfilled, never inside the fulfilling call; awaiting one already fulfilled does not wait.
// Main thread only. Set throws std::logic_error when already fulfilled; TrySet answers false instead.
template <class T>
class Completion : public detail::CompletionBase<T> {
 public:
  template <class U = T>
  void Set(U&& value) {
    if (!TrySet(std::forward<U>(value))) throw std::logic_error("engine::Completion::Set: already fulfilled");
  }
  template <class U = T>
  bool TrySet(U&& value) {
    if (this->state_->done) return false;
    this->state_->value.emplace(std::forward<U>(value));
    this->Finish();
    return true;
  }
};

template <>
class Completion<void> : public detail::CompletionBase<void> {
 public:
  void Set() {
    if (!TrySet()) throw std::logic_error("engine::Completion::Set: already fulfilled");
  }
  bool TrySet() {
    if (state_->done) return false;
    Finish();
    return true;
  }
};

}  // namespace engine
