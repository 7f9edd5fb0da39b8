#include "prompts/edit_field.h"

namespace selfdoc {

String EditField(Viewer& v, uint8_t column, uint8_t row, const String& initial, uint8_t max_length,
                 int16_t& accepted) {
  (void)v;
  (void)column;
  (void)row;
  (void)max_length;
  accepted = 0;
  return initial;
}

}  // namespace selfdoc
