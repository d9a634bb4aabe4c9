// ScreenAdapter: offsets a UI element and scales it with the screen's shape, from none on tall phones to the
// full amount on screens of 9:16 or wider.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

class ScreenAdapter : public engine::Behaviour {
 public:
  // Width / height of a 1080 x 2337 screen: no scale at or below it.
  static constexpr float kReferenceAspect = 0.46213093f;
  // The reference times this is 0.5625 (9:16): the full scale from there.
  static constexpr float kUpperFactor = 1.2171875f;
  static constexpr float kSpan = 0.2171875f;

  ~ScreenAdapter() override;

  // Added to the local position at every enable.
  engine::Vector3 m_position{0, 0, 0};
  // The scale of x and y on wide screens.
  float m_scale = 1.0f;
  // The pose when last enabled, put back when disabled.
  engine::Vector3 originalPosition;
  engine::Vector3 originalScale{1, 1, 1};
  // Taken once, when the component is created.
  int screenWidth = 0;
  int screenHeight = 0;

  // Changes show at the next enable.
  engine::Vector3 Position() const { return m_position; }
  void SetPosition(engine::Vector3 position) { m_position = position; }
  float Scale() const { return m_scale; }
  void SetScale(float scale) { m_scale = scale; }

  // The factor for x and y on a screen of this size: 1 + (fullScale - 1) * t, t growing from 0 at the
  // reference aspect to 1 at 9:16.
  static float ScaleFor(int width, int height, float fullScale);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};
