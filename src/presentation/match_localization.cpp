/*
 * Picks a font size, placement and asset type by locale, then writes the size and placement to
 * whatever text and rectangle components share the object. SetFontSize must run before SetLabel,
 * which reads only the chosen values.
 */
#include "presentation/match_localization.h"

#include <string>

#include "boot/game_text.h"
#include "engine/transform.h"
#include "engine/ui/mesh_text.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "presentation/upper_case.h"

MatchLocalization::~MatchLocalization() = default;

void MatchLocalization::Start() {
  SetFontSize();
  SetLabel();
}

void MatchLocalization::SetFontSize() {
  struct Language {
    const char* locale;
    float size;
    const RectConfig& rect;
    FrontAssetType asset;
  };
  // Each row ties a locale to its fields. The placement is held by reference and copied only for
  // the row that matches.
  const Language languages[] = {
      {"zh_cn", ChineseFrontSize, ChineseRectConfig, ChineseFrontAssetType},
      {"zh_tw", ChineseTraditionalFrontSize, ChineseTraditionalRectConfig, ChineseTraditionalFrontAssetType},
      {"en_us", EnglishFrontSize, EnglishRectConfig, EnglishFrontAssetType},
      {"ru_ru", RussianFrontSize, RussianRectConfig, RussianFrontAssetType},
      {"ja_jp", JapaneseFrontSize, JapaneseRectConfig, JapaneseFrontAssetType},
      {"ko_kr", KoreaFrontSize, KoreaRectConfig, KoreaFrontAssetType},
  };
  const std::string locale = GameText::GetLocale();
  for (const Language& language : languages) {
    // The comparison is exact. Without a match the earlier choice stays; at first that is size 0
    // and no placement, so SetLabel leaves both alone.
    if (locale == language.locale) {
      mFrontSize = language.size;
      mRectConfig = language.rect;
      mFrontAssetType = language.asset;
      return;
    }
  }
}

void MatchLocalization::SetLabel() {
  if (auto* text = GetComponent<engine::Text>()) {
    if (mFrontSize != 0) text->SetFontSize(engine::Mathf::RoundToInt(mFrontSize));
    if (lettersUpper) text->SetText(presentation_detail::UpperCase(text->GetText()));
  }
  if (auto* text = GetComponent<engine::MeshText>()) {
    if (mFrontSize != 0) {
      text->SetFontSize(mFrontSize);
      if (text->EnableAutoSizing()) {
        // The lower limit only ever drops: with size 30 a range of 18 to 40 becomes 18 to 30, with
        // size 14 it becomes 14 to 14.
        if (text->FontSizeMin() > mFrontSize) text->SetFontSizeMin(mFrontSize);
        text->SetFontSizeMax(mFrontSize);
      }
    }
    // Adds the capitals flag to the styles already set and leaves the string itself unchanged,
    // unlike the UI text above.
    if (lettersUpper) text->SetFontStyle(text->FontStyle() | engine::FontStyles::UpperCase);
  }
  if (!mRectConfig || !mRectConfig->Active) return;
  auto* rect = GetComponent<engine::RectTransform>();
  if (rect == nullptr) return;
  engine::Transform& transform = GetTransform();
  const RectConfig& config = *mRectConfig;
  // Offsets add to the current pose, so each further call of SetLabel shifts the label again; the
  // absolute branch can be repeated without change. The scale is added too: LocalScale 1 on a
  // scale of 1 gives 2, and 0 keeps it.
  if (config.IsOffset) {
    rect->SetAnchoredPosition3D(rect->AnchoredPosition3D() + config.AnchoredPosition);
    transform.SetLocalEulerAngles(transform.LocalEulerAngles() + config.LocalRotation);
    transform.SetLocalScale(transform.LocalScale() + config.LocalScale);
  } else {
    rect->SetAnchoredPosition3D(config.AnchoredPosition);
    transform.SetLocalEulerAngles(config.LocalRotation);
    transform.SetLocalScale(config.LocalScale);
  }
}
