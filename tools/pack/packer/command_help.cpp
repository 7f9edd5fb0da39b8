/*
 * Holds the usage texts of both command-line tools and writes them to the stream the caller
 * passes. Each text is a fixed opening, the shared description of the text options from
 * TextOptionsHelp, and a fixed ending, so an option common to both tools is described once. The
 * rest is literal text that nothing ties to the argument parsing or to the format's constants. A
 * change to an option, a limit or an exit code therefore has to be carried over here by hand.
 */
#include "packer/command_help.h"

#include "packer/text_options.h"

namespace selfdoc::pack {

// RunPack calls this for its help mode and then returns kExitDone. The limits of 30000 bytes and
// 6999 lines stand here twice, under --split and under "Limits", while SizeSummary prints them
// from kDocCapacity and kMaxBodyLines; all of these must agree.
void PrintPackHelp(std::ostream& out) {
  // Adjacent literals join into one, so each row needs its own \n. Descriptions start at column
  // 23, and an option too long for that puts its description on the next row. In the row of
  // escapes each backslash is doubled in the source, so its description sits seven columns further
  // right here than when printed, where it lines up with the other markup rows at column 39.
  out << "Usage: selfdoc-pack [OPTIONS] INPUT -o OUTPUT\n"
         "       selfdoc-pack --check [OPTIONS] INPUT\n"
         "       selfdoc-pack --preview [OPTIONS] INPUT\n"
         "       selfdoc-pack --extract READER [--raw] [-o FILE]\n"
         "\n"
         "Makes a reader that carries the document INPUT: a copy of the selfdoc reader\n"
         "whose built-in document is replaced. INPUT is a UTF-8 text, one line per\n"
         "document line: plain text, Markdown, the markup below, or with --raw the\n"
         "document's bytes (see --plain). INPUT - is standard input.\n"
         "\n"
         "  -o FILE              the reader to write (packing; - writes it to standard\n"
         "                       output, which must not be a terminal, and the summary\n"
         "                       to standard error), or the file to write the document\n"
         "                       to (--extract; standard output without -o)\n"
         "  --reader PATH        the reader to copy (default: chosen by --target; not\n"
         "                       with --target)\n"
         "  --target linux|dos|web|windows\n"
         "                       copy the reader for Linux (selfdoc, the default), for\n"
         "                       DOS (dos/SELFDOC.EXE), the web page reader, one HTML\n"
         "                       file for any browser (web/selfdoc.html), or the reader\n"
         "                       for the Windows console (windows/selfdoc.exe), found\n"
         "                       beside selfdoc-pack\n"
         "  --lang CODE          the language of a web page reader's text, as a language\n"
         "                       tag such as de or pt-BR (default: en)\n"
      << TextOptionsHelp()
      << "  --split              a text larger than one reader holds (30000 bytes, 6999\n"
         "                       lines) becomes several readers, OUTPUT-1, OUTPUT-2, ...,\n"
         "                       cut at headings or empty lines; each says which is next\n"
         "  --check              check INPUT against the format's rules, write nothing;\n"
         "                       of a reader, the document it carries\n"
         "  --preview            pack INPUT and open the reader on it at once in this\n"
         "                       terminal, leaving no file; the exit status is the\n"
         "                       reader's\n"
         "  --extract READER     write the document that READER carries, as source text\n"
         "                       with menu targets by number, or with --raw as its bytes\n"
         "  --help               show this help\n"
         "  --version            show the version\n"
         "\n"
         "Markup of the source text:\n"
         "  *emphasised*  _underlined_  ~italic~  at the edges of words\n"
         "  {em} {/em} {ul} {/ul} {it} {/it}     the attribute codes one by one\n"
         "  {#name}                              gives this line the label name\n"
         "  3{>name}  3{>120}                    menu entry: key 3 leads to the line\n"
         "                                       labelled name, or to line 120\n"
         "  \\*  \\_  \\~  \\{  \\}  \\\\               the character itself\n"
         "\n"
         "Limits: 30000 bytes, 6999 lines, 80 columns a line (a tab takes 8), a title of\n"
         "79 columns.\n"
         "Without --title, a first line that begins with #, f or p stays a body line.\n"
         "Exit status: 0 done, 1 the document breaks a rule of the format (or INPUT is\n"
         "far larger than any document), 2 bad usage, a file that cannot be read or\n"
         "written (standard output too), or an unusable reader; with --preview, the\n"
         "reader's exit status.\n";
}

// RunBlockgen prints this as soon as it meets --help, before it has counted the file names, so the
// option works alone.
void PrintBlockgenHelp(std::ostream& out) {
  // The option rows keep the same column 23 as in the other help, because the shared block goes
  // between them in both. That block must end with a line break, or --help would continue its last
  // row.
  out << "Usage: selfdoc-blockgen [OPTIONS] INPUT OUT.cpp\n"
         "\n"
         "Converts the document INPUT as selfdoc-pack does and writes OUT.cpp, the C++\n"
         "source that defines the reader's built-in document. OUT.cpp is rewritten only\n"
         "when its contents change.\n"
         "\n"
      << TextOptionsHelp()
      << "  --help               show this help\n"
         "  --version            show the version\n"
         "\n"
         "Exit status: 0 done, 1 the document breaks a rule of the format, 2 bad usage or\n"
         "a file that cannot be read or written.\n";
}

}  // namespace selfdoc::pack
