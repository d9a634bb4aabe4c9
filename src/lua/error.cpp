/*
 * Joins message and traceback into the text of what(), and keeps the raised value when there is
 * one.
 */
#include "lua/error.h"

#include <utility>

namespace lua {

namespace {
std::string Describe(const std::string& message, const std::string& traceback) {
  return traceback.empty() ? message : message + "\n" + traceback;
}
}  // namespace

// The base is built first, so Describe reads both strings before they are moved into the members.
Error::Error(std::string message, std::string traceback)
    : std::runtime_error(Describe(message, traceback)),
      message_(std::move(message)),
      traceback_(std::move(traceback)) {}

Error::Error(std::string message, std::string traceback, Ref value)
    : Error(std::move(message), std::move(traceback)) {
  if (value.Owner() != nullptr) value_ = std::make_shared<const Ref>(std::move(value));
}

}  // namespace lua
