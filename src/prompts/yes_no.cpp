#include "prompts/yes_no.h"

#include "display/status_row.h"

namespace selfdoc {

bool AskYesNo(Viewer& v, const String& question) {
  String text = question;
  text.Append(" ? (Y/N) ");
  FastWrite(v.Kit, 1, kStatusRow, kPromptAttr, text);
  // Byte by byte: a key without a character is its 0 and then its code, each tested.
  do {
    v.State.KeyCode = Console::UpperChar(v.Con.ConsoleReadKey());
  } while (v.State.KeyCode != 'Y' && v.State.KeyCode != 'N');
  const bool answer = v.State.KeyCode == 'Y';
  ShowKeyHelp(v);
  return answer;
}

}  // namespace selfdoc
