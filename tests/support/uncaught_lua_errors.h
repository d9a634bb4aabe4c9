// UncaughtLuaErrors: the Lua errors that reach the uncaught-error listeners while it lives, kept whole
// so that a test can read their messages and tracebacks.
#pragma once

#include <cstddef>
#include <exception>
#include <vector>

#include "engine/uncaught_error.h"
#include "lua/error.h"

namespace test_support {

// Anything other than a lua::Error is heard and dropped.
class UncaughtLuaErrors {
 public:
  UncaughtLuaErrors()
      : listener_([this](const std::exception_ptr& error) {
          try {
            std::rethrow_exception(error);
          } catch (const lua::Error& e) {
            errors_.push_back(e);
          } catch (...) {
          }
        }) {}

  std::size_t size() const { return errors_.size(); }
  const lua::Error& operator[](std::size_t i) const { return errors_[i]; }

 private:
  std::vector<lua::Error> errors_;  // before the listener: made first, gone last
  engine::UncaughtErrorListener listener_;
};

}  // namespace test_support
