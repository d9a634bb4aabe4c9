// The rules of HTTP header lines that web requests and their transports share.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Name and value pairs in the order they are sent or were received.
using WebHeaders = std::vector<std::pair<std::string, std::string>>;

// An HTTP token, as a header name and a request method must be.
bool IsHttpToken(std::string_view text);
// True when text holds a CR, LF or NUL, any of which would end a header line or the request.
bool HasLineBreakOrNul(std::string_view text);
// Without the spaces and tabs around it, and without the CR LF that ends a received line.
std::string_view TrimHeaderSpace(std::string_view text);
// ASCII letters without regard to case, as header names compare.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// The value of the first header of that name; null without one.
const std::string* FindHeader(const WebHeaders& headers, std::string_view name);

}  // namespace engine
