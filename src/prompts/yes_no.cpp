#include "prompts/yes_no.h"

namespace selfdoc {

bool AskYesNo(Viewer& v, const String& question) {
  (void)v;
  (void)question;
  return false;
}

}  // namespace selfdoc
