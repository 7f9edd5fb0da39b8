# The reader as a Windows console program: the logic, the emulated PC, the front end and
# the Windows platform compiled with the MinGW-w64 cross compiler and linked static, so
# that the one file needs nothing but the system's own libraries. Result:
# build/windows/selfdoc.exe, carrying the manual.

find_program(SELFDOC_MINGW_CXX NAMES x86_64-w64-mingw32-g++ x86_64-w64-mingw32-g++-win32
             x86_64-w64-mingw32-g++-posix)
if(NOT SELFDOC_MINGW_CXX)
  message(FATAL_ERROR "The Windows reader needs the MinGW-w64 cross compiler "
                      "x86_64-w64-mingw32-g++: install the Debian package "
                      "g++-mingw-w64-x86-64 (scripts/deps does it), or configure with "
                      "-DSELFDOC_WINDOWS=OFF.")
endif()

set(SELFDOC_WINDOWS_OUT ${PROJECT_BINARY_DIR}/windows)
set(SELFDOC_WINDOWS_OBJ ${PROJECT_BINARY_DIR}/windows-objects)
file(MAKE_DIRECTORY ${SELFDOC_WINDOWS_OUT} ${SELFDOC_WINDOWS_OBJ})

set(SELFDOC_MINGW_FLAGS -std=c++20 -O2 -Wall -Wextra -ffunction-sections -fdata-sections
    -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX -DSELFDOC_VERSION="${PROJECT_VERSION}"
    -I${PROJECT_SOURCE_DIR}/src)
file(GLOB SELFDOC_WINDOWS_PC_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/pc/windows/*.cpp)
set(SELFDOC_WINDOWS_SOURCES ${SELFDOC_LOGIC_SOURCES} ${SELFDOC_MACHINE_SOURCES}
    ${SELFDOC_FRONTEND_SOURCES} ${SELFDOC_PRINTOUT_SOURCES} ${SELFDOC_PDF_SOURCES}
    ${SELFDOC_WINDOWS_PC_SOURCES}
    ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${PROJECT_SOURCE_DIR}/src/programs/reader_texts.cpp
    ${SELFDOC_BUILTIN_CPP})

include(${PROJECT_SOURCE_DIR}/src/programs/cross_objects.cmake)
selfdoc_cross_objects(objects ${SELFDOC_MINGW_CXX} ${SELFDOC_WINDOWS_OBJ} "Windows"
  ${SELFDOC_MINGW_FLAGS}
  SOURCES ${SELFDOC_WINDOWS_SOURCES})

set(SELFDOC_WINDOWS_EXE ${SELFDOC_WINDOWS_OUT}/selfdoc.exe)
add_custom_command(
  OUTPUT ${SELFDOC_WINDOWS_EXE}
  COMMAND ${SELFDOC_MINGW_CXX} -static -municode -s -Wl,--gc-sections -o ${SELFDOC_WINDOWS_EXE}
          ${objects}
  DEPENDS ${objects}
  COMMENT "Linking the Windows reader ${SELFDOC_WINDOWS_EXE}"
  VERBATIM)
add_custom_target(selfdoc_windows ALL DEPENDS ${SELFDOC_WINDOWS_EXE})
add_dependencies(selfdoc_windows selfdoc_builtin_document)
# Beside selfdoc-pack, where --target windows finds it.
install(FILES ${SELFDOC_WINDOWS_EXE} DESTINATION bin/windows)
