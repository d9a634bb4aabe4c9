#include "board/components/badge_helper_component.h"

// Out of line, so that the type's virtual table and type information live in this library.
BadgeHelperComponent::~BadgeHelperComponent() = default;
