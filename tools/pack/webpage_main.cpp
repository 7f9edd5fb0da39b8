// selfdoc-webpage: makes the web page reader at build time from the page template and
// the reader's WebAssembly module, with the title and text of the module's document in
// the page itself.
#include <iostream>
#include <string>
#include <vector>

#include "packer/diagnostics.h"
#include "packer/page_text.h"
#include "packer/reader_file.h"
#include "packer/web_page.h"

int main(int argc, char** argv) {
  using namespace selfdoc::pack;
  if (argc != 4) {
    std::cerr << "Usage: selfdoc-webpage TEMPLATE.html MODULE.wasm OUT.html\n";
    return kExitUsage;
  }
  try {
    const std::vector<uint8_t> page =
        ReadWholeFile(argv[1], "the page template", kProgramFileLimit);
    const std::vector<uint8_t> module = ReadWholeFile(argv[2], "the module", kProgramFileLimit);
    if (!IsWebPage(page)) {
      throw ToolError(kExitUsage, std::string(argv[1]) + ": no module element in the template");
    }
    CheckModuleBlock(module, argv[2]);  // or the packer could not replace its document
    // The title and text of the module's document (the manual), for the page before and
    // without its script.
    const DecodedBlock block = DecodeBlock(module, LocateBlock(module, argv[2]), argv[2]);
    const std::vector<uint8_t> reader =
        PageWithDocumentText(PageWithModule(page, module), block.text);
    WriteFileAtomically(argv[3], reader, NewFileMode());
  } catch (const ToolError& e) {
    std::cerr << "selfdoc-webpage: " << e.what() << "\n";
    return e.exit_code();
  }
  return kExitDone;
}
