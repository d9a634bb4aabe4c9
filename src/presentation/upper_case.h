// Capitals of a UTF-8 text, as the device's culture writes them, for labels that ask for capitals.
#pragma once

#include <string>
#include <string_view>

namespace presentation_detail {

// Every letter of the Latin, Greek and Cyrillic alphabets (and the full-width Latin letters) in its capital
// form; other characters, and bytes that are not UTF-8, stay as they are.
std::string UpperCase(std::string_view text);

}  // namespace presentation_detail
