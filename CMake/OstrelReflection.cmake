# Reflection: HeaderTool reads each header that declares reflected types (UCLASS, USTRUCT, UENUM, UINTERFACE,
# dynamic delegates) and writes <Header>.generated.h and <Header>.gen.cpp into ${CMAKE_BINARY_DIR}/Generated/<Module>/.
# One custom command per header, so editing a header regenerates only that header's tables. A generated source
# includes its header by the path under Source/ (or Tests/ and Benchmarks/, for their own types), never an absolute one.
include_guard(GLOBAL)

# ostrel_reflect_headers(<target> MODULE <module> PACKAGE <package> HEADERS <headers...> [LINK <libraries...>])
# Generates the tables of the headers and compiles them into <target>. The package is the "/Script/<package>" the
# types register in. A target made in another directory gets the tables through an object library
# <target>Reflection (custom commands only feed targets of their own directory); LINK lists what that library
# compiles against.
function(ostrel_reflect_headers target)
  cmake_parse_arguments(ARG "" "MODULE;PACKAGE" "HEADERS;LINK" ${ARGN})
  if(NOT ARG_MODULE OR NOT ARG_PACKAGE)
    message(FATAL_ERROR "ostrel_reflect_headers(${target}) needs MODULE and PACKAGE")
  endif()
  set(gen_dir ${CMAKE_BINARY_DIR}/Generated/${ARG_MODULE})
  set(include_roots ${OSTREL_ROOT}/Source ${OSTREL_ROOT}/Tests ${OSTREL_ROOT}/Benchmarks)
  set(root_args)
  foreach(root IN LISTS include_roots)
    list(APPEND root_args --include-root ${root})
  endforeach()
  file(MAKE_DIRECTORY ${gen_dir})
  set(outputs)
  set(sources)
  set(names)
  foreach(header IN LISTS ARG_HEADERS)
    get_filename_component(header ${header} ABSOLUTE)
    get_filename_component(base ${header} NAME_WE)
    if(base IN_LIST names)
      message(FATAL_ERROR "Module ${ARG_MODULE} has two reflected headers named ${base}.h; their generated files would collide")
    endif()
    list(APPEND names ${base})
    add_custom_command(
      OUTPUT ${gen_dir}/${base}.generated.h ${gen_dir}/${base}.gen.cpp
      COMMAND HeaderTool ${header} --output ${gen_dir} --package ${ARG_PACKAGE} --module ${ARG_MODULE} ${root_args}
      DEPENDS ${header} HeaderTool
      COMMENT "HeaderTool ${ARG_MODULE}/${base}.h"
      VERBATIM)
    list(APPEND outputs ${gen_dir}/${base}.generated.h ${gen_dir}/${base}.gen.cpp)
    list(APPEND sources ${gen_dir}/${base}.gen.cpp)
  endforeach()
  if(NOT outputs)
    return()
  endif()
  # Tables of offsets into classes with virtual functions, and rows that leave trailing members at the defaults.
  set_source_files_properties(${sources} PROPERTIES INCLUDE_DIRECTORIES "${include_roots}"
    COMPILE_OPTIONS "-Wno-invalid-offsetof;-Wno-missing-field-initializers")

  get_target_property(target_dir ${target} SOURCE_DIR)
  if(target_dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    target_sources(${target} PRIVATE ${outputs})
    target_include_directories(${target} PUBLIC ${gen_dir})
  else()
    add_library(${target}Reflection OBJECT ${outputs})
    target_include_directories(${target}Reflection PUBLIC ${gen_dir})
    target_link_libraries(${target}Reflection PRIVATE ${ARG_LINK})
    target_link_libraries(${target} PRIVATE ${target}Reflection)
  endif()
endfunction()

# ostrel_find_reflected_headers(<out-var> <directory>)
# The headers under <directory> that declare reflected types, found again when headers are added.
function(ostrel_find_reflected_headers out_var directory)
  file(GLOB_RECURSE candidates CONFIGURE_DEPENDS ${directory}/*.h)
  set(found)
  foreach(header IN LISTS candidates)
    file(STRINGS ${header} markers REGEX "^[ \t]*(UCLASS|USTRUCT|UENUM|UINTERFACE)[ \t]*\\(|^[ \t]*DECLARE_DYNAMIC_")
    if(markers)
      list(APPEND found ${header})
    endif()
  endforeach()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# ostrel_link_whole_archive(<static-library>)
# Programs linking the library take every object of it: registration objects of reflected types are referenced
# by nothing and a plain static link would drop them.
function(ostrel_link_whole_archive target)
  # One option per library: CMake drops repeated options, so separate --whole-archive flags would wrap only the
  # first library.
  target_link_options(${target} INTERFACE "LINKER:--whole-archive,$<TARGET_FILE:${target}>,--no-whole-archive")
endfunction()

# ostrel_reflected_module(<target> MODULE <module> PACKAGE <package> SOURCE_DIR <dir> [LINK <libraries...>])
# Reflects every marked header under SOURCE_DIR into <target>; a static <target> is linked whole.
function(ostrel_reflected_module target)
  cmake_parse_arguments(ARG "" "MODULE;PACKAGE;SOURCE_DIR" "LINK" ${ARGN})
  ostrel_find_reflected_headers(headers ${ARG_SOURCE_DIR})
  ostrel_reflect_headers(${target} MODULE ${ARG_MODULE} PACKAGE ${ARG_PACKAGE} HEADERS ${headers} LINK ${ARG_LINK})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    ostrel_link_whole_archive(${target})
  endif()
endfunction()
