# Checks the folders of src/ against the link graph of the top-level CMakeLists.txt (cmake -P):
# the graph has no cycle, a folder includes headers only of itself and of the folders it links
# (directly or through others), and a folder that does not link the widgets includes no header
# of the GUI modules.
#
# -DSRC=<src folder> -DFOLDERS=<a;b;...> -DLINKS_<folder>=<its links, comma separated>
# -DWIDGET_HEADERS=<header folders of the GUI modules, comma separated>

cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" widget_dirs "${WIDGET_HEADERS}")
set(widget_headers)
foreach(dir ${widget_dirs})
  file(GLOB names RELATIVE ${dir} ${dir}/Q*)
  get_filename_component(module ${dir} NAME)
  foreach(name ${names})
    list(APPEND widget_headers ${name} ${module}/${name})
  endforeach()
endforeach()

set(failures 0)
macro(fail message)
  message(SEND_ERROR "${message}")
  math(EXPR failures "${failures} + 1")
endmacro()

# The folders a folder reaches through its links; a folder reaching itself closes a cycle.
foreach(folder ${FOLDERS})
  string(REPLACE "," ";" links "${LINKS_${folder}}")
  set(reached)
  set(widgets OFF)
  set(todo ${links})
  while(todo)
    list(POP_FRONT todo link)
    if(link MATCHES "^Qt6::(Widgets|PrintSupport)$")
      set(widgets ON)
    endif()
    if(NOT link IN_LIST FOLDERS OR link IN_LIST reached)
      continue()
    endif()
    list(APPEND reached ${link})
    string(REPLACE "," ";" more "${LINKS_${link}}")
    list(APPEND todo ${more})
  endwhile()
  if(folder IN_LIST reached)
    fail("${folder}: links itself through another folder")
  endif()
  set(reached_${folder} ${reached})
  set(widgets_${folder} ${widgets})
endforeach()

foreach(folder ${FOLDERS})
  file(GLOB files ${SRC}/${folder}/*.h ${SRC}/${folder}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^#include ")
    foreach(line ${includes})
      if(line MATCHES "^#include \"([a-z]+)/")
        set(other ${CMAKE_MATCH_1})
        if(other IN_LIST FOLDERS AND NOT other STREQUAL folder AND NOT other IN_LIST reached_${folder})
          fail("${file}: ${line}, but ${folder} does not link ${other}")
        endif()
      elseif(line MATCHES "^#include <([A-Za-z/]+)>" AND NOT widgets_${folder})
        if(CMAKE_MATCH_1 IN_LIST widget_headers)
          fail("${file}: ${line} in a folder without widgets")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures} breaches of the folder layers")
endif()
message(STATUS "folder layers: ${FOLDERS}")
