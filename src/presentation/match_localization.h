// MatchLocalization: the font size, capitals and placement of a label in the player's language.
#pragma once

#include <optional>

#include "engine/component.h"
#include "engine/math.h"

class MatchLocalization : public engine::Behaviour {
 public:
  // Where the label goes in a language: set as given, or added to what it has (IsOffset).
  struct RectConfig {
    bool Active = false;
    bool IsOffset = false;
    engine::Vector3 AnchoredPosition{0, 0, 0};
    // Euler angles in degrees.
    engine::Vector3 LocalRotation{0, 0, 0};
    engine::Vector3 LocalScale{1, 1, 1};
  };

  // Chosen with the language; not used by this component.
  enum class FrontAssetType : int { None = 0, Bold = 1, Little = 2 };

  ~MatchLocalization() override;

  // Per language a font size (0 leaves the size alone), a placement and a font asset type.
  float ChineseFrontSize = 0;
  RectConfig ChineseRectConfig;
  FrontAssetType ChineseFrontAssetType = FrontAssetType::None;
  float ChineseTraditionalFrontSize = 0;
  RectConfig ChineseTraditionalRectConfig;
  FrontAssetType ChineseTraditionalFrontAssetType = FrontAssetType::None;
  float EnglishFrontSize = 0;
  RectConfig EnglishRectConfig;
  FrontAssetType EnglishFrontAssetType = FrontAssetType::None;
  float KoreaFrontSize = 0;
  RectConfig KoreaRectConfig;
  FrontAssetType KoreaFrontAssetType = FrontAssetType::None;
  float JapaneseFrontSize = 0;
  RectConfig JapaneseRectConfig;
  FrontAssetType JapaneseFrontAssetType = FrontAssetType::None;
  float RussianFrontSize = 0;
  RectConfig RussianRectConfig;
  FrontAssetType RussianFrontAssetType = FrontAssetType::None;
  bool lettersUpper = false;

  // The language's values, chosen by SetFontSize; none for a locale outside the six.
  float mFrontSize = 0;
  std::optional<RectConfig> mRectConfig;
  FrontAssetType mFrontAssetType = FrontAssetType::None;

  // Chooses the values of GameText::GetLocale()'s language.
  void SetFontSize();
  // Applies them to the object's UI text, text mesh text and UI rectangle, and the capitals.
  void SetLabel();

 protected:
  // Once: SetFontSize, then SetLabel.
  void Start() override;
};
