// TweenerProxy: enables, disables or replays a list of property tweeners at once.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "tween/property_tweener.h"

// A plain component, not a behaviour: its enabled flag is that of its tweeners.
class TweenerProxy : public engine::Component {
 public:
  ~TweenerProxy() override;

  std::vector<engine::Ref<tween::PropertyTweener>> TweenerComponents;

  // Starts or stops the tweeners' frame updates.
  void SetEnabled(bool enabled);
  // Each tweener back to its beginning, then playing forward.
  void Replay();
};
