// Errors that escaped a hook, routine or task of the frame loop: logged, and told to whoever listens.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "engine/exception_text.h"

namespace engine {

// Logs "`where` failed: " and DescribeException(error) as an error and hands the exception to every listener.
void ReportUncaughtError(std::string_view where, std::exception_ptr error);

// Listens while it lives; the script runner uses one to end a script whose callback failed.
class UncaughtErrorListener {
 public:
  explicit UncaughtErrorListener(std::function<void(std::exception_ptr)> listener);
  ~UncaughtErrorListener();
  UncaughtErrorListener(const UncaughtErrorListener&) = delete;
  UncaughtErrorListener& operator=(const UncaughtErrorListener&) = delete;

 private:
  int id_;
};

}  // namespace engine
