/*
 * Keeps one process-wide string, empty at first, that reads copy and writes replace whole.
 */
#include "engine/platform/clipboard.h"

namespace engine {

namespace {

std::string& Store() {
  static std::string text;
  return text;
}

}  // namespace

std::string Clipboard::Text() {
  return Store();
}
void Clipboard::SetText(std::string_view text) {
  Store() = std::string(text);
}

}  // namespace engine
