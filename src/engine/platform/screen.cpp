/*
 * Keeps the screen's size, density, safe area and orientation in one process-wide record that the
 * getters copy from. Setting the size also overwrites the safe area and orientation, so custom
 * ones must be set after it. A refused value throws before anything is stored, leaving the record
 * as it was.
 */
#include "engine/platform/screen.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

struct ScreenState {
  int width = 1080;
  int height = 1920;
  float dpi = 440;
  // Has to match the default width and height, as nothing derives it at the start.
  ScreenRect safeArea{0, 0, 1080, 1920};
  ScreenOrientation orientation = ScreenOrientation::Portrait;
};

ScreenState& State() {
  static ScreenState state;
  return state;
}

}  // namespace

int Screen::Width() {
  return State().width;
}
int Screen::Height() {
  return State().height;
}
float Screen::Dpi() {
  return State().dpi;
}
ScreenRect Screen::SafeArea() {
  return State().safeArea;
}
ScreenOrientation Screen::Orientation() {
  return State().orientation;
}

void Screen::SetResolution(int width, int height) {
  if (width < 1 || height < 1) {
    throw std::invalid_argument("Screen::SetResolution: " + std::to_string(width) + " x " +
                                std::to_string(height) + " is not a screen size");
  }
  ScreenState& state = State();
  state.width = width;
  state.height = height;
  state.safeArea = {0, 0, static_cast<float>(width), static_cast<float>(height)};
  // A square counts as portrait: 1920 x 1080 gives LandscapeLeft, 1000 x 1000 gives Portrait.
  state.orientation = width > height ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

void Screen::SetDpi(float dpi) {
  if (!std::isfinite(dpi) || dpi < 0) {
    throw std::invalid_argument("Screen::SetDpi: " + std::to_string(dpi) + " is not a screen density");
  }
  State().dpi = dpi;
}

void Screen::SetSafeArea(const ScreenRect& area) {
  const ScreenState& state = State();
  // Touching the edges is allowed: at 1080 x 1920, y 100 with height 1820 fits. Comparisons with
  // NaN are false, so a NaN is refused too.
  const bool inside = area.x >= 0 && area.y >= 0 && area.width >= 0 && area.height >= 0 &&
                      area.x + area.width <= static_cast<float>(state.width) &&
                      area.y + area.height <= static_cast<float>(state.height);
  if (!inside) {
    throw std::invalid_argument("Screen::SetSafeArea: the area is not inside the " +
                                std::to_string(state.width) + " x " + std::to_string(state.height) +
                                " screen");
  }
  State().safeArea = area;
}

void Screen::SetOrientation(ScreenOrientation orientation) {
  // Width and height stay as they are, not swapped.
  State().orientation = orientation;
}

void Screen::Reset() {
  State() = ScreenState{};
}

}  // namespace engine
