// The Java bridge's errors: an exception thrown on the Java side, Java missing from the host, and calls
// that cannot be made as written.
#pragma once

#include <stdexcept>
#include <string>

namespace java {

// Every error of the bridge.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A Java exception, caught and cleared on the Java side. what() names the operation, the exception's
// class and its message: "com.zerun.pay.APAndroidAgent.pay: java.lang.IllegalStateException: not ready".
class JavaError : public Error {
 public:
  JavaError(const std::string& operation, std::string className, std::string message);

  const std::string& ClassName() const { return className_; }  // e.g. "java.lang.IllegalStateException"
  const std::string& Message() const { return message_; }      // the exception's message; may be empty

 private:
  std::string className_;
  std::string message_;
};

// No Java virtual machine can be had: no JDK on a desktop, none adopted on Android, or a host built
// without JNI. The reason says which.
class UnavailableError : public Error {
 public:
  explicit UnavailableError(const std::string& reason);

  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

// A call whose C++ arguments or result do not fit the Java signature it names.
class SignatureError : public Error {
 public:
  using Error::Error;
};

}  // namespace java
