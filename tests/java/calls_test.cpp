// Static and instance calls, fields and constructors with each kind of argument and result.
#include <gtest/gtest.h>

#include <cmath>

#include "java/class.h"
#include "java/error.h"

namespace {

using java::Class;
using java::Object;
using java::Signature;

// The class is looked up on the first call, inside a running test, and then shared. A constant at
// namespace scope would be looked up before main has started.
const Class& Fixture() {
  static const Class fixture("com.zerun.fixture.Fixture");
  return fixture;
}

// The C++ types of the arguments and the requested result decide the Java descriptor, so they have
// to match the declared method exactly. That is why the wide value below is written as
// std::int64_t.
TEST(JavaCalls, StaticCallsOfEveryKind) {
  const Class& f = Fixture();
  EXPECT_EQ(f.CallStatic<std::string>("greeting"), "hello from Java");
  EXPECT_EQ(f.CallStatic<std::int32_t>("add", 40, 2), 42);
  // 2^40 does not fit in 32 bits, so a value narrowed on the way in or out would show.
  EXPECT_EQ(f.CallStatic<std::int64_t>("twice", std::int64_t{1} << 40), std::int64_t{1} << 41);
  EXPECT_FLOAT_EQ(f.CallStatic<float>("half", 3.0f), 1.5f);
  EXPECT_DOUBLE_EQ(f.CallStatic<double>("scale", 2.5, 4.0), 10.0);
  EXPECT_FALSE(f.CallStatic<bool>("not", true));
  // Java bytes are signed, so 255 travels as -1 and has to come back as 255.
  EXPECT_EQ(f.CallStatic<std::vector<std::uint8_t>>("reverse", std::vector<std::uint8_t>{1, 2, 255}),
            (std::vector<std::uint8_t>{255, 2, 1}));
  EXPECT_EQ(f.CallStatic<std::vector<std::string>>("split", "a,,b"),
            (std::vector<std::string>{"a", "", "b"}));
  // Empty text gives an empty list, not a list with one empty string, while the empty piece
  // between two commas above is kept.
  EXPECT_EQ(f.CallStatic<std::vector<std::string>>("split", ""), std::vector<std::string>{});
  EXPECT_EQ(f.CallStatic<std::string>("join", std::vector<std::string>{"x", "y", "z"}), "x+y+z");
  EXPECT_EQ(f.CallStatic<std::string>("join", std::vector<std::string>{}), "");
  // The count is static on the Java side and outlives a single test, so only the difference is
  // checked.
  int before = f.CallStatic<std::int32_t>("touched");
  f.CallStatic("touch");
  EXPECT_EQ(f.CallStatic<std::int32_t>("touched"), before + 1);
}

TEST(JavaCalls, TextKeepsEveryCharacter) {
  // JNI's modified UTF-8 writes NUL as two bytes and characters outside the BMP as surrogate
  // pairs, so those texts would come back changed if they were handed over unconverted. The one
  // with a NUL needs its length, 3 + 1 + 6 = 10, because a plain literal would be cut at the NUL.
  const std::string texts[] = {"",
                               "plain",
                               std::string("nul\0inside", 10),
                               "\xE4\xB8\xAD\xE6\x96\x87",  // 中文
                               "emoji \xF0\x9F\x98\x80 outside the BMP",
                               std::string(10000, 'x')};
  for (const std::string& text : texts) {
    EXPECT_EQ(Fixture().CallStatic<std::string>("echo", text), text);
  }
  // Java counts UTF-16 units: the emoji is two.
  EXPECT_EQ(Fixture().CallStatic<std::int32_t>("length", "\xF0\x9F\x98\x80"), 2);
  EXPECT_EQ(Fixture().CallStatic<std::int32_t>("length", std::string("a\0b", 3)), 3);
  // Malformed UTF-8 arrives as U+FFFD rather than upsetting the machine.
  EXPECT_EQ(Fixture().CallStatic<std::string>("echo", "bad \xC3 end"), "bad \xEF\xBF\xBD end");
  EXPECT_EQ(Fixture().CallStatic<std::string>("nothing"), "");
}

TEST(JavaCalls, ObjectsGoAndComeBack) {
  const Class& f = Fixture();
  Object counter = Class("com.zerun.fixture.Counter").New(5, std::string("apples"));
  // The result is a second handle, so SameAs asks whether both refer to one Java object.
  Object same = f.CallStatic<Object>("identity", counter);
  EXPECT_TRUE(same.SameAs(counter));
  EXPECT_EQ(f.CallStatic<std::string>("describe", counter), "com.zerun.fixture.Counter:apples#5");
  EXPECT_EQ(f.CallStatic<std::string>("describe", nullptr), "null");
  // This method declares Counter as its parameter. JNI finds methods by exact descriptor and the
  // C++ type Object does not name that class, so the descriptor is spelled out.
  EXPECT_EQ(f.CallStatic<std::string>("describeCounter",
                                      Signature{"(Lcom/zerun/fixture/Counter;)Ljava/lang/String;"}, counter),
            "apples=5");
  EXPECT_TRUE(f.CallStatic<Object>("identity", nullptr).IsNull());
  EXPECT_EQ(counter.GetClass().Name(), "com.zerun.fixture.Counter");
  // Copies the handle and not the Java object, which is why SameAs still holds.
  Object copy = counter.Copy();
  EXPECT_TRUE(copy.SameAs(counter));
  // A Class argument is a java.lang.Class in the derived descriptor; here the method takes any object.
  EXPECT_EQ(f.CallStatic<std::string>("describe", Signature{"(Ljava/lang/Object;)Ljava/lang/String;"},
                                      Class("java.lang.String")),
            "java.lang.Class:class java.lang.String");
}

TEST(JavaCalls, StaticFieldsRead) {
  const Class& f = Fixture();
  EXPECT_EQ(f.GetStatic<std::string>("GREETING"), "hello from Java");
  EXPECT_EQ(f.GetStatic<std::int32_t>("count"), 7);
  EXPECT_TRUE(f.GetStatic<bool>("flag"));
  EXPECT_EQ(f.GetStatic<std::int64_t>("big"), std::int64_t{1} << 40);
  EXPECT_DOUBLE_EQ(f.GetStatic<double>("ratio"), 0.25);
  // A field is found by name and exact declared type, so an object field needs its class written
  // out, unlike the text and number fields above.
  Object shared = f.GetStatic<Object>("shared", Signature{"Lcom/zerun/fixture/Counter;"});
  EXPECT_EQ(shared.Get<std::string>("label"), "shared");
}

TEST(JavaCalls, InstancesAreBuiltCalledAndWritten) {
  Class counterClass("com/zerun/fixture/Counter");  // the JNI spelling names the same class
  Object empty = counterClass.New();
  // The constructor without arguments starts at 0. The second result, 1 + 10 = 11, shows that both
  // calls work on the same instance.
  EXPECT_EQ(empty.Call<std::int32_t>("increment"), 1);
  EXPECT_EQ(empty.Call<std::int32_t>("add", 10), 11);

  Object counter = counterClass.New(Signature{"(ILjava/lang/String;)V"}, 2, "pears");
  counter.Set("label", std::string("plums"));
  // Written straight into the field and then raised by a Java method: 42 proves that the method
  // sees the value set from C++.
  counter.Set("value", 41);
  counter.Set("weight", 1.25);
  counter.Set("next", Signature{"Lcom/zerun/fixture/Counter;"}, empty);
  EXPECT_EQ(counter.Call<std::int32_t>("increment"), 42);
  EXPECT_EQ(counter.Get<std::string>("label"), "plums");
  EXPECT_DOUBLE_EQ(counter.Get<double>("weight"), 1.25);
  EXPECT_TRUE(counter.Get<Object>("next", Signature{"Lcom/zerun/fixture/Counter;"}).SameAs(empty));
  // Clearing the field needs the descriptor as well, since nullptr carries no type.
  counter.Set("next", Signature{"Lcom/zerun/fixture/Counter;"}, nullptr);
  EXPECT_TRUE(counter.Get<Object>("next", Signature{"Lcom/zerun/fixture/Counter;"}).IsNull());
  EXPECT_EQ(counter.Call<std::string>("toString"), "plums#42");
  // A result the caller does not want is dropped (and its reference with it).
  counter.Call("self", Signature{"()Lcom/zerun/fixture/Counter;"});
  EXPECT_TRUE(counter.Call<Object>("self", Signature{"()Lcom/zerun/fixture/Counter;"}).SameAs(counter));
}

TEST(JavaCalls, MismatchedSignaturesAreRefusedBeforeJavaRuns) {
  const Class& f = Fixture();
  struct Case {
    const char* what;
    std::function<void()> call;
    // A fragment looked for in the error text, not the whole message.
    const char* message;
  };
  // Each case spells out its descriptor, because a derived one would follow the C++ types and
  // could not disagree with them. The lambdas delay the calls until the loop can catch what they
  // throw.
  const Case cases[] = {
      {"too few arguments", [&] { f.CallStatic<std::int32_t>("add", Signature{"(II)I"}, 1); },
       "com.zerun.fixture.Fixture.add(II)I: takes 2 arguments, given 1"},
      {"wrong argument kind", [&] { f.CallStatic<std::int32_t>("add", Signature{"(II)I"}, 1, "two"); },
       "argument 2 is int, given String"},
      {"wrong result kind", [&] { f.CallStatic<std::string>("add", Signature{"(II)I"}, 1, 2); },
       "answers int, read as String"},
      {"bad descriptor", [&] { f.CallStatic("add", Signature{"(II"}, 1, 2); }, "bad descriptor"},
      {"short parameters", [&] { f.CallStatic("add", Signature{"(SS)I"}, 1, 2); },
       "is not passed by the bridge"},
      {"field of another kind",
       [&] { f.GetStatic<std::int32_t>("GREETING", Signature{"Ljava/lang/String;"}); },
       "the field is String, read as int"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Reached only when the call did not throw, which would otherwise pass unnoticed. An
      // exception of another type is not caught here and fails the test by itself.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const java::SignatureError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
  EXPECT_EQ(f.CallStatic<std::int32_t>("add", 1, 2), 3);  // the same member still works as declared
}

TEST(JavaCalls, CallsOnNullObjectsAreErrors) {
  // A default-constructed Object refers to nothing, and using it raises the bridge's own error.
  Object null;
  EXPECT_THROW(null.Call<std::int32_t>("increment"), java::Error);
  EXPECT_THROW(null.Set("value", 1), java::Error);
}

// ---- Java exceptions

struct Thrown {
  std::string className;
  std::string message;
  std::string what;
};

// Runs the call and returns what its Java exception carried. If nothing is thrown, it records a
// failure and returns empty strings, so the caller's comparisons still run.
template <class F>
Thrown Catch(F&& f) {
  try {
    f();
  } catch (const java::JavaError& e) {
    return {e.ClassName(), e.Message(), e.what()};
  }
  ADD_FAILURE() << "no Java exception";
  return {};
}

TEST(JavaExceptions, ReachCppWithClassAndMessage) {
  const Class& f = Fixture();
  struct Case {
    std::function<void()> call;
    std::string className;
    std::string message;
  };
  // The cases cover methods, a constructor and failed lookups. A missing class throws as soon as
  // the Class is constructed, before any call on it. An exception without a message arrives with
  // empty text, and a nested class is named with a dollar sign.
  const Case cases[] = {
      {[&] { f.CallStatic("fail", "boom"); }, "java.lang.IllegalStateException", "boom"},
      {[&] { f.CallStatic<std::int32_t>("failWith", "own \xE4\xB8\xAD"); },
       "com.zerun.fixture.Fixture$Failure", "own \xE4\xB8\xAD"},
      {[&] { f.CallStatic<std::string>("failWithoutMessage"); }, "java.lang.UnsupportedOperationException",
       ""},
      {[&] { Class("com.zerun.fixture.Counter").New(-1, "x"); }, "java.lang.IllegalArgumentException",
       "negative start -1"},
      {[&] { Class("com.zerun.NoSuchClass"); }, "java.lang.ClassNotFoundException", "com.zerun.NoSuchClass"},
      {[&] { f.CallStatic("noSuchMethod"); }, "java.lang.NoSuchMethodError", "noSuchMethod"},
      {[&] { f.GetStatic<std::int32_t>("noSuchField"); }, "java.lang.NoSuchFieldError", "noSuchField"},
  };
  for (const Case& c : cases) {
    Thrown t = Catch(c.call);
    EXPECT_EQ(t.className, c.className) << t.what;
    EXPECT_EQ(t.message, c.message) << t.what;
  }
  // The full text puts the member and its descriptor in front of the exception's class and
  // message. The descriptor was derived here: one text argument and no result give
  // (Ljava/lang/String;)V.
  Thrown t = Catch([&] { f.CallStatic("fail", "boom"); });
  EXPECT_EQ(t.what,
            "com.zerun.fixture.Fixture.fail(Ljava/lang/String;)V: java.lang.IllegalStateException: boom");
  // The exception is cleared: the machine goes on.
  EXPECT_EQ(f.CallStatic<std::int32_t>("add", 2, 2), 4);
}

}  // namespace
