// Reading the JSON that the CDN and the version service send: one parse, errors that name the file.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace update::detail {

// The text as a JSON object, members in their order; throws UpdateError naming `what` otherwise.
nlohmann::ordered_json ParseObject(std::string_view text, std::string_view what);

// The member's text; throws UpdateError naming `what` and the member when it is missing or not text.
std::string TextMember(const nlohmann::ordered_json& object, const std::string& name, std::string_view what);

// The member's integer; throws likewise when it is missing or not an integer.
std::int64_t IntegerMember(const nlohmann::ordered_json& object, const std::string& name,
                           std::string_view what);

}  // namespace update::detail
