#include "engine/ui/event_trigger.h"

namespace engine {

EventTrigger::~EventTrigger() = default;

void EventTrigger::Run(EventTriggerType type, BaseEventData& eventData) {
  // A copy: a callback may change the entries.
  std::vector<std::function<void(BaseEventData&)>> callbacks;
  for (const Entry& entry : triggers) {
    if (entry.eventID == type && entry.callback) callbacks.push_back(entry.callback);
  }
  for (const auto& callback : callbacks) callback(eventData);
}

}  // namespace engine
