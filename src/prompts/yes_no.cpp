#include "prompts/yes_no.h"

#include "display/status_row.h"
#include "prompts/keyboard.h"

namespace selfdoc {

bool AskYesNo(Viewer& v, const String& question) {
  String text = question;
  text.Append(" ? (Y/N) ");
  FastWrite(v.Kit, 1, kStatusRow, kPromptAttr, text);
  // Only a typed character answers: the code of a key without one (Alt-2 gives 79h, "y")
  // must not overwrite a file.
  do {
    const uint8_t code = ReadKeyCode(v);
    if (!v.ExtendedKey) v.State.KeyCode = Console::UpperChar(code);
  } while (v.ExtendedKey || (v.State.KeyCode != 'Y' && v.State.KeyCode != 'N'));
  const bool answer = v.State.KeyCode == 'Y';
  ShowKeyHelp(v);
  return answer;
}

}  // namespace selfdoc
