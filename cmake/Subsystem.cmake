# morvex_subsystem(<name> [DEPENDS <subsystem>...])
#
# Creates the model library <name> from <name>/*.cpp and the widget library
# <name>_ui from <name>/ui/*.cpp.  A folder without sources yields an
# INTERFACE target so that dependants can link it all the same.  A
# subsystem includes only its own headers and its dependencies' (a test
# checks: cmake/CheckIncludes.cmake), so DEPENDS lists what comes before it.
#
# morvex_program(<executable> <subsystem>) builds <subsystem>/main.cpp.
function(morvex_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})

  # The declared graph ("queries:core", "project:core,queries,charts"), in
  # declaration order, for the include check of the tests.
  string(REPLACE ";" "," deps_text "${ARG_DEPENDS}")
  set_property(GLOBAL APPEND PROPERTY MORVEX_LAYERS "${name}:${deps_text}")

  # Model sources are the folder's own and those of its sub-folders, except
  # ui/ (a large library such as core/ keeps one folder per concern).
  file(GLOB_RECURSE model_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  list(FILTER model_sources EXCLUDE REGEX "/${name}/ui/")
  # A program's main.cpp sits beside its model sources but is no part of
  # the library.
  list(FILTER model_sources EXCLUDE REGEX "/main\\.cpp$")
  file(GLOB_RECURSE model_headers CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h)
  list(FILTER model_headers EXCLUDE REGEX "/${name}/ui/")
  if(model_sources)
    add_library(${name} STATIC ${model_sources} ${model_headers})
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    morvex_product_warnings(${name})
    target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Xml morvex_resources ${ARG_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE Qt6::Core Qt6::Gui Qt6::Xml morvex_resources ${ARG_DEPENDS})
  endif()

  set(ui_deps)
  foreach(dep IN LISTS ARG_DEPENDS)
    list(APPEND ui_deps ${dep}_ui)
  endforeach()

  file(GLOB ui_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${name}/ui/*.cpp)
  file(GLOB ui_headers CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${name}/ui/*.h)
  if(ui_sources)
    add_library(${name}_ui STATIC ${ui_sources} ${ui_headers})
    set_target_properties(${name}_ui PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
    morvex_product_warnings(${name}_ui)
    target_link_libraries(${name}_ui PUBLIC ${name} ${ui_deps}
                          Qt6::Widgets Qt6::PrintSupport morvex_resources)
  else()
    add_library(${name}_ui INTERFACE)
    target_link_libraries(${name}_ui INTERFACE ${name} ${ui_deps}
                          Qt6::Widgets Qt6::PrintSupport morvex_resources)
  endif()
endfunction()

# Product code builds without a warning: with MORVEX_WERROR (the test
# build) a warning in it is an error.  Test code is left out, so that a
# warning there never stops the build.
function(morvex_product_warnings target)
  if(MORVEX_WERROR AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(morvex_program exe subsystem)
  add_executable(${exe} ${CMAKE_CURRENT_SOURCE_DIR}/${subsystem}/main.cpp)
  morvex_product_warnings(${exe})
  target_link_libraries(${exe} PRIVATE ${subsystem}_ui)
endfunction()
