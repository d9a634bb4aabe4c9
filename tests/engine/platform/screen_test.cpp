/*
 * Checks the simulated screen, whose size, density, safe area and orientation are static and
 * shared by the whole process. Setting a resolution also replaces the safe area and the
 * orientation, so a caller sets the size first and adjusts the others afterwards. The fixture
 * resets everything after each test.
 */
#include "engine/platform/screen.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace engine {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  ~ScreenTest() override { Screen::Reset(); }
};

TEST_F(ScreenTest, StartsAsAPortraitPhone) {
  EXPECT_EQ(Screen::Width(), 1080);
  EXPECT_EQ(Screen::Height(), 1920);
  EXPECT_EQ(Screen::Dpi(), 440);
  EXPECT_EQ(Screen::SafeArea(), (ScreenRect{0, 0, 1080, 1920}));
  EXPECT_EQ(Screen::Orientation(), ScreenOrientation::Portrait);
}

TEST_F(ScreenTest, ANewSizeBringsItsOwnSafeAreaAndOrientation) {
  Screen::SetSafeArea({0, 80, 1080, 1760});
  // The wider side decides the orientation, 2400 over 1080 giving landscape, and the safe area set
  // just before is dropped for the full screen.
  Screen::SetResolution(2400, 1080);
  EXPECT_EQ(Screen::SafeArea(), (ScreenRect{0, 0, 2400, 1080}));
  EXPECT_EQ(Screen::Orientation(), ScreenOrientation::LandscapeLeft);

  Screen::SetResolution(1080, 2400);
  Screen::SetSafeArea({0, 100, 1080, 2200});
  Screen::SetOrientation(ScreenOrientation::PortraitUpsideDown);
  EXPECT_EQ(Screen::SafeArea(), (ScreenRect{0, 100, 1080, 2200}));
  EXPECT_EQ(Screen::Orientation(), ScreenOrientation::PortraitUpsideDown);

  Screen::Reset();
  EXPECT_EQ(Screen::Width(), 1080);
  EXPECT_EQ(Screen::SafeArea(), (ScreenRect{0, 0, 1080, 1920}));
}

TEST_F(ScreenTest, ImpossibleValuesAreRefusedAndChangeNothing) {
  EXPECT_THROW(Screen::SetResolution(0, 1920), std::invalid_argument);
  EXPECT_THROW(Screen::SetResolution(1080, -1), std::invalid_argument);
  EXPECT_THROW(Screen::SetDpi(-1), std::invalid_argument);
  // NaN compares false with everything, so a plain test for negative values would let it through.
  EXPECT_THROW(Screen::SetDpi(std::numeric_limits<float>::quiet_NaN()), std::invalid_argument);
  // An area has to lie wholly on the 1080 by 1920 screen: the third starts at 100 and is 1900
  // high, ending at 2000.
  for (const ScreenRect& area : {ScreenRect{-1, 0, 100, 100}, ScreenRect{0, 0, 1081, 1920},
                                 ScreenRect{0, 100, 1080, 1900}, ScreenRect{0, 0, -5, 10}}) {
    EXPECT_THROW(Screen::SetSafeArea(area), std::invalid_argument);
  }
  EXPECT_EQ(Screen::Width(), 1080);
  EXPECT_EQ(Screen::Height(), 1920);
  EXPECT_EQ(Screen::Dpi(), 440);
  EXPECT_EQ(Screen::SafeArea(), (ScreenRect{0, 0, 1080, 1920}));
  Screen::SetDpi(0);  // unknown density
  EXPECT_EQ(Screen::Dpi(), 0);
}

}  // namespace
}  // namespace engine
