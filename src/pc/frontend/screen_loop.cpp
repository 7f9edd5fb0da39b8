#include "pc/frontend/screen_loop.h"

#include <cstdio>
#include <cstdlib>

#include "common/pc_keys.h"
#include "pc/frontend/glyphs.h"

namespace selfdoc {

namespace {

constexpr uint8_t kEscapeCharacter = 27;
constexpr uint16_t kEscKeyWord = KeyWord(scan::kEsc, kEscapeCharacter);

// Esc or Ctrl-C, which cancel a print run or an export.
bool Cancels(const ScreenLoop::Device::Input& input) {
  using Kind = ScreenLoop::Device::Input::Kind;
  return input.kind == Kind::kBreak ||
         (input.kind == Kind::kKey && (input.key_word & 0xFF) == kEscapeCharacter);
}

}  // namespace

ScreenLoop::ScreenLoop(Device& device, Machine& machine) : device_(device), machine_(machine) {}

void ScreenLoop::Start() {
  if (Started()) return;
  std::string error;
  if (!device_.Open(error)) {
    std::fprintf(stderr, "selfdoc: %s\n", error.c_str());
    std::exit(1);
  }
  presenter_.emplace(device_.Screen());
  presenter_->Resized();
}

std::string ScreenLoop::EarlyText() const {
  const VideoAdapter& video = machine_.Video();
  const int last_row = video.CursorColumn() > 1 ? video.CursorRow() : video.CursorRow() - 1;
  std::string text;
  for (int row = 1; row <= last_row; ++row) {
    std::string line;
    const int end = row == video.CursorRow() ? video.CursorColumn() - 1 : kScreenColumns;
    for (int column = 1; column <= end; ++column) {
      const uint16_t cell = video.Cell(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
      line += Utf8(ScreenGlyph(static_cast<uint8_t>(cell & 0xFF)));
    }
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

void ScreenLoop::End() {
  if (!Started()) {
    const std::string text = EarlyText();
    if (!text.empty()) device_.Echo(text);
    return;
  }
  if (!device_.HasAlternateScreen()) {
    if (presenter_->Fits()) {
      Present();
    } else {
      device_.Screen().Clear();
    }
  }
  device_.Close();
}

void ScreenLoop::Bell() {
  Start();
  device_.Bell();
}

void ScreenLoop::Present() {
  presenter_->Present(ScreenStateOf(machine_.Video()));
  last_present_ms_ = device_.Milliseconds();
}

void ScreenLoop::Scrolled(const ScrollEvent& event) {
  if (Started()) presenter_->Scrolled(event);
}

bool ScreenLoop::KeyWaiting() {
  ReleaseHeldKeys();
  if (!machine_.HasKey()) HandleInput(device_.Read(0));
  return machine_.HasKey();
}

void ScreenLoop::PresentUnlessKeyWaiting() {
  if (KeyWaiting() && device_.Milliseconds() - last_present_ms_ < kBusyUpdateMs) return;
  Present();
}

void ScreenLoop::ReleaseHeldKeys() {
  if (!presenter_->Fits()) return;
  while (!held_keys_.empty() && machine_.PushKey(held_keys_.front())) held_keys_.pop_front();
}

bool ScreenLoop::HandleInput(const Device::Input& input) {
  switch (input.kind) {
    case Device::Input::Kind::kNone:
      return false;
    case Device::Input::Kind::kRedraw:
      presenter_->Resized();
      Present();
      ReleaseHeldKeys();
      return machine_.HasKey();
    case Device::Input::Kind::kBreak:
      machine_.PushBreak();
      return true;
    case Device::Input::Kind::kKey:
      break;
  }
  // While the screen cannot be shown the reader stands still; Ctrl-C still ends it, and
  // Esc and Q leave, whatever the reader was doing.
  if (!presenter_->Fits()) {
    if (LeavesAtOnce(input.key_word)) {
      Leave();
      return true;
    }
    held_keys_.push_back(input.key_word);
    return false;
  }
  held_keys_.push_back(input.key_word);
  ReleaseHeldKeys();
  return true;
}

bool ScreenLoop::LeavesAtOnce(uint16_t key_word) {
  const uint8_t ch = static_cast<uint8_t>(key_word & 0xFF);
  return ch == kEscapeCharacter || ch == 'q' || ch == 'Q';
}

void ScreenLoop::Leave() {
  held_keys_.clear();
  leaving_ = true;
  EndWhenLeft(false);
  machine_.PushKey(kEscKeyWord);
}

void ScreenLoop::EndWhenLeft(bool close_run) {
  if (!leaving_) return;
  if (close_run) machine_.CloseAllFiles();
  if (!machine_.AnyFileOpen()) machine_.Exit(0);
}

void ScreenLoop::WaitForKey() {
  Start();
  EndWhenLeft(true);
  ReleaseHeldKeys();
  PresentUnlessKeyWaiting();
  // The device's read blocks; nothing runs until a key or a resize arrives.
  while (!machine_.HasKey() && !HandleInput(device_.Read(-1))) {
  }
}

void ScreenLoop::PollKeys() {
  Start();
  EndWhenLeft(false);
  PresentUnlessKeyWaiting();
}

void ScreenLoop::Sleep(int ms) {
  Start();
  Present();
  device_.Pause(ms);
}

bool ScreenLoop::AwaitOutput(int step_ms, const std::function<bool()>& writable) {
  // Leaving, the run that is still open is cancelled: its output is waited for no more.
  // (The closing of a run at a question waits as any closing does: its file is no
  // longer open then.)
  Start();
  if (leaving_ && machine_.AnyFileOpen()) return false;
  Present();
  // A step at a time, back to the writer as soon as the output takes bytes (or fails).
  do {
    const Device::Input input = device_.Read(step_ms);
    // The cancel is the next key the writer reads: the keys typed before it while the run
    // went on are dropped, as the run's own polls drop them.
    if (Cancels(input)) {
      held_keys_.clear();
      machine_.DropKeys();
    }
    const bool was_leaving = leaving_;
    if (HandleInput(input) && (Cancels(input) || leaving_ != was_leaving)) return false;
  } while (!writable());
  return true;
}

}  // namespace selfdoc
