#include "presentation/animation/curve_asset.h"

#include <utility>

// Moves the name into the engine object and the curve into the asset.
CurveAsset::CurveAsset(std::string name, engine::AnimationCurve curve)
    : engine::Object(std::move(name)), curve(std::move(curve)) {}

CurveAsset::~CurveAsset() = default;
