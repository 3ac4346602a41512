# Every subsystem folder yields two libraries: <name> holds the logic and may not use Qt Widgets,
# <name>_forms holds the dialogs and pages (any source below a "forms" folder) and links Widgets.
# Sources are collected from the folder so that adding a file needs no edit here.

function(palvenora_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;FORMS_DEPENDS;LIBS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  set(logic_sources ${all_sources})
  set(form_sources ${all_sources})
  list(FILTER logic_sources EXCLUDE REGEX "/forms/")
  list(FILTER form_sources INCLUDE REGEX "/forms/")

  add_library(${name} STATIC ${logic_sources} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Sql Qt6::Network Qt6::SerialPort
    ${ARG_DEPENDS} ${ARG_LIBS})

  add_library(${name}_forms STATIC ${form_sources} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(${name}_forms PUBLIC ${name} Qt6::Widgets Qt6::PrintSupport Qt6::Multimedia
    ${ARG_FORMS_DEPENDS})
endfunction()

# Logic libraries must not reach Qt Widgets: checked after all targets exist.
function(palvenora_check_layering)
  foreach(lib platform codepage core terminals personnel attendance)
    get_target_property(libs ${lib} LINK_LIBRARIES)
    if(libs MATCHES "Widgets")
      message(FATAL_ERROR "${lib} links Qt Widgets; widgets belong in ${lib}_forms")
    endif()
  endforeach()
endfunction()
