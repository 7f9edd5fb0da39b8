# Building real-mode DOS programs: C++ compiled with g++ -m16 for a 386, linked with the
# small-model script, and written as an MZ EXE by selfdoc-mzexe, which fails with both
# sizes when code or data outgrow their 64 KB segment.

set(SELFDOC_DOS_DIR ${CMAKE_CURRENT_LIST_DIR})
set(SELFDOC_DOS_FLAGS -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti
    -fno-threadsafe-statics -fno-stack-protector -fno-pie -fno-pic
    -fno-asynchronous-unwind-tables -fno-sanitize=all -ffunction-sections -fdata-sections
    -mstringop-strategy=rep_4byte -flto)

# -m16 needs the 32-bit headers and libraries of g++-multilib.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-m16 -ffreestanding")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
check_cxx_source_compiles("#include <cstdint>\nint main() { return sizeof(uint16_t) == 2 ? 0 : 1; }"
                          SELFDOC_HAVE_M16)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_TRY_COMPILE_TARGET_TYPE)
if(NOT SELFDOC_HAVE_M16)
  message(FATAL_ERROR "The DOS build needs g++ -m16 and its 32-bit headers: install the Debian "
                      "package g++-multilib (scripts/deps does it).")
endif()

# selfdoc_dos_program(TARGET EXE_PATH STACK_BYTES SOURCES...): builds EXE_PATH from the
# sources and the DOS platform's start-up code.
function(selfdoc_dos_program target exe stack)
  set(elf ${target}_elf)
  add_executable(${elf} ${ARGN} ${SELFDOC_DOS_DIR}/startup.cpp
                 ${PROJECT_SOURCE_DIR}/src/pc/memory_functions.cpp)
  target_include_directories(${elf} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${elf} PRIVATE ${SELFDOC_DOS_FLAGS})
  target_link_options(${elf} PRIVATE ${SELFDOC_DOS_FLAGS} -nostdlib -static -no-pie -Wl,--no-check-sections
                      -Wl,--gc-sections
                      -Wl,--build-id=none -Wl,-T,${SELFDOC_DOS_DIR}/small_model.ld)
  set_target_properties(${elf} PROPERTIES SUFFIX ".elf" POSITION_INDEPENDENT_CODE OFF
                        LINK_DEPENDS ${SELFDOC_DOS_DIR}/small_model.ld)
  get_filename_component(exe_dir ${exe} DIRECTORY)
  file(MAKE_DIRECTORY ${exe_dir})
  add_custom_command(
    OUTPUT ${exe}
    COMMAND selfdoc-mzexe $<TARGET_FILE:${elf}> ${exe} --stack ${stack}
    DEPENDS ${elf} selfdoc-mzexe
    COMMENT "Writing the DOS program ${exe}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${exe})
endfunction()
