/*
 * Carries text, references and errors between C++ and Java through a JNIEnv the caller supplies.
 * Text is converted by way of UTF-16 units, with a shortcut for ASCII in both directions. A failed
 * Java call leaves an exception pending on the thread; ThrowIfPending turns it into a C++
 * JavaError, using TakePending to clear and describe it. TakePending reads its texts with
 * ToString, which does not check for exceptions itself, so the two never call each other in a
 * circle.
 */
#include "java/jni_env.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "java/error.h"
#include "text/utf8.h"

namespace java {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Plain ASCII without NUL reads the same in standard and in JNI's UTF-8.
bool IsPlainAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (c == 0 || c >= 0x80) return false;
  }
  return true;
}
}  // namespace

GlobalRef MakeGlobal(JNIEnv* env, jobject object) {
  // Null is answered here, so a null from NewGlobalRef below can only mean that no reference could
  // be made.
  if (object == nullptr) return GlobalRef();
  jobject global = env->NewGlobalRef(object);
  if (global == nullptr) throw Error("out of memory for a JNI global reference");
  return GlobalRef::Adopt(Handle(global));
}

LocalRef<jstring> NewJavaString(JNIEnv* env, std::string_view text) {
  jstring made;
  constexpr std::size_t kOnStack = 256;
  // Strictly less, to leave room for the terminator: 255 characters fit with the NUL at index 255,
  // while 256 take the UTF-16 path, which yields the same string.
  if (text.size() < kOnStack && IsPlainAscii(text)) {
    char terminated[kOnStack];  // NewStringUTF needs a terminated string
    std::memcpy(terminated, text.data(), text.size());
    terminated[text.size()] = '\0';
    made = env->NewStringUTF(terminated);
  } else {
    std::vector<jchar> units;
    // Enough for valid text: a sequence never gives more units than it has bytes, the longest
    // being four bytes for two units.
    units.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
      // Nothing else in the loop moves `p`, so it ends only if DecodeUtf8 advances it, on invalid
      // input too.
      char32_t c = text::DecodeUtf8(p, end);
      if (c == text::kNotUtf8) c = kReplacement;  // a byte that starts no sequence
      if (c >= 0x10000) {
        // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give
        // 0xD83D and whose low ten bits 0x200 give 0xDE00.
        c -= 0x10000;
        units.push_back(static_cast<jchar>(0xD800 + (c >> 10)));
        units.push_back(static_cast<jchar>(0xDC00 + (c & 0x3FF)));
      } else {
        units.push_back(static_cast<jchar>(c));
      }
    }
    made = env->NewString(units.data(), static_cast<jsize>(units.size()));
  }
  // Checked before `made` is wrapped: if making the string failed, there is no reference to
  // delete.
  ThrowIfPending(env, "making a Java string");
  return LocalRef<jstring>(env, made);
}

std::string ToString(JNIEnv* env, jstring text) {
  if (text == nullptr) return {};
  // The UTF-16 units copied out and converted here: one copy fewer than asking JNI for its UTF-8.
  auto length = static_cast<std::size_t>(env->GetStringLength(text));
  constexpr std::size_t kOnStack = 256;
  jchar stack[kOnStack];
  std::vector<jchar> heap;
  jchar* units = stack;
  if (length > kOnStack) {
    heap.resize(length);
    units = heap.data();
  }
  // Copies into our own buffer, so there is nothing to hand back to JNI on any return path.
  env->GetStringRegion(text, 0, static_cast<jsize>(length), units);
  std::string out;
  std::size_t ascii = 0;
  while (ascii < length && units[ascii] < 0x80) ++ascii;
  out.resize(ascii);
  for (std::size_t i = 0; i < ascii; ++i) out[i] = static_cast<char>(units[i]);
  if (ascii == length) return out;
  // The upper bound: a single unit needs at most three bytes, and a surrogate pair four for its
  // two units.
  out.reserve(length * 3);
  for (std::size_t i = ascii; i < length; ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // Joins the pair and steps over its second half: 0xD83D 0xDE00 gives 0x10000 + 0xF400 +
      // 0x200 = U+1F600. A high surrogate at the very end fails the length test above and becomes
      // U+FFFD.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;  // a lone surrogate
    }
    text::AppendUtf8(out, c);
  }
  return out;
}

std::pair<std::string, std::string> TakePending(JNIEnv* env) {
  if (!env->ExceptionCheck()) return {};
  // The order matters: the throwable is fetched while still pending, then cleared, because the
  // lookups and calls below may not be made with an exception pending.
  LocalRef<jthrowable> thrown(env, env->ExceptionOccurred());
  env->ExceptionClear();
  std::pair<std::string, std::string> described{"java.lang.Throwable", ""};
  // Asking the exception about itself can throw again; then what is known so far is what is told.
  LocalRef<jclass> throwable(env, env->FindClass("java/lang/Throwable"));
  LocalRef<jclass> classClass(env, env->FindClass("java/lang/Class"));
  if (!throwable || !classClass) {
    env->ExceptionClear();
    return described;
  }
  jmethodID getName = env->GetMethodID(classClass.Get(), "getName", "()Ljava/lang/String;");
  jmethodID getMessage = env->GetMethodID(throwable.Get(), "getMessage", "()Ljava/lang/String;");
  LocalRef<jclass> cls(env, env->GetObjectClass(thrown.Get()));
  LocalRef<jstring> name(env, static_cast<jstring>(env->CallObjectMethod(cls.Get(), getName)));
  if (env->ExceptionCheck()) {
    // Keeps the default class name and clears the new exception, so that getMessage can still be
    // called.
    env->ExceptionClear();
  } else {
    described.first = ToString(env, name.Get());
  }
  LocalRef<jstring> message(env, static_cast<jstring>(env->CallObjectMethod(thrown.Get(), getMessage)));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
  } else {
    // An exception without a message returns null here, which ToString turns into "".
    described.second = ToString(env, message.Get());
  }
  return described;
}

void ThrowIfPending(JNIEnv* env, std::string_view operation) {
  if (!env->ExceptionCheck()) return;
  // No Java exception is left pending once the C++ one is thrown, so handlers may use JNI again.
  auto [className, message] = TakePending(env);
  throw JavaError(std::string(operation), std::move(className), std::move(message));
}

}  // namespace java
