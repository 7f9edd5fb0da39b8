// The web page reader: one HTML file that carries the reader's WebAssembly module, in
// base64 inside its module element. The document block lies in the module as in any
// other reader; these functions take the module out of a page and put one back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace selfdoc::pack {

// The page's module element, as the page template writes it.
inline constexpr const char* kModuleElementStart =
    "<script id=\"selfdoc-module\" type=\"application/wasm\">";
inline constexpr const char* kModuleElementEnd = "</script>";

// Whether `file` is a web page reader (holds a module element).
bool IsWebPage(const std::vector<uint8_t>& file);

// The module a page carries. Throws ToolError (unusable reader) when the element is
// unfinished or its text is not base64 of a WebAssembly module.
std::vector<uint8_t> PageModule(const std::vector<uint8_t>& page, const std::string& file_name);

// `page` with `module` in its module element instead of what it held.
std::vector<uint8_t> PageWithModule(const std::vector<uint8_t>& page,
                                    const std::vector<uint8_t>& module);

// Refuses (ToolError, unusable reader) a module without exactly one document block, or
// whose block does not lie inside one of its data segments, where it can be replaced.
void CheckModuleBlock(const std::vector<uint8_t>& module, const std::string& file_name);

// The bytes that hold a reader's document block: the module of a web page (checked as
// above), or the file itself.
std::vector<uint8_t> BlockHolder(const std::vector<uint8_t>& file, const std::string& file_name);

std::string Base64Encode(const std::vector<uint8_t>& bytes);
// False for text that is not base64 (blanks and line ends are skipped).
bool Base64Decode(const std::string& text, std::vector<uint8_t>& bytes);

}  // namespace selfdoc::pack
