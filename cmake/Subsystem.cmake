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
  palvenora_logic_target(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Sql Qt6::Network Qt6::SerialPort
    ${ARG_DEPENDS} ${ARG_LIBS})

  add_library(${name}_forms STATIC ${form_sources} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(${name}_forms PUBLIC ${name} Qt6::Widgets Qt6::PrintSupport Qt6::Multimedia
    ${ARG_FORMS_DEPENDS})
endfunction()

# Targets without widgets (logic libraries, their tests, benchmarks, tools) register here;
# palvenora_check_layering checks them once every target exists.
function(palvenora_logic_target)
  set_property(GLOBAL APPEND PROPERTY PALVENORA_LOGIC_TARGETS ${ARGN})
endfunction()

# Fails when a logic target reaches a forms library or a Qt widget module through the link
# libraries of the project's targets, directly or through any chain of them.
function(palvenora_check_layering)
  get_property(logic_targets GLOBAL PROPERTY PALVENORA_LOGIC_TARGETS)
  foreach(start IN LISTS logic_targets)
    set(queue ${start})
    set(seen ${start})
    set(chain_${start} ${start})
    while(queue)
      list(POP_FRONT queue current)
      get_target_property(links ${current} LINK_LIBRARIES)
      get_target_property(interface_links ${current} INTERFACE_LINK_LIBRARIES)
      foreach(item IN LISTS links interface_links)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.+)>$" "\\1" item "${item}")
        if(item MATCHES "_forms$" OR item MATCHES "^Qt[0-9]*::(PrintSupport|[A-Za-z]*Widgets)$")
          string(REPLACE ";" " -> " path "${chain_${current}};${item}")
          message(FATAL_ERROR "${start} must not use widgets, but links ${path}")
        endif()
        if(TARGET ${item} AND NOT item IN_LIST seen)
          get_target_property(imported ${item} IMPORTED)
          if(NOT imported)
            list(APPEND queue ${item})
            list(APPEND seen ${item})
            set(chain_${item} ${chain_${current}} ${item})
          endif()
        endif()
      endforeach()
    endwhile()
  endforeach()
endfunction()
