# selfdoc_cross_objects(OUT_VAR COMPILER OBJECT_DIR WHAT FLAGS... SOURCES sources...):
# compiles each source with a compiler that CMake does not drive (the page's clang for
# WebAssembly, MinGW-w64 for Windows) into OBJECT_DIR, with its header dependencies, and
# sets OUT_VAR to the objects. Custom commands of the including directory, so that a
# generated source there (the built-in document) is made before it is compiled.
function(selfdoc_cross_objects out_var compiler object_dir what)
  cmake_parse_arguments(PARSE_ARGV 4 arg "" "" "SOURCES")
  set(objects)
  foreach(source ${arg_SOURCES})
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${source})
    if(name MATCHES "^\\.\\.")
      file(RELATIVE_PATH name ${PROJECT_BINARY_DIR} ${source})
    endif()
    string(REPLACE "/" "_" name ${name})
    set(object ${object_dir}/${name}.o)
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${compiler} ${arg_UNPARSED_ARGUMENTS} -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "Compiling ${name} for ${what}"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  set(${out_var} ${objects} PARENT_SCOPE)
endfunction()
