// lua::Error: an error raised in Lua, as the host sees it: the message and, apart, the traceback.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "lua/ref.h"

namespace lua {

class Error : public std::runtime_error {
 public:
  // what() is the message, then the traceback on the following lines when there is one.
  Error(std::string message, std::string traceback);
  // An error value that is not text (a table, a number): `message` describes it, and the value itself
  // goes on unchanged when the error passes back into Lua code of its environment.
  Error(std::string message, std::string traceback, Ref value);

  const std::string& Message() const { return message_; }
  const std::string& Traceback() const { return traceback_; }
  // The error value as raised, for errors that are not text; null otherwise.
  const Ref* Value() const { return value_.get(); }

 private:
  std::string message_;
  std::string traceback_;
  std::shared_ptr<const Ref> value_;  // shared: exceptions are copied
};

}  // namespace lua
