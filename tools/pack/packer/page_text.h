// What a web page reader shows before its script runs, and without one: the document's
// title in the page's <title>, its first paragraph of prose as the page's description (both
// what a shared link previews), and the whole body as preformatted text in <noscript>,
// readable without the script and by search engines. Written at pack time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace selfdoc::pack {

// The page template's places for them; the packer fills in what stands between.
inline constexpr const char* kTitleStart = "<title>";
inline constexpr const char* kTitleEnd = "</title>";
inline constexpr const char* kDescriptionStart = "<meta name=\"description\" content=\"";
inline constexpr const char* kDescriptionEnd = "\">";
inline constexpr const char* kNoScriptTextStart = "<pre id=\"selfdoc-text\">";
inline constexpr const char* kNoScriptTextEnd = "</pre>";

// The title a page without a title line carries.
inline constexpr const char* kUntitledPage = "selfdoc";

// The page's language, in its root element.
inline constexpr const char* kLanguageStart = "<html lang=\"";
inline constexpr const char* kLanguageEnd = "\"";
inline constexpr const char* kDefaultPageLanguage = "en";

// Whether `text` is a language tag as <html lang> takes it: a language of two to eight
// letters, then subtags of one to eight letters or digits, each after a hyphen (de,
// pt-BR, zh-Hant-TW, de-CH-1996).
bool IsLanguageTag(const std::string& text);

// `page` with the title, description and text of the document whose DocText is `text`,
// escaped for HTML, and the language tag `lang`, in the places above. A place the page
// lacks (a page made before it had one) is left out; the places are looked for before
// the page's first script, outside comments.
std::vector<uint8_t> PageWithDocumentText(const std::vector<uint8_t>& page,
                                          const std::vector<uint8_t>& text,
                                          const std::string& lang = kDefaultPageLanguage);

// The parts, as UTF-8 text before escaping.
struct PageText {
  std::string title;        // the title line, or kUntitledPage
  std::string description;  // the first paragraph of prose (else line of text), blanks joined
  std::string body;         // the body as the screen shows it, one line a line
};
PageText DocumentPageText(const std::vector<uint8_t>& text);

// `text` with &, <, >, " and ' written as character references.
std::string EscapeHtml(const std::string& text);

}  // namespace selfdoc::pack
