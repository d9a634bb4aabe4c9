/*
 * Hands the text unchanged to the engine's clipboard, keeping no copy.
 */
#include "platform/copy_to_clipboard.h"

#include "engine/platform/clipboard.h"

void CopyToClipboard::Copy(std::string_view str) {
  engine::Clipboard::SetText(str);
}
