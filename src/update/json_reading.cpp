/*
 * Turns downloaded text into a JSON object and hands out single members of a required type,
 * throwing UpdateError for whatever does not fit. ParseObject comes first, and its result goes to
 * the member readers; the caller's `what` starts each message, so the error tells which text was
 * malformed.
 */
#include "update/json_reading.h"

#include <cstdint>

#include "update/update_error.h"

namespace update::detail {

namespace {

[[noreturn]] void Fail(std::string_view what, const std::string& problem) {
  throw UpdateError(std::string(what) + ": " + problem);
}

}  // namespace

nlohmann::ordered_json ParseObject(std::string_view text, std::string_view what) {
  // With exceptions turned off, a syntax error comes back as a discarded value, so callers meet
  // UpdateError and not the library's own type.
  nlohmann::ordered_json value = nlohmann::ordered_json::parse(text, nullptr, false);
  if (value.is_discarded()) Fail(what, "not JSON");
  if (!value.is_object()) Fail(what, std::string("not a JSON object but ") + value.type_name());
  return value;
}

std::string TextMember(const nlohmann::ordered_json& object, const std::string& name, std::string_view what) {
  const auto found = object.find(name);
  if (found == object.end()) Fail(what, "no member \"" + name + "\"");
  if (!found->is_string()) Fail(what, "\"" + name + "\" is " + found->type_name() + ", not text");
  return found->get<std::string>();
}

std::int64_t IntegerMember(const nlohmann::ordered_json& object, const std::string& name,
                           std::string_view what) {
  const auto found = object.find(name);
  if (found == object.end()) Fail(what, "no member \"" + name + "\"");
  // Must precede the conversion below: 9223372036854775808 counts as an integer too, but does not
  // fit an int64_t.
  if (found->is_number_unsigned() && found->get<std::uint64_t>() > INT64_MAX)
    Fail(what, "\"" + name + "\" is too large");
  if (!found->is_number_integer())
    Fail(what, "\"" + name + "\" is " + found->type_name() + ", not an integer");
  return found->get<std::int64_t>();
}

}  // namespace update::detail
