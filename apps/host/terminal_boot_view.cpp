/*
 * Prints the boot view as text by comparing it with what was printed last. Draw runs after a
 * frame, reads the texts, tip, bar and notice window, and writes those that differ from its
 * remembered copies. Say is the way out for whole lines and first ends a bar left open on the
 * current line. EnterKey handles the other direction, turning typed lines into key presses.
 */
#include "host/terminal_boot_view.h"

#include <unistd.h>

#include <cmath>

#include "boot/init_view.h"
#include "engine/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace host {

namespace {

constexpr int kBarCells = 30;

std::string Bar(float fill, const std::string& percent) {
  // Rounds to whole cells: fill 0.5 gives 15 of 30. Expects fill from 0 to 1, since outside it one
  // of the two counts below would be negative and become a huge size.
  const int done = static_cast<int>(std::lround(fill * kBarCells));
  // Appended, not concatenated, which GCC 12's optimiser warns about falsely.
  std::string bar = "[";
  bar.append(static_cast<std::size_t>(done), '#').append(static_cast<std::size_t>(kBarCells - done), '-');
  return bar.append("] ").append(percent);
}

}  // namespace

TerminalBootView::TerminalBootView(const InitView& view, std::FILE* out, bool terminal)
    : view_(view), out_(out), terminal_(terminal) {}

void TerminalBootView::EndBar() {
  if (!barOpen_) return;
  std::fputc('\n', out_);
  barOpen_ = false;
}

void TerminalBootView::Say(const std::string& line) {
  EndBar();
  std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
}

void TerminalBootView::Draw() {
  const InitView::References& refs = view_.Refs();
  if (refs.loadingGo->ActiveInHierarchy() && refs.loadingText->GetText() != loading_) {
    loading_ = refs.loadingText->GetText();
    Say(loading_ + "...");
  }
  if (view_.TipStr() != tip_) {
    tip_ = view_.TipStr();
    if (!tip_.empty()) Say(std::string("  ").append(tip_));
  }
  if (refs.loadingMask->ActiveInHierarchy() && refs.progressText->GetText() != progress_) {
    progress_ = refs.progressText->GetText();
    const std::string bar = Bar(refs.loadingSlider->GetFillAmount(), progress_);
    if (terminal_) {
      std::fprintf(out_, "\r%s", bar.c_str());
      barOpen_ = true;
      std::fflush(out_);
    } else {
      Say(bar);
    }
  }

  std::string window;
  if (refs.retryWindowGo->ActiveInHierarchy()) {
    window = "+-- " + refs.errorTitleText->GetText() + "\n|   " + refs.errorInfoText->GetText() + "\n+--";
    if (refs.retryConfirmButton->GetSceneObject().ActiveInHierarchy()) {
      window += " [ " + refs.retryConfirmButtonText->GetText() + " ]";
    }
  }
  // Hiding the window resets window_ to empty, so the same notice is printed again when it
  // reappears.
  if (window != window_) {
    window_ = window;
    if (!window.empty()) Say(window);
  }
}

EnterKey::EnterKey(TypedLines& lines) : lines_(lines), terminal_(isatty(STDIN_FILENO) == 1) {}

bool EnterKey::Pressed() {
  if (!terminal_) return false;
  // Take hands over all waiting lines at once, so several typed since the last call make one
  // press.
  const bool pressed = !lines_.Take().empty();
  if (lines_.Ended()) terminal_ = false;  // the terminal went away: no key can come any more
  return pressed;
}

}  // namespace host
