// The bridge's calls on JNI: class lookup, member ids resolved once per class, descriptors checked
// against the C++ arguments, and the proxies' way back into the host.
#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <variant>

#include "java/error.h"
#include "java/invoke.h"
#include "java/jni_env.h"
#include "java/jni_internal.h"
#include "java/listener.h"

namespace java::detail {

// The id cache of one class. Resolve adds entries under the mutex and Cached finds them again;
// none is ever removed, so a Resolved handed out stays valid as long as its ClassData.
struct ClassData {
  struct Resolved {
    Member member;
    std::string name;
    std::string descriptor;
    // Invoke casts this back according to the member kind, which is why the kind is part of the
    // lookup key.
    void* id;  // jmethodID or jfieldID
    // Stays empty for fields, whose one kind is in result.
    std::vector<Kind> params;
    Kind result;  // for fields: the field's kind
  };

  ClassData(std::string n, GlobalRef c) : name(std::move(n)), cls(std::move(c)) {}

  const std::string name;  // dotted
  // Holding the class keeps it from being unloaded, and JNI ids are valid only while their class
  // stays loaded.
  const GlobalRef cls;
  // Resolved members, read without a lock: entries are published once, fully built, and never change.
  // Few per class, so a scan beats hashing; past the fixed slots they go to the locked overflow.
  static constexpr std::size_t kSlots = 64;
  std::array<std::atomic<const Resolved*>, kSlots> slots{};
  // Counts every entry of owned, not just those in slots, so it can pass kSlots: with 70 members
  // it is 70, the first 64 are in slots and indices 64 to 69 are reached through owned.
  std::atomic<std::size_t> used{0};
  std::mutex mutex;  // for writers, and for the overflow
  // Owns all entries, including those the slots point at. The unique_ptr keeps each address fixed
  // when the vector grows.
  std::vector<std::unique_ptr<Resolved>> owned;
};

namespace {

// Sizes the arrays in Invoke and Locals. Parse refuses longer parameter lists, and its message
// spells the number out, so change both together.
constexpr std::size_t kMaxArgs = 16;

// The classes and ids the bridge itself uses, found once by Bootstrap.
struct Core {
  jclass classClass, string, runtimeException, boolean, number, character, byteArray, stringArray,
      hostHandler;
  jmethodID classGetName, booleanValue, intValue, longValue, floatValue, doubleValue, charValue, hostCreate;
  jmethodID booleanOf, integerOf, longOf, floatOf, doubleOf;
  jclass integer, shortClass, byteClass, longClass, floatClass, doubleClass;
  jobject loader;  // the class loader of the host's classes; null without them
  jmethodID loadClass;
};
// Null until Bootstrap publishes a complete Core. The release store there pairs with the acquire
// load in TheCore, so a reader of the pointer also sees every field behind it.
std::atomic<Core*> gCore{nullptr};

// Requires that Bootstrap has finished: the pointer is dereferenced without a null check.
const Core& TheCore() {
  return *gCore.load(std::memory_order_acquire);
}

struct Classes {
  std::mutex mutex;
  // Keyed by dotted name, with one class per name. FindClass looks only here; ClassOf also
  // searches others.
  std::unordered_map<std::string, std::shared_ptr<ClassData>> byName;
  std::vector<std::shared_ptr<ClassData>> others;  // same name, another class loader
};

Classes& TheClasses() {
  static Classes* classes = new Classes;  // kept for the process: objects cache plain pointers to them
  return *classes;
}

// Gives both spellings one cache key: "com/zerun/AndroidUtil" and "com.zerun.AndroidUtil" end up
// as the same entry.
std::string Dotted(std::string_view name) {
  std::string dotted(name);
  std::replace(dotted.begin(), dotted.end(), '/', '.');
  return dotted;
}

// FindClass returns a local reference, which does not outlast the native call, so Core stores a
// global one made from it.
jclass GlobalClass(JNIEnv* env, const char* name) {
  LocalRef<jclass> local(env, env->FindClass(name));
  ThrowIfPending(env, std::string("loading class ") + name);
  return static_cast<jclass>(env->NewGlobalRef(local.Get()));
}

std::string_view KindName(Kind kind) {
  // Indexed by the value of Kind, so the order must follow the enum: Kind::Bytes is 7 and names[7]
  // is "byte[]". A new kind needs its name at the same position.
  static constexpr std::string_view names[] = {"void",   "boolean", "int",    "long",     "float",
                                               "double", "String",  "byte[]", "String[]", "object"};
  return names[static_cast<int>(kind)];
}

// Tells which kinds travel in jvalue.l. Store and Invoke rely on it to know when a result is a
// local reference that has to be released.
bool IsReference(Kind kind) {
  return kind == Kind::String || kind == Kind::Bytes || kind == Kind::Strings || kind == Kind::Object;
}

// ---- descriptors

struct DescriptorError {
  // Says only what is wrong with the text. Resolve catches it and rethrows a SignatureError that
  // also names the class and member.
  std::string what;
};

// Reads one type starting at pos and leaves pos just past it, so that Parse can call it
// repeatedly. In "(Ljava/lang/String;I)V" a call at 1 finds the ';' at 18, answers String and
// leaves pos at 19, on the 'I'.
Kind ParseType(std::string_view d, std::size_t& pos) {
  if (pos >= d.size()) throw DescriptorError{"ends early"};
  char c = d[pos++];
  switch (c) {
    case 'Z':
      return Kind::Bool;
    case 'I':
      return Kind::Int;
    case 'J':
      return Kind::Long;
    case 'F':
      return Kind::Float;
    case 'D':
      return Kind::Double;
    case 'V':
      return Kind::Void;
    case 'B':
    case 'C':
    case 'S':
      // Refused here, before any JNI lookup, because no Kind exists to carry such a value. A byte
      // array is still accepted, through the '[' case.
      throw DescriptorError{std::string("type ") + c + " (byte, char, short) is not passed by the bridge"};
    case 'L': {
      std::size_t end = d.find(';', pos);
      if (end == std::string_view::npos) throw DescriptorError{"a class name lacks its ';'"};
      std::string_view cls = d.substr(pos, end - pos);
      pos = end + 1;
      return cls == "java/lang/String" ? Kind::String : Kind::Object;
    }
    case '[': {
      // Remembers the character after the first '[', which later tells a plain array from a nested
      // one.
      std::size_t element = pos;
      if (element < d.size() && d[element] == 'B') {
        ++pos;
        return Kind::Bytes;
      }
      while (pos < d.size() && d[pos] == '[') ++pos;
      if (pos < d.size() && d[pos] != 'L') {
        ++pos;  // an array of another primitive: passed as an object
        return Kind::Object;
      }
      // Parsing the element also moves pos past its class name. "[Ljava/lang/String;" becomes
      // Strings, while "[[Ljava/lang/String;" has '[' at element and becomes Object, since only a
      // flat list of strings has a C++ form.
      Kind inner = ParseType(d, pos);
      return (inner == Kind::String && d[element] == 'L') ? Kind::Strings : Kind::Object;
    }
    default:
      throw DescriptorError{std::string("unknown type letter '") + c + "'"};
  }
}

// Fills params and result from the descriptor. A throw may leave r half filled; Resolve then drops
// it before anything is cached.
void Parse(std::string_view d, Member member, ClassData::Resolved& r) {
  std::size_t pos = 0;
  if (member == Member::Field || member == Member::StaticField) {
    r.result = ParseType(d, pos);
    if (r.result == Kind::Void) throw DescriptorError{"a field cannot be void"};
  } else {
    if (d.empty() || d[0] != '(') throw DescriptorError{"a method descriptor starts with '('"};
    pos = 1;
    // Stops at ')' or at the end of the text; the check after the loop tells the two apart.
    while (pos < d.size() && d[pos] != ')') {
      Kind k = ParseType(d, pos);
      if (k == Kind::Void) throw DescriptorError{"a parameter cannot be void"};
      r.params.push_back(k);
    }
    if (pos >= d.size()) throw DescriptorError{"the parameters lack their ')'"};
    ++pos;
    r.result = ParseType(d, pos);
    if (member == Member::Constructor && r.result != Kind::Void)
      throw DescriptorError{"a constructor returns V"};
  }
  // The whole text must be used up: "(I)VI" parses as a method returning void, but leaves pos at 4
  // of 5 and is refused.
  if (pos != d.size()) throw DescriptorError{"text follows the end"};
  if (r.params.size() > kMaxArgs) throw DescriptorError{"more than 16 parameters"};
}

// Names a member for error texts. A method's descriptor follows its name directly, as in
// "com.zerun.AndroidUtil.getLocale()Ljava/lang/String;", while a field's type is set off by a
// space.
std::string Describe(const ClassData& cls, std::string_view name, std::string_view descriptor) {
  std::string text = cls.name;
  text += '.';
  text += name;
  text += (descriptor.empty() || descriptor[0] != '(') ? " " : "";
  text += descriptor;
  return text;
}

void CheckPending(JNIEnv* env, const ClassData& cls, std::string_view name, std::string_view descriptor) {
  // Tested first so that the description, which allocates, is built only when there is an
  // exception to report.
  if (env->ExceptionCheck()) ThrowIfPending(env, Describe(cls, name, descriptor));
}

bool Matches(const ClassData::Resolved& r, Member member, std::string_view name,
             std::string_view descriptor) {
  return r.member == member && r.name == name && r.descriptor == descriptor;
}

// Finds a member resolved earlier, or answers null. The slots are scanned without a lock; the
// acquire load of used pairs with the release store in Resolve, so every slot below the count read
// is already filled.
const ClassData::Resolved* Cached(ClassData& cls, Member member, std::string_view name,
                                  std::string_view descriptor) {
  std::size_t used = cls.used.load(std::memory_order_acquire);
  for (std::size_t i = 0; i < used && i < ClassData::kSlots; ++i) {
    const ClassData::Resolved* r = cls.slots[i].load(std::memory_order_acquire);
    if (r != nullptr && Matches(*r, member, name, descriptor)) return r;
  }
  // Up to 64 entries, all of them have just been scanned, so a miss is final as far as this count
  // goes and the lock is not needed.
  if (used <= ClassData::kSlots) return nullptr;
  std::lock_guard lock(cls.mutex);
  // Starts past the slots already scanned. The vector may be reallocated by a writer, so it is
  // touched only under the mutex.
  for (std::size_t i = ClassData::kSlots; i < cls.owned.size(); ++i) {
    if (Matches(*cls.owned[i], member, name, descriptor)) return cls.owned[i].get();
  }
  return nullptr;
}

// Answers the cached member, or parses the descriptor, asks JNI for the id and publishes the
// entry. A failure throws before anything is published, so a later call tries the lookup again.
const ClassData::Resolved& Resolve(JNIEnv* env, ClassData& cls, Member member, std::string_view name,
                                   std::string_view descriptor) {
  if (const ClassData::Resolved* cached = Cached(cls, member, name, descriptor)) return *cached;
  // Resolved outside the lock: looking a member up may initialise the class, whose static initialiser
  // may call back into the bridge.
  auto r = std::make_unique<ClassData::Resolved>(
      ClassData::Resolved{member, std::string(name), std::string(descriptor), nullptr, {}, Kind::Void});
  try {
    Parse(descriptor, member, *r);
  } catch (const DescriptorError& e) {
    throw SignatureError(Describe(cls, name, descriptor) + ": bad descriptor: " + e.what);
  }
  auto c = static_cast<jclass>(Raw(cls.cls));
  // JNI wants null-terminated text, which a string_view does not promise.
  std::string n(name);
  switch (member) {
    case Member::Method:
      r->id = env->GetMethodID(c, n.c_str(), r->descriptor.c_str());
      break;
    case Member::StaticMethod:
      r->id = env->GetStaticMethodID(c, n.c_str(), r->descriptor.c_str());
      break;
    case Member::Constructor:
      r->id = env->GetMethodID(c, "<init>", r->descriptor.c_str());
      break;
    case Member::Field:
      r->id = env->GetFieldID(c, n.c_str(), r->descriptor.c_str());
      break;
    case Member::StaticField:
      r->id = env->GetStaticFieldID(c, n.c_str(), r->descriptor.c_str());
      break;
  }
  // A failed JNI lookup normally leaves a Java exception such as NoSuchMethodError pending, and it
  // must be dealt with before further JNI calls. The null test below covers a missing id with no
  // exception.
  CheckPending(env, cls, name, descriptor);
  if (r->id == nullptr) throw Error(Describe(cls, name, descriptor) + ": not found");
  std::lock_guard lock(cls.mutex);
  // Two threads can resolve the same member at once, since the lookup ran unlocked. The first
  // one's entry is kept and returned to both, and the second's copy is discarded.
  for (const auto& other : cls.owned) {
    if (Matches(*other, member, name, descriptor)) return *other;  // another thread was first
  }
  const ClassData::Resolved* published = r.get();
  std::size_t index = cls.owned.size();
  cls.owned.push_back(std::move(r));
  // The slot is filled before used is raised, so a reader that sees the new count also finds the
  // entry. At index 64 no slot is written; used becomes 65, which sends Cached on to the overflow.
  if (index < ClassData::kSlots) cls.slots[index].store(published, std::memory_order_release);
  cls.used.store(index + 1, std::memory_order_release);
  return *published;
}

// Kinds must match exactly, with no widening: an int given for a "J" parameter is refused. An
// Object argument fits every reference parameter, as its real class is not known here, but a
// string does not fit a parameter declared as java.lang.Object.
bool Fits(Kind param, Kind arg) {
  return param == arg || (arg == Kind::Object && IsReference(param));
}
// The same test for results. Void accepts anything and discards it, and Object accepts any
// reference, so a String can be read as an Object; a long read as an int is refused.
bool Answers(Kind actual, Kind wanted) {
  return wanted == Kind::Void || wanted == actual || (wanted == Kind::Object && IsReference(actual));
}

// Compares the C++ side with the parsed descriptor. A jvalue carries no type, so a mismatch let
// through would be read as the wrong member of the union. It runs on each call, because the cache
// key does not include the C++ kinds.
void Check(const ClassData& cls, const ClassData::Resolved& m, const Arg* args, std::size_t count,
           Kind result) {
  bool field = m.member == Member::Field || m.member == Member::StaticField;
  auto fail = [&](const std::string& why) {
    throw SignatureError(Describe(cls, m.name, m.descriptor) + ": " + why);
  };
  if (field) {
    // One argument means a write, none means a read; only the matching direction is tested.
    if (count == 1 && !Fits(m.result, args[0].kind)) {
      fail("the field is " + std::string(KindName(m.result)) + ", given " +
           std::string(KindName(args[0].kind)));
    }
    if (count == 0 && !Answers(m.result, result)) {
      fail("the field is " + std::string(KindName(m.result)) + ", read as " + std::string(KindName(result)));
    }
    return;
  }
  if (count != m.params.size()) {
    fail("takes " + std::to_string(m.params.size()) + " arguments, given " + std::to_string(count));
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (!Fits(m.params[i], args[i].kind)) {
      fail("argument " + std::to_string(i + 1) + " is " + std::string(KindName(m.params[i])) + ", given " +
           std::string(KindName(args[i].kind)));
    }
  }
  // A constructor's descriptor ends in V, yet the call yields the new object.
  Kind actual = m.member == Member::Constructor ? Kind::Object : m.result;
  if (!Answers(actual, result)) {
    fail("answers " + std::string(KindName(actual)) + ", read as " + std::string(KindName(result)));
  }
}

// ---- values

// The local references a call makes for its arguments, deleted when the call is over.
struct Locals {
  // On a native thread that does not return to Java, local references are not freed by themselves
  // and would pile up call after call. The destructor also runs when a call throws.
  explicit Locals(JNIEnv* e) : env(e) {}
  Locals(const Locals&) = delete;
  Locals& operator=(const Locals&) = delete;
  ~Locals() {
    for (std::size_t i = 0; i < count; ++i) env->DeleteLocalRef(refs[i]);
  }
  jobject Keep(jobject ref) {
    // Null is passed through but not recorded. There is room for one reference per argument, which
    // is what NewReference uses.
    if (ref != nullptr) refs[count++] = ref;
    return ref;
  }
  JNIEnv* env;
  jobject refs[kMaxArgs];
  std::size_t count = 0;
};

// A new local reference for a text or array argument; the argument's own reference for an object.
jobject NewReference(JNIEnv* env, const Arg& arg, Locals& keep) {
  switch (arg.kind) {
    case Kind::Object:
      // Not handed to keep: this is the caller's global reference, and deleting it as a local one
      // would be wrong.
      return Raw(arg.object);
    case Kind::String:
      return keep.Keep(NewJavaString(env, {arg.text.data, arg.text.size}).Release());
    case Kind::Bytes: {
      auto size = static_cast<jsize>(arg.bytes.size);
      auto array = static_cast<jbyteArray>(keep.Keep(env->NewByteArray(size)));
      // An empty array needs no copy, and the data pointer of an empty vector may be null.
      if (array != nullptr && size > 0) {
        env->SetByteArrayRegion(array, 0, size, reinterpret_cast<const jbyte*>(arg.bytes.data));
      }
      return array;
    }
    case Kind::Strings: {
      auto size = static_cast<jsize>(arg.strings->size());
      auto array = static_cast<jobjectArray>(keep.Keep(env->NewObjectArray(size, TheCore().string, nullptr)));
      for (jsize i = 0; array != nullptr && i < size; ++i) {
        // Scoped to one turn of the loop, so a long list does not hold a local reference for each
        // of its strings; the array itself keeps the elements alive.
        LocalRef<jstring> element = NewJavaString(env, (*arg.strings)[static_cast<std::size_t>(i)]);
        env->SetObjectArrayElement(array, i, element.Get());
      }
      return array;
    }
    default:
      return nullptr;
  }
}

jvalue ToJvalue(JNIEnv* env, Kind param, const Arg& arg, Locals& keep) {
  jvalue v{};
  switch (param) {
    case Kind::Bool:
      v.z = arg.z ? JNI_TRUE : JNI_FALSE;
      break;
    case Kind::Int:
      v.i = arg.i;
      break;
    case Kind::Long:
      v.j = arg.j;
      break;
    case Kind::Float:
      v.f = arg.f;
      break;
    case Kind::Double:
      v.d = arg.d;
      break;
    default:
      v.l = NewReference(env, arg, keep);
      break;
  }
  return v;
}

// A null array and an empty one both give an empty vector, so callers cannot tell them apart.
std::vector<std::uint8_t> ToBytes(JNIEnv* env, jbyteArray array) {
  std::vector<std::uint8_t> bytes;
  if (array == nullptr) return bytes;
  bytes.resize(static_cast<std::size_t>(env->GetArrayLength(array)));
  if (!bytes.empty()) {
    env->GetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                            reinterpret_cast<jbyte*>(bytes.data()));
  }
  return bytes;
}

std::vector<std::string> ToStrings(JNIEnv* env, jobjectArray array) {
  std::vector<std::string> texts;
  if (array == nullptr) return texts;
  jsize size = env->GetArrayLength(array);
  texts.reserve(static_cast<std::size_t>(size));
  for (jsize i = 0; i < size; ++i) {
    // Each element's local reference is held for one turn only, so the array's length does not
    // decide how many are open at once.
    LocalRef<jstring> element(env, static_cast<jstring>(env->GetObjectArrayElement(array, i)));
    texts.push_back(ToString(env, element.Get()));
  }
  return texts;
}

// Writes the result to out, which must point at the C++ type that belongs to wanted, as the
// Storage in Run does. For Void, out may be null and is not touched.
void Store(JNIEnv* env, Kind actual, jvalue value, Kind wanted, void* out) {
  // Takes over the local reference whatever is wanted, so a method returning a String but called
  // for void does not leave one behind.
  LocalRef<jobject> reference(env, IsReference(actual) ? value.l : nullptr);
  switch (wanted) {
    case Kind::Void:
      break;
    case Kind::Bool:
      *static_cast<bool*>(out) = value.z == JNI_TRUE;
      break;
    case Kind::Int:
      *static_cast<std::int32_t*>(out) = value.i;
      break;
    case Kind::Long:
      *static_cast<std::int64_t*>(out) = value.j;
      break;
    case Kind::Float:
      *static_cast<float*>(out) = value.f;
      break;
    case Kind::Double:
      *static_cast<double*>(out) = value.d;
      break;
    case Kind::String:
      *static_cast<std::string*>(out) = ToString(env, static_cast<jstring>(reference.Get()));
      break;
    case Kind::Bytes:
      *static_cast<std::vector<std::uint8_t>*>(out) = ToBytes(env, static_cast<jbyteArray>(reference.Get()));
      break;
    case Kind::Strings:
      *static_cast<std::vector<std::string>*>(out) =
          ToStrings(env, static_cast<jobjectArray>(reference.Get()));
      break;
    case Kind::Object:
      *static_cast<GlobalRef*>(out) = MakeGlobal(env, reference.Get());
      break;
  }
}

// JNI has a separate function for each result type and for static calls. The variants ending in A
// take the arguments as an array, so one call form serves any number of them. Exceptions are left
// pending for Invoke to examine.
jvalue CallMethod(JNIEnv* env, bool isStatic, jclass c, jobject self, jmethodID id, Kind result,
                  const jvalue* a) {
  jvalue v{};
  if (isStatic) {
    switch (result) {
      case Kind::Void:
        env->CallStaticVoidMethodA(c, id, a);
        break;
      case Kind::Bool:
        v.z = env->CallStaticBooleanMethodA(c, id, a);
        break;
      case Kind::Int:
        v.i = env->CallStaticIntMethodA(c, id, a);
        break;
      case Kind::Long:
        v.j = env->CallStaticLongMethodA(c, id, a);
        break;
      case Kind::Float:
        v.f = env->CallStaticFloatMethodA(c, id, a);
        break;
      case Kind::Double:
        v.d = env->CallStaticDoubleMethodA(c, id, a);
        break;
      default:
        v.l = env->CallStaticObjectMethodA(c, id, a);
        break;
    }
  } else {
    switch (result) {
      case Kind::Void:
        env->CallVoidMethodA(self, id, a);
        break;
      case Kind::Bool:
        v.z = env->CallBooleanMethodA(self, id, a);
        break;
      case Kind::Int:
        v.i = env->CallIntMethodA(self, id, a);
        break;
      case Kind::Long:
        v.j = env->CallLongMethodA(self, id, a);
        break;
      case Kind::Float:
        v.f = env->CallFloatMethodA(self, id, a);
        break;
      case Kind::Double:
        v.d = env->CallDoubleMethodA(self, id, a);
        break;
      default:
        v.l = env->CallObjectMethodA(self, id, a);
        break;
    }
  }
  return v;
}

// Static access goes by the class and instance access by the object, so self may be null only for
// a static field.
jvalue GetField(JNIEnv* env, bool isStatic, jclass c, jobject self, jfieldID id, Kind kind) {
  jvalue v{};
  switch (kind) {
    case Kind::Bool:
      v.z = isStatic ? env->GetStaticBooleanField(c, id) : env->GetBooleanField(self, id);
      break;
    case Kind::Int:
      v.i = isStatic ? env->GetStaticIntField(c, id) : env->GetIntField(self, id);
      break;
    case Kind::Long:
      v.j = isStatic ? env->GetStaticLongField(c, id) : env->GetLongField(self, id);
      break;
    case Kind::Float:
      v.f = isStatic ? env->GetStaticFloatField(c, id) : env->GetFloatField(self, id);
      break;
    case Kind::Double:
      v.d = isStatic ? env->GetStaticDoubleField(c, id) : env->GetDoubleField(self, id);
      break;
    default:
      v.l = isStatic ? env->GetStaticObjectField(c, id) : env->GetObjectField(self, id);
      break;
  }
  return v;
}

// The reference in v.l is still the caller's afterwards: the Java field holds the object itself,
// not this JNI reference.
void SetField(JNIEnv* env, bool isStatic, jclass c, jobject self, jfieldID id, Kind kind, jvalue v) {
  switch (kind) {
    case Kind::Bool:
      isStatic ? env->SetStaticBooleanField(c, id, v.z) : env->SetBooleanField(self, id, v.z);
      break;
    case Kind::Int:
      isStatic ? env->SetStaticIntField(c, id, v.i) : env->SetIntField(self, id, v.i);
      break;
    case Kind::Long:
      isStatic ? env->SetStaticLongField(c, id, v.j) : env->SetLongField(self, id, v.j);
      break;
    case Kind::Float:
      isStatic ? env->SetStaticFloatField(c, id, v.f) : env->SetFloatField(self, id, v.f);
      break;
    case Kind::Double:
      isStatic ? env->SetStaticDoubleField(c, id, v.d) : env->SetDoubleField(self, id, v.d);
      break;
    default:
      isStatic ? env->SetStaticObjectField(c, id, v.l) : env->SetObjectField(self, id, v.l);
      break;
  }
}

// ---- calls from proxies

// Not inlined: GCC 12 then sees through the variant's moves and warns of uninitialised members.
[[gnu::noinline]] Value ToValue(JNIEnv* env, jobject object) {
  const Core& core = TheCore();
  // Java null becomes an empty Value, which spares the type tests below from handling it.
  if (object == nullptr) return Value();
  // Every unboxing call is checked before the next JNI call, as JNI requires.
  auto checked = [env](auto value) {
    ThrowIfPending(env, "unboxing a listener argument");
    return value;
  };
  if (env->IsInstanceOf(object, core.string)) return Value(ToString(env, static_cast<jstring>(object)));
  if (env->IsInstanceOf(object, core.boolean)) {
    return Value(checked(env->CallBooleanMethod(object, core.booleanValue)) == JNI_TRUE);
  }
  // Short and Byte are widened to int32, since Number.intValue works on all three; the handler
  // cannot tell which one was passed.
  if (env->IsInstanceOf(object, core.integer) || env->IsInstanceOf(object, core.shortClass) ||
      env->IsInstanceOf(object, core.byteClass)) {
    return Value(static_cast<std::int32_t>(checked(env->CallIntMethod(object, core.intValue))));
  }
  if (env->IsInstanceOf(object, core.longClass)) {
    return Value(static_cast<std::int64_t>(checked(env->CallLongMethod(object, core.longValue))));
  }
  if (env->IsInstanceOf(object, core.floatClass))
    return Value(checked(env->CallFloatMethod(object, core.floatValue)));
  if (env->IsInstanceOf(object, core.doubleClass)) {
    return Value(checked(env->CallDoubleMethod(object, core.doubleValue)));
  }
  if (env->IsInstanceOf(object, core.character)) {
    // A Character arrives as the number of its UTF-16 unit, so 'A' becomes 65 and looks the same
    // as an Integer.
    return Value(static_cast<std::int32_t>(checked(env->CallCharMethod(object, core.charValue))));
  }
  if (env->IsInstanceOf(object, core.byteArray)) return Value(ToBytes(env, static_cast<jbyteArray>(object)));
  if (env->IsInstanceOf(object, core.stringArray))
    return Value(ToStrings(env, static_cast<jobjectArray>(object)));
  // Anything else is kept as a Java object under a global reference, because the local one is good
  // only for the current call.
  return Value(java::Object(MakeGlobal(env, object)));
}

// A handler's result as the Java object the proxy answers (boxed; HostHandler unboxes it).
jobject ToJava(JNIEnv* env, const Value& value) {
  const Core& core = TheCore();
  struct Visitor {
    JNIEnv* env;
    const Core& core;
    jobject operator()(std::monostate) const { return nullptr; }
    jobject operator()(bool v) const {
      return env->CallStaticObjectMethod(core.boolean, core.booleanOf, v ? JNI_TRUE : JNI_FALSE);
    }
    jobject operator()(std::int32_t v) const {
      return env->CallStaticObjectMethod(core.integer, core.integerOf, v);
    }
    jobject operator()(std::int64_t v) const {
      return env->CallStaticObjectMethod(core.longClass, core.longOf, v);
    }
    jobject operator()(float v) const {
      return env->CallStaticObjectMethod(core.floatClass, core.floatOf, v);
    }
    jobject operator()(double v) const {
      return env->CallStaticObjectMethod(core.doubleClass, core.doubleOf, v);
    }
    // Release gives up ownership, as the reference must still be alive when HostCall returns it to
    // Java.
    jobject operator()(const std::string& v) const { return NewJavaString(env, v).Release(); }
    jobject operator()(const std::vector<std::uint8_t>& v) const {
      Locals none(env);  // the new array is the result: not deleted here
      jobject made = NewReference(env, Arg{.kind = Kind::Bytes, .bytes = {v.data(), v.size()}}, none);
      // With the count at zero the destructor of none deletes nothing, and the array passes to the
      // caller.
      none.count = 0;
      return made;
    }
    jobject operator()(const std::vector<std::string>& v) const {
      Locals none(env);
      jobject made = NewReference(env, Arg{.kind = Kind::Strings, .strings = &v}, none);
      none.count = 0;
      return made;
    }
    jobject operator()(const java::Object& v) const {
      // The Object's own global reference goes when the handler's Value is destroyed, so Java is
      // given a separate local one.
      return v.IsNull() ? nullptr : env->NewLocalRef(Raw(v.Ref()));
    }
  };
  jobject made = std::visit(Visitor{env, core}, value.Raw());
  ThrowIfPending(env, "boxing a listener's result");
  return made;
}

// Entry point for a call on a proxy: the arguments become Values, the listener registered under id
// handles them, and its result is boxed for the Java side. The id is the number NewProxy passed to
// HostHandler.create.
jobject JNICALL HostCall(JNIEnv* env, jclass, jlong id, jstring method, jobjectArray args) {
  // Nothing may unwind through the Java frames above: every C++ error becomes a Java exception.
  try {
    std::vector<Value> values;
    // A null array counts as a call without arguments.
    jsize count = args == nullptr ? 0 : env->GetArrayLength(args);
    values.reserve(static_cast<std::size_t>(count));
    for (jsize i = 0; i < count; ++i) {
      LocalRef<jobject> element(env, env->GetObjectArrayElement(args, i));
      values.push_back(ToValue(env, element.Get()));
    }
    ThrowIfPending(env, "reading the arguments of a listener call");
    Value result = DeliverToListener(id, Invocation(ToString(env, method), std::move(values)));
    return ToJava(env, result);
  } catch (const std::exception& e) {
    // If a Java exception is already pending it is left to propagate, as it says more than a new
    // one would and JNI does not allow raising another over it.
    if (!env->ExceptionCheck()) env->ThrowNew(TheCore().runtimeException, e.what());
  } catch (...) {
    if (!env->ExceptionCheck()) env->ThrowNew(TheCore().runtimeException, "the host's listener failed");
  }
  // Reached only after a catch. Java sees the pending exception and ignores this value.
  return nullptr;
}

void JNICALL HostRelease(JNIEnv*, jclass, jlong id) {
  ForgetListener(id);
}

}  // namespace

// Must finish before calls that use TheCore. Everything is gathered in a private Core and
// published at the end, so a throw on the way leaves gCore null and no thread sees a partly filled
// one.
void Bootstrap(JNIEnv* env) {
  auto core = std::make_unique<Core>();
  core->classClass = GlobalClass(env, "java/lang/Class");
  core->string = GlobalClass(env, "java/lang/String");
  core->runtimeException = GlobalClass(env, "java/lang/RuntimeException");
  core->boolean = GlobalClass(env, "java/lang/Boolean");
  core->number = GlobalClass(env, "java/lang/Number");
  core->integer = GlobalClass(env, "java/lang/Integer");
  core->shortClass = GlobalClass(env, "java/lang/Short");
  core->byteClass = GlobalClass(env, "java/lang/Byte");
  core->longClass = GlobalClass(env, "java/lang/Long");
  core->floatClass = GlobalClass(env, "java/lang/Float");
  core->doubleClass = GlobalClass(env, "java/lang/Double");
  core->character = GlobalClass(env, "java/lang/Character");
  // Array classes are looked up by their descriptor, not by a plain class name.
  core->byteArray = GlobalClass(env, "[B");
  core->stringArray = GlobalClass(env, "[Ljava/lang/String;");
  core->classGetName = env->GetMethodID(core->classClass, "getName", "()Ljava/lang/String;");
  core->booleanValue = env->GetMethodID(core->boolean, "booleanValue", "()Z");
  // Taken from Number, so a single id serves Integer, Short and Byte objects alike; JNI still
  // dispatches to the object's own override.
  core->intValue = env->GetMethodID(core->number, "intValue", "()I");
  core->longValue = env->GetMethodID(core->number, "longValue", "()J");
  core->floatValue = env->GetMethodID(core->number, "floatValue", "()F");
  core->doubleValue = env->GetMethodID(core->number, "doubleValue", "()D");
  core->charValue = env->GetMethodID(core->character, "charValue", "()C");
  core->booleanOf = env->GetStaticMethodID(core->boolean, "valueOf", "(Z)Ljava/lang/Boolean;");
  core->integerOf = env->GetStaticMethodID(core->integer, "valueOf", "(I)Ljava/lang/Integer;");
  core->longOf = env->GetStaticMethodID(core->longClass, "valueOf", "(J)Ljava/lang/Long;");
  core->floatOf = env->GetStaticMethodID(core->floatClass, "valueOf", "(F)Ljava/lang/Float;");
  core->doubleOf = env->GetStaticMethodID(core->doubleClass, "valueOf", "(D)Ljava/lang/Double;");
  ThrowIfPending(env, "finding the bridge's own Java members");

  // The host's classes are optional: without them plain calls still work, listeners do not.
  core->hostHandler = nullptr;
  core->loader = nullptr;
  LocalRef<jclass> handler(env, env->FindClass("com/zerun/bridge/HostHandler"));
  if (!handler) {
    // The failed lookup left an exception pending, and most JNI calls are not allowed until it is
    // cleared.
    env->ExceptionClear();
  } else {
    static const JNINativeMethod natives[] = {
        {const_cast<char*>("call"),
         const_cast<char*>("(JLjava/lang/String;[Ljava/lang/Object;)Ljava/lang/Object;"),
         reinterpret_cast<void*>(&HostCall)},
        {const_cast<char*>("release"), const_cast<char*>("(J)V"), reinterpret_cast<void*>(&HostRelease)},
    };
    // The 2 is the length of natives; an entry added there needs it raised too.
    env->RegisterNatives(handler.Get(), natives, 2);
    ThrowIfPending(env, "registering the natives of com.zerun.bridge.HostHandler");
    // A non-null hostHandler is what NewProxy tests to know that listeners can be made.
    core->hostHandler = static_cast<jclass>(env->NewGlobalRef(handler.Get()));
    core->hostCreate =
        env->GetStaticMethodID(core->hostHandler, "create", "(Ljava/lang/Class;J)Ljava/lang/Object;");
    jmethodID getLoader = env->GetMethodID(core->classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    LocalRef<jobject> loader(env, env->CallObjectMethod(handler.Get(), getLoader));
    ThrowIfPending(env, "asking for the class loader of the host's Java classes");
    LocalRef<jclass> loaderClass(env, env->FindClass("java/lang/ClassLoader"));
    core->loadClass =
        env->GetMethodID(loaderClass.Get(), "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    ThrowIfPending(env, "finding the class loader of the host's Java classes");
    // A class from the boot loader reports a null loader. The global reference is then null as
    // well, and FindClass falls back to JNI's own lookup.
    core->loader = env->NewGlobalRef(loader.Get());
  }
  // Ownership is given up for good: Core and its global references last as long as the process.
  gCore.store(core.release(), std::memory_order_release);
}

// Answers the cached class or loads it. Loading happens outside the lock, because a class loader
// runs Java code that may come back here, and the mutex cannot be locked twice by one thread.
std::shared_ptr<ClassData> FindClass(std::string_view name) {
  std::string dotted = Dotted(name);
  Classes& classes = TheClasses();
  {
    std::lock_guard lock(classes.mutex);
    auto found = classes.byName.find(dotted);
    if (found != classes.byName.end()) return found->second;
  }
  JNIEnv* env = Env();
  const Core& core = TheCore();
  LocalRef<jclass> cls;
  // Through the host's class loader when there is one: on Android, threads attached from native code
  // would otherwise see only the system's classes.
  if (core.loader != nullptr) {
    // ClassLoader.loadClass takes the dotted name, while JNI's FindClass in the other branch takes
    // slashes.
    LocalRef<jstring> text = NewJavaString(env, dotted);
    cls = LocalRef<jclass>(
        env, static_cast<jclass>(env->CallObjectMethod(core.loader, core.loadClass, text.Get())));
  } else {
    std::string slashed = dotted;
    std::replace(slashed.begin(), slashed.end(), '.', '/');
    cls = LocalRef<jclass>(env, env->FindClass(slashed.c_str()));
  }
  // Throws before anything is cached, so a class that could not be loaded is looked for again next
  // time.
  ThrowIfPending(env, "loading class " + dotted);
  auto data = std::make_shared<ClassData>(dotted, MakeGlobal(env, cls.Get()));
  std::lock_guard lock(classes.mutex);
  // If another thread cached the name meanwhile, emplace keeps that entry and it is returned, so
  // callers share one id cache.
  return classes.byName.emplace(dotted, std::move(data)).first->second;
}

// Goes by the object's runtime class, which may be a subclass of the declared type. The object
// must not be null, as GetObjectClass requires. Class.getName already answers the dotted form used
// as the key.
std::shared_ptr<ClassData> ClassOf(RefHandle object) {
  JNIEnv* env = Env();
  LocalRef<jclass> cls(env, env->GetObjectClass(Raw(object)));
  LocalRef<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(cls.Get(), TheCore().classGetName)));
  ThrowIfPending(env, "naming the class of an object");
  std::string name = ToString(env, text.Get());
  Classes& classes = TheClasses();
  std::lock_guard lock(classes.mutex);
  auto found = classes.byName.find(name);
  // The name alone is not enough: two class loaders can each define a class of that name, and
  // member ids of one are not valid for the other.
  if (found != classes.byName.end() && env->IsSameObject(Raw(found->second->cls), cls.Get()))
    return found->second;
  for (const auto& other : classes.others) {
    if (other->name == name && env->IsSameObject(Raw(other->cls), cls.Get())) return other;
  }
  auto data = std::make_shared<ClassData>(name, MakeGlobal(env, cls.Get()));
  // A name not seen before goes into byName, where FindClass will find it too. If another loader's
  // class holds the name, the new entry goes to others.
  if (found == classes.byName.end()) return classes.byName.emplace(name, std::move(data)).first->second;
  classes.others.push_back(data);
  return data;
}

const std::string& ClassName(const ClassData& cls) {
  return cls.name;
}
// The handle is borrowed and lives as long as cls; Class::AsObject makes its own reference from it
// with NewGlobal.
RefHandle ClassHandle(const ClassData& cls) {
  return cls.cls.Handle();
}

RefHandle NewGlobal(RefHandle handle) {
  jobject global = Env()->NewGlobalRef(Raw(handle));
  // JNI also answers null for a null handle, so callers test for that first, as GlobalRef::Copy
  // does; otherwise it would be reported as lack of memory.
  if (global == nullptr) throw Error("out of memory for a JNI global reference");
  return Handle(global);
}

// Runs from GlobalRef's destructor, where an exception would end the program, so a failure to get
// an environment is swallowed.
void DeleteGlobal(RefHandle handle) noexcept {
  try {
    Env()->DeleteGlobalRef(Raw(handle));
  } catch (...) {
    // No machine to return it to: nothing is held.
  }
}

bool SameObject(RefHandle a, RefHandle b) {
  // Two references to one object can have different handle values, so only the virtual machine can
  // compare them.
  return Env()->IsSameObject(Raw(a), Raw(b)) == JNI_TRUE;
}

// Works in a fixed order: resolve the member, check the kinds, convert the arguments, call, look
// for an exception, store the result. Nothing is converted before Check has passed, since ToJvalue
// trusts the kinds.
void Invoke(ClassData& cls, RefHandle self, Member member, std::string_view name, std::string_view descriptor,
            const Arg* args, std::size_t count, Kind result, void* out) {
  JNIEnv* env = Env();
  const ClassData::Resolved& m = Resolve(env, cls, member, name, descriptor);
  Check(cls, m, args, count, result);
  // Large enough for methods and constructors because Check requires count to equal the number of
  // parameters, which Parse limits to kMaxArgs.
  jvalue values[kMaxArgs];
  Locals keep(env);
  bool field = member == Member::Field || member == Member::StaticField;
  for (std::size_t i = 0; i < count; ++i) {
    // A field has no params; the value being written takes the field's own kind.
    values[i] = ToJvalue(env, field ? m.result : m.params[i], args[i], keep);
  }
  if (keep.count > 0) CheckPending(env, cls, name, descriptor);  // making a string or array may have failed

  auto c = static_cast<jclass>(Raw(cls.cls));
  jobject object = Raw(self);
  jvalue answer{};
  // Starts as the descriptor's result and is corrected below where that differs from what the call
  // yields: a constructor gives an object, a field write gives nothing.
  Kind actual = m.result;
  switch (member) {
    case Member::Method:
    case Member::StaticMethod:
      answer = CallMethod(env, member == Member::StaticMethod, c, object, static_cast<jmethodID>(m.id),
                          m.result, values);
      break;
    case Member::Constructor:
      answer.l = env->NewObjectA(c, static_cast<jmethodID>(m.id), values);
      actual = Kind::Object;
      break;
    case Member::Field:
    case Member::StaticField:
      if (count == 1) {
        SetField(env, member == Member::StaticField, c, object, static_cast<jfieldID>(m.id), m.result,
                 values[0]);
        actual = Kind::Void;
      } else {
        answer =
            GetField(env, member == Member::StaticField, c, object, static_cast<jfieldID>(m.id), m.result);
      }
      break;
  }
  // After a Java exception the answer means nothing, and Store makes further JNI calls, so this
  // test has to come first.
  if (env->ExceptionCheck()) {
    // Store will not run to release the reference, so it is dropped here before the throw.
    if (IsReference(actual) && answer.l != nullptr) env->DeleteLocalRef(answer.l);
    ThrowIfPending(env, Describe(cls, name, descriptor));
  }
  Store(env, actual, answer, result, out);
}

// Asks HostHandler.create for an object implementing iface and passes it the id, which later comes
// back in HostCall to find the listener.
GlobalRef NewProxy(ClassData& iface, std::int64_t id) {
  JNIEnv* env = Env();
  const Core& core = TheCore();
  if (core.hostHandler == nullptr) {
    throw Error("implementing " + iface.name +
                ": the host's Java classes (com.zerun.bridge.HostHandler) are not on the class path");
  }
  LocalRef<jobject> proxy(env, env->CallStaticObjectMethod(core.hostHandler, core.hostCreate, Raw(iface.cls),
                                                           static_cast<jlong>(id)));
  ThrowIfPending(env, "implementing " + iface.name);
  // The local reference ends with this function; the global one lets the proxy be kept by C++.
  return MakeGlobal(env, proxy.Get());
}

}  // namespace java::detail
