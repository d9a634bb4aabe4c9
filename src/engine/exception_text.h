// The text of an exception, for logs and error reports.
#pragma once

#include <exception>
#include <string>

namespace engine {

// what() of a std::exception, a plain phrase for anything else.
std::string DescribeException(const std::exception_ptr& error);

// The same for the exception being handled; only inside a catch block.
std::string CurrentExceptionText();

}  // namespace engine
