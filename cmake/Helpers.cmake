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

# gd_layer_includes(<target> <name>=<dir>...): <target> exposes each source folder <dir> under its include
# name <name> ("engine/...", "qelCore/...") and nothing beside it. The folders are reached through a staging
# folder of the build, build/include/<target>/<name> -> <dir>, so the headers of another layer are simply not
# on the include path of a target that does not link that layer.
function(gd_layer_includes tgt)
  set(stage ${CMAKE_BINARY_DIR}/include/${tgt})
  file(MAKE_DIRECTORY ${stage})
  foreach(pair IN LISTS ARGN)
    string(FIND "${pair}" "=" eq)
    string(SUBSTRING "${pair}" 0 ${eq} name)
    math(EXPR from "${eq} + 1")
    string(SUBSTRING "${pair}" ${from} -1 dir)
    file(CREATE_LINK ${dir} ${stage}/${name} SYMBOLIC RESULT res)
    if(NOT res STREQUAL "0")
      message(FATAL_ERROR "gd_layer_includes: cannot link ${stage}/${name} to ${dir}: ${res}")
    endif()
  endforeach()
  target_include_directories(${tgt} PUBLIC ${stage})
endfunction()
