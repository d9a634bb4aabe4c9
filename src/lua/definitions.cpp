/*
 * Turns the exported classes into Lua text with editor annotations. WriteDefinitions hands the
 * classes left after exclusions to a Writer, which sorts them by name and writes each as a class
 * header, its fields, its constructor overloads, a table and its function stubs. The Writer holds
 * the output stream and the name lookup that type texts are made with; the free functions above it
 * build strings from a Callable or a dotted name. The order of output matters, since annotations
 * apply to the statement after them and a table must exist before functions are put in it.
 */
#include "lua/definitions.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lua/class_info.h"
#include "lua/lua_type_name.h"

namespace lua {

namespace {

using detail::Callable;
using detail::ClassInfo;
using detail::IsLuaName;
using detail::MemberInfo;
using detail::PropertyInfo;

// A Lua string literal.
std::string Quote(std::string_view text) {
  // Control bytes get three digits so that a digit after them cannot join the escape: a line feed
  // followed by 1 becomes \0101, read as \010 and then 1. Bytes from 0x80 up pass unchanged.
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      quoted += fmt::format("\\{:03d}", static_cast<unsigned char>(c));
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// `base` indexed by `key`: base.key, or base["key"] for a key that is not a Lua name.
std::string Index(const std::string& base, std::string_view key) {
  return IsLuaName(key) ? base + "." + std::string(key) : base + "[" + Quote(key) + "]";
}

// The expression of the table at a dotted name under Host, and whether it is written with dots only.
struct Path {
  std::string text = "Host";
  bool plain = true;
};
// Walks the name segment by segment, wrapping the text so far: a.b-c gives Host.a, then
// Host.a["b-c"] with plain false, which stays false for all later segments.
Path PathOf(std::string_view dotted) {
  Path path;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = dotted.find('.', start);
    const std::string_view segment =
        dotted.substr(start, dot == std::string_view::npos ? dotted.npos : dot - start);
    path.plain = path.plain && IsLuaName(segment);
    path.text = Index(path.text, segment);
    if (dot == std::string_view::npos) return path;
    start = dot + 1;
  }
}

std::string FieldName(const std::string& name) {
  return IsLuaName(name) ? name : "[" + Quote(name) + "]";
}

std::string Unnilable(std::string type) {
  // "string?" becomes "string", because the mark after an optional parameter's name already says
  // it; a text ending in ")?" is kept whole.
  if (type.ends_with("?") && !type.ends_with(")?")) type.pop_back();
  return type;
}

// One parameter of an overload as Lua passes it.
struct Param {
  std::string name;
  std::string type;
  bool optional;  // may be left out
};

// The parameters Lua passes to `callable`, a method's object left out.
std::vector<Param> ParamsOf(const Callable& callable, bool method, const ClassNames& names) {
  const detail::CallableTypes& types = callable.Types();
  std::vector<Param> params;
  const std::size_t first = method && !types.params.empty() ? 1 : 0;
  for (std::size_t i = first; i < types.params.size(); ++i) {
    // Names do not count a method's object, while i and MinArgs() do. With the types C, string,
    // number and MinArgs() 2, string is named by names[0] and required, number by names[1] and
    // optional.
    const std::size_t named = i - first;
    Param param;
    param.name = named < types.names.size() ? types.names[named] : fmt::format("p{}", named + 1);
    param.type = types.params[i].type(names);
    param.optional = static_cast<int>(i) >= callable.MinArgs();
    if (param.optional) {
      param.type = Unnilable(param.type);
    } else if (types.params[i].acceptsNil) {
      // The argument must be passed but may be nil, so the mark goes on the type.
      param.type = detail::Nilable(param.type);
    }
    params.push_back(std::move(param));
  }
  return params;
}

std::string ResultOf(const Callable& callable, const ClassNames& names) {
  return callable.Types().result != nullptr ? callable.Types().result(names) : std::string();
}

// fun(self: C, a: T, b?: U): R
std::string Overload(const Callable& callable, const ClassInfo* self, const std::string& result,
                     const ClassNames& names) {
  std::string text = "fun(";
  if (self != nullptr) text += "self: " + self->name;
  for (const Param& param : ParamsOf(callable, self != nullptr, names)) {
    // "fun(" is 4 characters long, so a longer text means that self or a parameter is already
    // written.
    if (text.size() > 4) text += ", ";
    text += param.name + (param.optional ? "?: " : ": ") + param.type;
  }
  text += ")";
  if (!result.empty()) text += ": " + result;
  return text;
}

class Writer {
 public:
  Writer(std::ostream& out, std::vector<std::shared_ptr<ClassInfo>> classes)
      : out_(out), classes_(std::move(classes)), names_(classes_) {
    // A name sorts before the names it is a prefix of, so Write meets A before A.B.
    std::sort(classes_.begin(), classes_.end(),
              [](const auto& a, const auto& b) { return a->name < b->name; });
  }

  void Write() {
    out_ << "---@meta\n"
            "-- The host's exports, as Lua reaches them under the global Host. Written by the host from the\n"
            "-- registry of its Lua binding (zerun-host defs); regenerate it rather than edit it.\n\n"
            "---@class Host\n"
            "Host = {}\n";
    std::set<std::string> tables;
    for (const auto& cls : classes_) {
      for (std::size_t dot = cls->name.find('.'); dot != std::string::npos;
           dot = cls->name.find('.', dot + 1)) {
        const std::string space = cls->name.substr(0, dot);
        if (tables.insert(space).second) out_ << "\n" << PathOf(space).text << " = {}\n";
      }
      // Marks the class's own table as made; otherwise A.B, coming after A, would write Host.A =
      // {} again below A's functions.
      tables.insert(cls->name);
      WriteClass(*cls);
    }
  }

 private:
  std::string BaseName(const detail::BaseLink& base) const {
    for (const auto& cls : classes_) {
      if (cls->key == base.key) return cls->name;
    }
    return {};
  }

  void WriteClass(const ClassInfo& cls) {
    const bool instances = cls.key != nullptr;
    std::string bases;
    for (const detail::BaseLink& base : cls.bases) {
      const std::string name = BaseName(base);
      // A base that is not among the classes is left out of the header.
      if (!name.empty()) bases += (bases.empty() ? " : " : ", ") + name;
    }
    out_ << "\n---@class " << cls.name << bases << "\n";
    for (const PropertyInfo& property : cls.staticProperties) WriteField(property, instances, true);
    for (const PropertyInfo& property : cls.properties) WriteField(property, instances, false);
    for (const auto& constructor : cls.constructors.overloads) {
      out_ << "---@overload " << Overload(*constructor, nullptr, cls.name, names_) << "\n";
    }
    const Path path = PathOf(cls.name);
    out_ << path.text << " = {}\n";
    for (const MemberInfo& member : cls.statics) WriteFunction(cls, path, member, false);
    for (const MemberInfo& member : cls.methods) WriteFunction(cls, path, member, true);
  }

  void WriteField(const PropertyInfo& property, bool instances, bool isStatic) {
    const detail::LuaTypeFn type = property.accessor->Type();
    std::string notes;
    // Without instances every property is static, so the word is left out there; a read-only
    // static property of a class with instances gets "static, read-only".
    if (isStatic && instances) notes = "static";
    if (!property.accessor->Writable()) notes += notes.empty() ? "read-only" : ", read-only";
    out_ << "---@field " << FieldName(property.name) << " " << (type != nullptr ? type(names_) : "any");
    if (!notes.empty()) out_ << " # " << notes;
    out_ << "\n";
  }

  void WriteFunction(const ClassInfo& cls, const Path& path, const MemberInfo& member, bool method) {
    if (member.overloads.empty()) return;
    out_ << "\n";
    // The first overload becomes the stub itself below; the rest go above it as annotations.
    for (std::size_t i = 1; i < member.overloads.size(); ++i) {
      const Callable& overload = *member.overloads[i];
      out_ << "---@overload "
           << Overload(overload, method ? &cls : nullptr, ResultOf(overload, names_), names_) << "\n";
    }
    const Callable& first = *member.overloads.front();
    const std::vector<Param> params = ParamsOf(first, method, names_);
    std::string list;
    for (const Param& param : params) {
      out_ << "---@param " << param.name << (param.optional ? "? " : " ") << param.type << "\n";
      list += (list.empty() ? "" : ", ") + param.name;
    }
    const std::string result = ResultOf(first, names_);
    if (!result.empty()) out_ << "---@return " << result << "\n";
    if (path.plain && IsLuaName(member.name)) {
      out_ << "function " << path.text << (method ? ":" : ".") << member.name << "(" << list << ") end\n";
    } else {
      // A name Lua cannot write after a dot or a colon.
      std::string all = method ? (list.empty() ? "self" : "self, " + list) : list;
      // An assigned function has no colon form, so self is listed: f(a) after a colon, but
      // function(self, a) here.
      out_ << Index(path.text, member.name) << " = function(" << all << ") end\n";
    }
  }

  std::ostream& out_;
  std::vector<std::shared_ptr<ClassInfo>> classes_;
  ClassNames names_;
};

}  // namespace

void WriteDefinitions(std::ostream& out, const Exports& exports) {
  Writer(out, exports.Exported()).Write();
}

}  // namespace lua
