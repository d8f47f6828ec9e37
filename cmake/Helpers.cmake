# Warnings are errors in our own code only.
option(GD_WERROR "Treat warnings in our own code as errors" ON)
set(GD_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(GD_WERROR)
  list(APPEND GD_WARNINGS -Werror)
endif()

set(GD_SANITIZE_FLAGS "")
if(GD_SANITIZE)
  set(GD_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${GD_SANITIZE_FLAGS})
  add_link_options(${GD_SANITIZE_FLAGS})
endif()

# gd_glob_sources(<var> <dir> [EXCLUDE <regex>...]): every .cpp/.c below <dir>.
function(gd_glob_sources var dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  foreach(re IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${re}")
  endforeach()
  set(${var} ${srcs} PARENT_SCOPE)
endfunction()

function(gd_own_target tgt)
  target_compile_options(${tgt} PRIVATE ${GD_WARNINGS})
endfunction()
