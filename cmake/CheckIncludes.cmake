# cmake -DSOURCE_DIR=<root> -DLAYERS=<sub:dep,dep|sub:...>
#       -DWIDGET_HEADER_DIRS=<dir|dir> -P CheckIncludes.cmake
#
# Holds the includes of every subsystem against the dependencies the build
# declares (morvex_subsystem(... DEPENDS ...)): a file of <sub>/ may include
# headers of <sub>, of what <sub> depends on (directly or through another
# dependency) and of resources/, nothing else.  Model code (any folder but
# ui/) includes no ui/ header and no header of QtWidgets or QtPrintSupport
# (WIDGET_HEADER_DIRS): only the _ui libraries link those.  A program's
# main.cpp belongs to no library and is left out.
#
# FOLDER_ORDER (<sub>:<folder>,<folder>,...|...) orders the model folders of
# a subsystem from the bottom up: a file of <sub>/<folder>/ may include
# headers of its own folder and of the folders before it in the list, not
# of those after it.  Folders the list does not name (ui/) are not held.
# UPWARD_INCLUDES (<file>:<header>|...) names the includes against that
# order still to be moved; each must still be there, so that the list only
# shrinks.
#
# Prints each include against the rule as "<file>: <include> (why)" and
# fails when there is one.

cmake_minimum_required(VERSION 3.25)

foreach(var SOURCE_DIR LAYERS WIDGET_HEADER_DIRS)
  if(NOT ${var})
    message(FATAL_ERROR "CheckIncludes.cmake needs -D${var}=...")
  endif()
endforeach()

# "core:|queries:core|..." -> subsystems and MORVEX_DIRECT_<sub>.
string(REPLACE "|" ";" layers "${LAYERS}")
set(subsystems)
foreach(layer IN LISTS layers)
  string(REPLACE ":" ";" parts "${layer}")
  list(GET parts 0 sub)
  list(LENGTH parts count)
  set(direct)
  if(count GREATER 1)
    list(GET parts 1 direct)
    string(REPLACE "," ";" direct "${direct}")
  endif()
  list(APPEND subsystems ${sub})
  set(MORVEX_DIRECT_${sub} ${direct})
endforeach()

# What each subsystem reaches: its own folder, resources/ and its
# dependencies' closure (dependencies come before their dependants).
foreach(sub IN LISTS subsystems)
  set(reach ${sub} resources)
  foreach(dep IN LISTS MORVEX_DIRECT_${sub})
    list(APPEND reach ${MORVEX_REACH_${dep}})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set(MORVEX_REACH_${sub} ${reach})
endforeach()

# Top folders an include may name; others ("gtest/gtest.h", generated
# headers) are no part of the graph.
set(known_folders ${subsystems} resources tests bench tools)

string(REPLACE "|" ";" widget_dirs "${WIDGET_HEADER_DIRS}")

# "charts:table,trends,..." -> MORVEX_ORDER_<sub>, bottom first.
string(REPLACE "|" ";" folder_orders "${FOLDER_ORDER}")
foreach(order IN LISTS folder_orders)
  string(REPLACE ":" ";" parts "${order}")
  list(GET parts 0 sub)
  list(GET parts 1 folders)
  string(REPLACE "," ";" folders "${folders}")
  set(MORVEX_ORDER_${sub} ${folders})
endforeach()

string(REPLACE "|" ";" upward_left "${UPWARD_INCLUDES}")

set(violations 0)
set(files_read 0)
foreach(sub IN LISTS subsystems)
  file(GLOB_RECURSE sources LIST_DIRECTORIES false
       RELATIVE ${SOURCE_DIR}
       ${SOURCE_DIR}/${sub}/*.h ${SOURCE_DIR}/${sub}/*.cpp)
  list(SORT sources)
  foreach(source IN LISTS sources)
    if(source MATCHES "/main\\.cpp$")
      continue()
    endif()
    set(model TRUE)
    if(source MATCHES "^${sub}/ui/")
      set(model FALSE)
    endif()
    # The file's place in its subsystem's folder order (-1: not held).
    set(rank -1)
    if(MORVEX_ORDER_${sub} AND source MATCHES "^${sub}/([^/]+)/")
      list(FIND MORVEX_ORDER_${sub} "${CMAKE_MATCH_1}" rank)
    endif()
    math(EXPR files_read "${files_read} + 1")
    file(STRINGS ${SOURCE_DIR}/${source} includes
         REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "[\"<]([^\">]+)[\">]" shown "${line}")
      set(header "${CMAKE_MATCH_1}")
      set(why)
      if(shown MATCHES "^\"")
        if(header MATCHES "^([^/]+)/")
          set(top "${CMAKE_MATCH_1}")
          if(top IN_LIST known_folders AND NOT top IN_LIST MORVEX_REACH_${sub})
            string(REPLACE ";" ", " reach "${MORVEX_REACH_${sub}}")
            set(why "${sub} may include ${reach}")
          elseif(model AND header MATCHES "^[^/]+/ui/")
            set(why "model code includes no ui/ header")
          elseif(rank GREATER -1 AND header MATCHES "^${sub}/([^/]+)/")
            list(FIND MORVEX_ORDER_${sub} "${CMAKE_MATCH_1}" included)
            if(included GREATER rank)
              list(GET MORVEX_ORDER_${sub} ${rank} folder)
              list(SUBLIST MORVEX_ORDER_${sub} 0 ${rank} lower)
              string(REPLACE ";" "/, ${sub}/" lower "${lower}")
              if(lower)
                set(lower " and ${sub}/${lower}/")
              endif()
              set(why "${sub}/${folder}/ may include ${sub}/${folder}/${lower}")
              if("${source}:${header}" IN_LIST upward_left)
                list(REMOVE_ITEM upward_left "${source}:${header}")
                set(why)
              endif()
            endif()
          endif()
        endif()
      elseif(model)
        if(header MATCHES "^Qt(Widgets|PrintSupport)/")
          set(why "model code includes no widget header")
        else()
          foreach(dir IN LISTS widget_dirs)
            if(EXISTS "${dir}/${header}" AND NOT IS_DIRECTORY "${dir}/${header}")
              set(why "model code includes no widget header")
            endif()
          endforeach()
        endif()
      endif()
      if(why)
        message("${source}: ${shown} (${why})")
        math(EXPR violations "${violations} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

foreach(gone IN LISTS upward_left)
  message("${gone} (an upward include still to move is gone: take it off the list)")
  math(EXPR violations "${violations} + 1")
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} includes against the declared dependencies "
                      "(${files_read} files read)")
endif()
message("Includes follow the declared dependencies (${files_read} files read)")
