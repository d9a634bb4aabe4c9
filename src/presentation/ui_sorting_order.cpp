/*
 * When the component starts, writes one fixed sorting order to the object's canvas and renderer,
 * whichever of them it has.
 */
#include "presentation/ui_sorting_order.h"

#include "engine/ui/canvas.h"
#include "engine/ui/renderer.h"

UISortingOrder::~UISortingOrder() = default;

void UISortingOrder::Start() {
  if (auto* canvas = GetComponent<engine::Canvas>()) {
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(kSortingOrder);
  }
  if (auto* renderer = GetComponent<engine::Renderer>()) renderer->SetSortingOrder(kSortingOrder);
}
