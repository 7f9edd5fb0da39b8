# The reader as a web page: the logic, the machine, the front end's cell styles, the
# printer's interpreter of the print run and the web platform compiled freestanding for
# WebAssembly with clang, linked by wasm-ld,
# rewritten by binaryen's wasm-opt so that waiting for a key can return to the browser,
# and put base64-encoded into the page template. Result: build/web/selfdoc.html, carrying the manual.

find_program(SELFDOC_WASM_CXX NAMES clang++ clang++-14)
find_program(SELFDOC_WASM_LD NAMES wasm-ld wasm-ld-14)
find_program(SELFDOC_WASM_OPT NAMES wasm-opt)
if(NOT SELFDOC_WASM_CXX OR NOT SELFDOC_WASM_LD OR NOT SELFDOC_WASM_OPT)
  message(FATAL_ERROR "The web page reader needs clang++, wasm-ld and wasm-opt: install the "
                      "Debian packages clang, lld and binaryen (scripts/deps does it), or "
                      "configure with -DSELFDOC_WEB=OFF.")
endif()

set(SELFDOC_WEB_DIR ${CMAKE_CURRENT_LIST_DIR})
set(SELFDOC_WEB_OUT ${PROJECT_BINARY_DIR}/web)
set(SELFDOC_WEB_OBJ ${PROJECT_BINARY_DIR}/web-objects)
file(MAKE_DIRECTORY ${SELFDOC_WEB_OUT} ${SELFDOC_WEB_OBJ})

set(SELFDOC_WASM_FLAGS --target=wasm32 -std=c++20 -O2 -ffreestanding -fno-exceptions -fno-rtti
    -fno-threadsafe-statics -fno-builtin -nostdinc++ -Wall -Wextra
    -isystem ${SELFDOC_WEB_DIR}/include -I${PROJECT_SOURCE_DIR}/src)
set(SELFDOC_WASM_SOURCES ${SELFDOC_LOGIC_SOURCES}
    ${SELFDOC_MACHINE_SOURCES}
    ${PROJECT_SOURCE_DIR}/src/pc/frontend/cell_style.cpp
    ${PROJECT_SOURCE_DIR}/src/pc/web/web_pc.cpp
    ${SELFDOC_PRINTOUT_SOURCES}
    ${PROJECT_SOURCE_DIR}/src/pc/web/page_printout.cpp
    ${PROJECT_SOURCE_DIR}/src/pc/runtime_support.cpp
    ${PROJECT_SOURCE_DIR}/src/pc/memory_functions.cpp
    ${SELFDOC_WEB_DIR}/text_view.cpp
    ${SELFDOC_WEB_DIR}/web_main.cpp
    ${SELFDOC_BUILTIN_CPP})

include(${PROJECT_SOURCE_DIR}/src/programs/cross_objects.cmake)
selfdoc_cross_objects(objects ${SELFDOC_WASM_CXX} ${SELFDOC_WEB_OBJ} "WebAssembly"
  ${SELFDOC_WASM_FLAGS}
  SOURCES ${SELFDOC_WASM_SOURCES})

# Suspending at these imports: waiting for a key, polling, sleeping.
set(SELFDOC_WASM_SUSPENDING env.selfdoc_wait_key,env.selfdoc_poll_keys,env.selfdoc_sleep)
set(linked ${SELFDOC_WEB_OBJ}/selfdoc-linked.wasm)
set(module ${SELFDOC_WEB_OUT}/selfdoc.wasm)
add_custom_command(
  OUTPUT ${module}
  COMMAND ${SELFDOC_WASM_LD} --no-entry --strip-all -z stack-size=262144 -o ${linked} ${objects}
  COMMAND ${SELFDOC_WASM_OPT} ${linked} --asyncify
          --pass-arg=asyncify-imports@${SELFDOC_WASM_SUSPENDING} -O2 -o ${module}
  DEPENDS ${objects}
  COMMENT "Linking the reader's WebAssembly module"
  VERBATIM)

# The page template with the PC's key codes written into its script.
add_executable(selfdoc-page-keys ${SELFDOC_WEB_DIR}/page_key_codes.cpp)
target_include_directories(selfdoc-page-keys PRIVATE ${PROJECT_SOURCE_DIR}/src)
set(template ${SELFDOC_WEB_OBJ}/page.html)
add_custom_command(
  OUTPUT ${template}
  COMMAND selfdoc-page-keys ${PROJECT_SOURCE_DIR}/src/pc/web/page.html ${template}
  DEPENDS selfdoc-page-keys ${PROJECT_SOURCE_DIR}/src/pc/web/page.html
  COMMENT "Writing the PC's key codes into the page template"
  VERBATIM)

set(SELFDOC_WEB_PAGE ${SELFDOC_WEB_OUT}/selfdoc.html)
add_custom_command(
  OUTPUT ${SELFDOC_WEB_PAGE}
  COMMAND selfdoc-webpage ${template} ${module} ${SELFDOC_WEB_PAGE}
  DEPENDS selfdoc-webpage ${template} ${module}
  COMMENT "Writing the web page reader ${SELFDOC_WEB_PAGE}"
  VERBATIM)
add_custom_target(selfdoc_web_page ALL DEPENDS ${SELFDOC_WEB_PAGE})
add_dependencies(selfdoc_web_page selfdoc_builtin_document)
# Beside selfdoc-pack, where --target web finds it.
install(FILES ${SELFDOC_WEB_PAGE} DESTINATION bin/web)
