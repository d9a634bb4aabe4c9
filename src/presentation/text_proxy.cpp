/*
 * Hands one string to the text components in `textComponents`, through the shared `ForEachTarget`
 * loop.
 */
#include "presentation/text_proxy.h"

#include "presentation/proxy_targets.h"

TextProxy::~TextProxy() = default;

void TextProxy::SetText(const std::string& text) {
  presentation_detail::ForEachTarget(textComponents,
                                     [&text](engine::MeshText& target) { target.SetText(text); });
}
