/*
 * Takes ownership of Lua environments and destroys them in reverse order of arrival.
 */
#include "luahost/kept_environments.h"

#include <utility>

namespace luahost {

KeptEnvironments::~KeptEnvironments() {
  while (!environments_.empty()) environments_.pop_back();
}

void KeptEnvironments::Keep(std::unique_ptr<LuaEnvironment> environment) {
  // Null is dropped, so Count() covers real environments.
  if (environment) environments_.push_back(std::move(environment));
}

}  // namespace luahost
