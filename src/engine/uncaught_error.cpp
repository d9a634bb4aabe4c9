/*
 * Logs an error nobody caught, then passes it to the listeners registered at that moment. Each
 * UncaughtErrorListener holds an id into one shared map from construction to destruction.
 */
#include "engine/uncaught_error.h"

#include <map>
#include <string>

#include "engine/log.h"

namespace engine {

namespace {

struct Listeners {
  std::map<int, std::function<void(std::exception_ptr)>> byId;
  // Ids only count up, so the map's order is the order of registration and older listeners are
  // told first.
  int nextId = 1;
};

Listeners& AllListeners() {
  // Made during the first listener's constructor, so it outlives listeners of static duration.
  static Listeners listeners;
  return listeners;
}

}  // namespace

void ReportUncaughtError(std::string_view where, std::exception_ptr error) {
  Log::Error(std::string(where) + " failed: " + DescribeException(error));
  // Copies, so a listener may remove itself.
  std::map<int, std::function<void(std::exception_ptr)>> listeners = AllListeners().byId;
  for (auto& [id, listener] : listeners) listener(error);
}

UncaughtErrorListener::UncaughtErrorListener(std::function<void(std::exception_ptr)> listener)
    : id_(AllListeners().nextId++) {
  AllListeners().byId.emplace(id_, std::move(listener));
}

UncaughtErrorListener::~UncaughtErrorListener() {
  AllListeners().byId.erase(id_);
}

}  // namespace engine
