/*
 * Builds the text of Lua type annotations. ClassNames is filled once from the class list and then
 * only read. The LuaTypeOf templates look class names up in it and wrap them, innermost type
 * first, with Nilable, ListOf and FunctionType, which work on plain text.
 */
#include "lua/lua_type_name.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "lua/class_info.h"

namespace lua {

ClassNames::ClassNames(const std::vector<std::shared_ptr<detail::ClassInfo>>& classes) {
  for (const auto& cls : classes) {
    // emplace keeps the first name when two classes share a type; a class without a key gets no
    // entry.
    if (cls->key != nullptr) names_.emplace(cls->type, cls->name);
  }
}

const std::string* ClassNames::Find(const std::type_info& type) const {
  auto found = names_.find(std::type_index(type));
  return found == names_.end() ? nullptr : &found->second;
}

namespace detail {

namespace {
// A type that a suffix would bind to only in part.
bool NeedsParentheses(const std::string& type) {
  // A [] after "fun(): A" would apply to the result A alone, and after "A|B" to B alone.
  return type.starts_with("fun(") || type.find('|') != std::string::npos;
}
}  // namespace

bool IsLuaName(std::string_view name) {
  static constexpr std::array<std::string_view, 22> kKeywords = {
      "and", "break", "do",  "else", "elseif", "end",    "false",  "for",  "function", "goto",  "if",
      "in",  "local", "nil", "not",  "or",     "repeat", "return", "then", "true",     "until", "while"};
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return false;
  auto identifier = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  if (!std::all_of(name.begin(), name.end(), identifier)) return false;
  return std::find(kKeywords.begin(), kKeywords.end(), name) == kKeywords.end();
}

std::string Nilable(std::string type) {
  if (type == "any" || type == "nil") return type;
  if (NeedsParentheses(type)) return "(" + type + ")?";
  return type.ends_with("?") ? type : type + "?";
}

std::string ListOf(std::string element) {
  // "string?" becomes "(string?)[]", a list whose elements may be nil, where "string[]?" is a list
  // that may itself be nil.
  return NeedsParentheses(element) || element.ends_with("?") ? "(" + element + ")[]" : element + "[]";
}

std::string FunctionType(const std::vector<std::string>& params, const std::string& result) {
  std::string text = "fun(";
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i > 0) text += ", ";
    text += "p" + std::to_string(i + 1) + ": " + params[i];
  }
  text += ")";
  if (!result.empty()) text += ": " + result;
  return text;
}

}  // namespace detail
}  // namespace lua
