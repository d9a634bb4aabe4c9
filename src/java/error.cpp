/*
 * Composes the what() texts of the bridge's errors.
 */
#include "java/error.h"

namespace java {

// The base is initialised first, so className and message are still whole when the text is built.
JavaError::JavaError(const std::string& operation, std::string className, std::string message)
    : Error(operation + ": " + className + (message.empty() ? "" : ": " + message)),
      className_(std::move(className)),
      message_(std::move(message)) {}

UnavailableError::UnavailableError(const std::string& reason)
    : Error("Java is unavailable: " + reason), reason_(reason) {}

}  // namespace java
