// The bridge of a host built without JNI: every use reports that Java is unavailable.
#include "java/error.h"
#include "java/invoke.h"
#include "java/listener.h"
#include "java/thread_attachment.h"
#include "java/vm.h"

namespace java {

namespace {
// Shared by every UnavailableError thrown here and by Vm::UnavailableReason, so a caller that asks
// first and one that catches the error read the same text.
const char kReason[] = "this host was built without JNI";
}

namespace detail {

// Defined so that ClassName can read `name`; FindClass and ClassOf throw, so nothing here ever
// creates one.
struct ClassData {
  std::string name;
};

void Invoke(ClassData&, RefHandle, Member, std::string_view, std::string_view, const Arg*, std::size_t, Kind,
            void*) {
  throw UnavailableError(kReason);
}
std::shared_ptr<ClassData> FindClass(std::string_view) {
  throw UnavailableError(kReason);
}
std::shared_ptr<ClassData> ClassOf(RefHandle) {
  throw UnavailableError(kReason);
}
const std::string& ClassName(const ClassData& cls) {
  return cls.name;
}
RefHandle ClassHandle(const ClassData&) {
  return nullptr;
}
RefHandle NewGlobal(RefHandle) {
  throw UnavailableError(kReason);
}
// Must not throw, being noexcept, and has nothing to release: NewGlobal never returns a handle.
void DeleteGlobal(RefHandle) noexcept {}
bool SameObject(RefHandle a, RefHandle b) {
  return a == b;
}
GlobalRef NewProxy(ClassData&, std::int64_t) {
  throw UnavailableError(kReason);
}

}  // namespace detail

// Drops the options without throwing, so a host may configure first and ask Available()
// afterwards.
void Vm::Configure(VmOptions) {}
std::vector<std::string> Vm::DefaultClassPath() {
  return {};
}
bool Vm::Available() {
  return false;
}
std::string Vm::UnavailableReason() {
  return kReason;
}
void Vm::Require() {
  throw UnavailableError(kReason);
}
double Vm::StartSeconds() {
  return 0;
}

// Since the constructor always throws, no ThreadAttachment comes to exist and its destructor never
// runs.
ThreadAttachment::ThreadAttachment() {
  throw UnavailableError(kReason);
}
ThreadAttachment::~ThreadAttachment() = default;

}  // namespace java
