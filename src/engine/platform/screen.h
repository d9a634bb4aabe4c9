// The screen: its size in pixels, density, safe area and orientation, set by the runner or a test.
#pragma once

namespace engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

// A rectangle in screen pixels, origin at the bottom left.
struct ScreenRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  bool operator==(const ScreenRect&) const = default;
};

// Starts as a 1080 x 1920 portrait phone at 440 dpi with the whole screen safe.
class Screen {
 public:
  static int Width();
  static int Height();
  // 0 when the density is unknown.
  static float Dpi();
  static ScreenRect SafeArea();
  static ScreenOrientation Orientation();

  // A new size brings a whole-screen safe area and the orientation its shape implies.
  // Throws std::invalid_argument for a side below 1.
  static void SetResolution(int width, int height);
  // Throws std::invalid_argument for a negative or non-finite density.
  static void SetDpi(float dpi);
  // Throws std::invalid_argument for an area that is not inside the screen.
  static void SetSafeArea(const ScreenRect& area);
  static void SetOrientation(ScreenOrientation orientation);
  // Back to the starting phone.
  static void Reset();
};

}  // namespace engine
