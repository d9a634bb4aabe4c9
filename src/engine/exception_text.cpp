/*
 * Gets an exception's text by rethrowing it and catching it by type, as an exception_ptr offers no
 * direct access.
 */
#include "engine/exception_text.h"

namespace engine {

std::string DescribeException(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception of unknown type";
  }
}

std::string CurrentExceptionText() {
  return DescribeException(std::current_exception());
}

}  // namespace engine
