// Starting a desktop JDK's machine inside the host, with libjvm.so loaded at run time.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "java/error.h"
#include "java/jni_internal.h"

namespace java::detail {

namespace {
namespace fs = std::filesystem;

const fs::path kLibJvm = fs::path("lib") / "server" / "libjvm.so";

// Taking an error code keeps a missing or unreadable folder from throwing; it simply counts as
// holding no library.
bool Holds(const fs::path& home) {
  std::error_code ignored;
  return fs::is_regular_file(home / kLibJvm, ignored);
}

// The separator goes in only once something has been written: "a" and "b" with ':' give "a:b", and
// an empty list gives "".
std::string Join(const std::vector<std::string>& parts, char separator) {
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined += separator;
    joined += part;
  }
  return joined;
}
}  // namespace

fs::path FindLibJvm(const std::string& javaHome, const char* envJavaHome, const fs::path& jvmRoot) {
  // A folder named by the caller or by JAVA_HOME is taken at its word: a wrong one is reported, not
  // quietly replaced by another JDK.
  if (!javaHome.empty()) {
    if (Holds(javaHome)) return fs::path(javaHome) / kLibJvm;
    throw UnavailableError("the Java home " + javaHome + " holds no " + kLibJvm.string());
  }
  if (envJavaHome != nullptr && *envJavaHome != '\0') {
    if (Holds(envJavaHome)) return fs::path(envJavaHome) / kLibJvm;
    throw UnavailableError(std::string("JAVA_HOME is ") + envJavaHome + ", which holds no " +
                           kLibJvm.string());
  }
  if (Holds(jvmRoot / "default-java")) return jvmRoot / "default-java" / kLibJvm;
  std::vector<fs::path> homes;
  std::error_code error;
  // The error-code forms end the scan instead of throwing. A missing `jvmRoot` gives no homes and
  // so reaches the UnavailableError below; a failure midway keeps the folders already found.
  for (fs::directory_iterator it(jvmRoot, error), end; !error && it != end; it.increment(error)) {
    homes.push_back(it->path());
  }
  // Directory order is unspecified, so sorting makes the choice repeatable. It compares text, not
  // versions: java-11 comes before java-17, and java-17 before java-8.
  std::sort(homes.begin(), homes.end());
  for (const fs::path& home : homes) {
    if (Holds(home)) return home / kLibJvm;
  }
  throw UnavailableError("no JDK found: JAVA_HOME is not set and no folder of " + jvmRoot.string() +
                         " holds " + kLibJvm.string() + " (Debian: apt-get install openjdk-17-jdk-headless)");
}

std::vector<std::string> DesktopJar(const std::string& name) {
  std::error_code error;
  // Resolves to the real executable, so the jar is looked for beside the program itself, not
  // beside a symlink that started it or in the working directory.
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    fs::path beside = self.parent_path() / name;
    if (fs::is_regular_file(beside, error)) return {beside.string()};
  }
#ifdef ZERUN_JAVA_BUILD_JARS
  fs::path built = fs::path(ZERUN_JAVA_BUILD_JARS) / name;
  if (fs::is_regular_file(built, error)) return {built.string()};
#endif
  // Not an error here: StartDesktopJvm then leaves out the matching path option.
  return {};
}

JavaVM* StartDesktopJvm(const VmOptions& options) {
  fs::path libjvm = FindLibJvm(options.javaHome, std::getenv("JAVA_HOME"), "/usr/lib/jvm");
  // Never closed: a machine cannot be unloaded once created.
  void* library = dlopen(libjvm.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) throw UnavailableError("cannot load " + libjvm.string() + ": " + dlerror());
  using CreateJavaVM = jint (*)(JavaVM**, void**, void*);
  // Looked up by name because the library is loaded at run time; the cast must match the signature
  // jni.h declares for JNI_CreateJavaVM.
  auto create = reinterpret_cast<CreateJavaVM>(dlsym(library, "JNI_CreateJavaVM"));
  if (create == nullptr) throw UnavailableError(libjvm.string() + " has no JNI_CreateJavaVM");

  // A caller's list replaces the default jar rather than adding to it; the boot class path below
  // follows the same rule.
  std::vector<std::string> classPath =
      options.classPath.empty() ? DesktopJar("zerun-java.jar") : options.classPath;
  std::vector<std::string> bootClassPath =
      options.bootClassPath.empty() ? DesktopJar("zerun-android-desktop.jar") : options.bootClassPath;
  std::vector<std::string> texts;
  if (!classPath.empty()) texts.push_back("-Djava.class.path=" + Join(classPath, ':'));
  if (!bootClassPath.empty()) texts.push_back("-Xbootclasspath/a:" + Join(bootClassPath, ':'));
  // The host keeps its own signal handling (interrupts, termination) rather than the machine's.
  texts.push_back("-Xrs");
  // The caller's options come after the host's own, in the order given.
  texts.insert(texts.end(), options.options.begin(), options.options.end());
  std::vector<JavaVMOption> vmOptions(texts.size());
  // These pointers reach into the strings of `texts`, so from here until the machine is created
  // `texts` must neither grow nor change.
  for (std::size_t i = 0; i < texts.size(); ++i) vmOptions[i].optionString = texts[i].data();

  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = static_cast<jint>(vmOptions.size());
  args.options = vmOptions.data();
  // An option the machine does not know makes creation fail rather than being skipped, and the
  // error below lists all the options passed.
  args.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  // On success the calling thread is already attached to the new machine. Its `env` is dropped
  // here, since it is valid on this thread only and can be had again from the returned JavaVM.
  jint created = create(&vm, reinterpret_cast<void**>(&env), &args);
  if (created != JNI_OK) {
    throw UnavailableError("the Java machine of " + libjvm.string() + " did not start (JNI_CreateJavaVM " +
                           std::to_string(created) + "; options: " + Join(texts, ' ') + ")");
  }
  return vm;
}

}  // namespace java::detail
