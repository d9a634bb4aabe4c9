// java::ThreadAttachment: attaches the calling native thread to the Java machine for the guard's life.
#pragma once

namespace java {

// The bridge attaches a native thread by itself on its first call and detaches it when the thread
// ends; the guard is for threads that should let go of the machine sooner (a worker pool's threads).
// A thread that was attached already (a Java thread, or one inside another guard) is left as it was.
// Throws UnavailableError when Java is unavailable.
class ThreadAttachment {
 public:
  ThreadAttachment();
  ~ThreadAttachment();
  ThreadAttachment(const ThreadAttachment&) = delete;
  ThreadAttachment& operator=(const ThreadAttachment&) = delete;

  // Whether this guard attached the thread (and so will detach it).
  bool Attached() const { return attached_; }

 private:
  bool attached_ = false;
};

}  // namespace java
