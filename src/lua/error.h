// lua::Error: an error raised in Lua, as the host sees it: the message and, apart, the traceback.
#pragma once

#include <stdexcept>
#include <string>

namespace lua {

class Error : public std::runtime_error {
 public:
  // what() is the message, then the traceback on the following lines when there is one.
  Error(std::string message, std::string traceback);

  const std::string& Message() const { return message_; }
  const std::string& Traceback() const { return traceback_; }

 private:
  std::string message_;
  std::string traceback_;
};

}  // namespace lua
