/*
 * Sets the viewer's three screen attributes from one row of the scheme table.
 */
#include "app/run_viewer.h"

namespace selfdoc {

void ApplyColourScheme(Viewer& v, uint8_t scheme) {
  // A number past the table takes row 0.
  const ColourScheme& row = kColourSchemes[scheme < kColourSchemeCount ? scheme : 0];
  v.NormalAttr = row.Normal;
  v.HighlightAttr = row.Highlight;
  v.StatusAttr = row.Status;
}

}  // namespace selfdoc
