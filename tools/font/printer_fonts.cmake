# selfdoc-fontgen, and the PDF printer's fonts it makes at build time: DejaVu Sans Mono
# and DejaVu Sans Mono Bold (Debian's fonts-dejavu-core; their licence lets them be
# embedded and passed on with their notice, docs/printing.md), cut to code page 437.
# Included, not a subdirectory: the generated sources are compiled by targets of the
# including folder, which see only its own custom commands. Sets
# SELFDOC_PRINTER_FONT_SOURCES.
add_executable(selfdoc-fontgen ${CMAKE_CURRENT_LIST_DIR}/fontgen_main.cpp)
target_include_directories(selfdoc-fontgen PRIVATE ${PROJECT_SOURCE_DIR}/src)

find_path(SELFDOC_FONT_DIR DejaVuSansMono.ttf
          PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/dejavu
          DOC "The folder of DejaVuSansMono.ttf and DejaVuSansMono-Bold.ttf")
if(NOT SELFDOC_FONT_DIR)
  message(FATAL_ERROR "The PDF printer embeds DejaVu Sans Mono: install the Debian package "
                      "fonts-dejavu-core (scripts/deps does it), or name its folder with "
                      "-DSELFDOC_FONT_DIR=...")
endif()

file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/generated)
set(fonts)
foreach(face Regular Bold)
  set(file DejaVuSansMono.ttf)
  if(face STREQUAL "Bold")
    set(file DejaVuSansMono-Bold.ttf)
  endif()
  set(output ${PROJECT_BINARY_DIR}/generated/printer_font_${face}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND selfdoc-fontgen ${SELFDOC_FONT_DIR}/${file} kPrinter${face}Font ${output}
    DEPENDS selfdoc-fontgen ${SELFDOC_FONT_DIR}/${file}
    COMMENT "Cutting ${file} to code page 437 for the PDF printer"
    VERBATIM)
  list(APPEND fonts ${output})
endforeach()
set(SELFDOC_PRINTER_FONT_SOURCES ${fonts})
