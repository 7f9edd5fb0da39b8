// The command line of selfdoc-pack: its options, the targets that --target names, and
// the rules of which options go together.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "packer/diagnostics.h"
#include "packer/text_options.h"

namespace selfdoc::pack {

inline constexpr const char* kPackName = "selfdoc-pack";
inline constexpr const char* kBlockgenName = "selfdoc-blockgen";

// The readers that --target chooses, by their place beside selfdoc-pack; the first is the
// default. A build folder makes each with its target, where the option that builds it
// is on.
struct Target {
  const char* name;
  const char* reader;
  const char* build_target;
  const char* build_option;  // none: always built
};
inline constexpr Target kTargets[] = {
    {"linux", "selfdoc", "selfdoc", nullptr},
    {"dos", "dos/SELFDOC.EXE", "selfdoc_dos", "SELFDOC_DOS"},
    {"web", "web/selfdoc.html", "selfdoc_web_page", "SELFDOC_WEB"},
    {"windows", "windows/selfdoc.exe", "selfdoc_windows", "SELFDOC_WINDOWS"}};

// "linux, dos, web, windows".
std::string TargetNames();

struct PackArgs {
  enum class Mode { kPack, kCheck, kPreview, kExtract, kHelp, kVersion } mode = Mode::kPack;
  TextOptions text;
  std::vector<std::string> inputs;
  std::optional<std::string> output;
  std::optional<std::string> reader;
  const Target* target = nullptr;
  std::optional<std::string> extract;
  std::optional<std::string> lang;  // the web page's language (--lang)
  bool split = false;               // a text too large for one reader goes into several
};

// The arguments (program name not included). Throws ToolError (bad usage).
PackArgs ParsePackArgs(const std::vector<std::string>& args);

// An option nobody knows, with the one probably meant.
ToolError UnknownOption(const std::string& arg, const std::vector<std::string>& known);

// Whether the readers to write are DOS programs: by --target, or by an OUTPUT (or INPUT)
// name ending in .EXE.
bool ForDos(const PackArgs& p);

}  // namespace selfdoc::pack
