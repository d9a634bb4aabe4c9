// A static Java call answering text, through the bridge and through raw JNI with everything cached,
// in the same machine and run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "java/class.h"
#include "java/jni_env.h"
#include "java/vm.h"
#include "support/ratio_reporter.h"

namespace {

// The dotted form goes to java::Class; FindClass in RawIds needs the same name with slashes.
const char kClass[] = "com.zerun.bench.Texts";
const char kText[] = "player-000042";

// The raw calls' class and ids, found once as careful JNI code does.
struct Raw {
  // A JNIEnv belongs to one thread, so the raw benchmarks must run on the thread that first called
  // RawIds.
  JNIEnv* env;
  jclass cls;
  jmethodID greeting;
  jmethodID echo;
};

const Raw& RawIds() {
  // The lookup runs once, on the first call, which must come after main has configured the Java
  // machine. The benchmarks call RawIds ahead of their loops, so the lookup is not timed.
  static const Raw raw = [] {
    JNIEnv* env = java::Env();
    java::LocalRef<jclass> local(env, env->FindClass("com/zerun/bench/Texts"));
    // The local reference ends with this lambda. The global one keeps the class loaded, and the
    // method ids are valid only as long as it is.
    auto cls = static_cast<jclass>(env->NewGlobalRef(local.Get()));
    return Raw{env, cls, env->GetStaticMethodID(cls, "greeting", "()Ljava/lang/String;"),
               env->GetStaticMethodID(cls, "echo", "(Ljava/lang/String;)Ljava/lang/String;")};
  }();
  return raw;
}

// Copies the characters before releasing them, since the pointer is invalid afterwards. The text
// must not be null.
std::string RawToString(JNIEnv* env, jstring text) {
  const char* chars = env->GetStringUTFChars(text, nullptr);
  std::string out(chars);
  env->ReleaseStringUTFChars(text, chars);
  return out;
}

void BM_RawJniGreeting(benchmark::State& state) {
  const Raw& raw = RawIds();
  for (auto _ : state) {
    auto answer = static_cast<jstring>(raw.env->CallStaticObjectMethod(raw.cls, raw.greeting));
    if (raw.env->ExceptionCheck()) state.SkipWithError("Java exception");
    std::string text = RawToString(raw.env, answer);
    // The loop does not return to Java between iterations, so local references would pile up until
    // the machine ran out of room for them.
    raw.env->DeleteLocalRef(answer);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_RawJniGreeting);

void BM_BridgeGreeting(benchmark::State& state) {
  // The handle is made outside the loop, so only the call and the conversion of its answer are
  // timed.
  java::Class texts(kClass);
  for (auto _ : state) {
    std::string text = texts.CallStatic<std::string>("greeting");
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_BridgeGreeting);

void BM_RawJniEcho(benchmark::State& state) {
  const Raw& raw = RawIds();
  std::string argument = kText;
  for (auto _ : state) {
    // The Java string is made anew in each iteration because the bridge also starts from a
    // std::string on each call.
    jstring in = raw.env->NewStringUTF(argument.c_str());
    auto answer = static_cast<jstring>(raw.env->CallStaticObjectMethod(raw.cls, raw.echo, in));
    if (raw.env->ExceptionCheck()) state.SkipWithError("Java exception");
    std::string text = RawToString(raw.env, answer);
    raw.env->DeleteLocalRef(answer);
    raw.env->DeleteLocalRef(in);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_RawJniEcho);

void BM_BridgeEcho(benchmark::State& state) {
  java::Class texts(kClass);
  std::string argument = kText;
  for (auto _ : state) {
    std::string text = texts.CallStatic<std::string>("echo", argument);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_BridgeEcho);

// The handle made anew on every call, as code that keeps no handle does.
void BM_BridgeEchoWithLookup(benchmark::State& state) {
  std::string argument = kText;
  for (auto _ : state) {
    // Differs from BM_BridgeEcho only in making and dropping the handle inside the timed loop, so
    // the gap between the two is the price of that.
    std::string text = java::Class(kClass).CallStatic<std::string>("echo", argument);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_BridgeEchoWithLookup);

}  // namespace

int main(int argc, char** argv) {
  java::VmOptions options;
  options.classPath = java::Vm::DefaultClassPath();
  options.classPath.push_back(ZERUN_JAVA_BENCH_JAR);
  // The options come before the first question about the machine, because a Java machine takes its
  // class path when it is created.
  java::Vm::Configure(options);
  if (!java::Vm::Available()) {
    std::fprintf(stderr, "java_bench: %s\n", java::Vm::UnavailableReason().c_str());
    return 1;
  }
  std::printf("Java machine started in %.0f ms\n", java::Vm::StartSeconds() * 1000);
  using Kind = bench_support::Ratio::Kind;
  // The names must equal the benchmark function names. Each ratio is bridge time over raw time:
  // 130 ns against 100 ns would give 1.3, just within the target. The last two share BM_RawJniEcho
  // as their base, so they can be compared directly.
  return bench_support::RunWithRatios(
      argc, argv,
      {{"static String() call: bridge / raw JNI", "BM_BridgeGreeting", "BM_RawJniGreeting", "target <= 1.3",
        Kind::Time},
       {"static String(String) call: bridge / raw JNI", "BM_BridgeEcho", "BM_RawJniEcho", "target <= 1.3",
        Kind::Time},
       {"the same, handle looked up per call / raw JNI", "BM_BridgeEchoWithLookup", "BM_RawJniEcho",
        "for information", Kind::Time}});
}
