# Reads every #include under src/ and fails when one goes against the layers:
# the runtime services include nothing of the game's subsystems or the spine
# (the overlay stand-ins' common registry aside), and only the spine and the
# front end include the spine's headers.
#
#   cmake -DSRC=<repo>/src -P check_layers.cmake

if(NOT SRC)
  message(FATAL_ERROR "check_layers: SRC is not set")
endif()

set(game_folders menu sound match football overlays players stadium matchview commentary competition screens net program)
set(allowed_in_runtime "overlays/common/standin.h")

file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.cpp ${SRC}/*.h)
set(bad "")
foreach(f IN LISTS files)
  file(STRINGS ${SRC}/${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" inc "${line}")
    string(REGEX MATCH "^[^/]+" top "${inc}")
    if(f MATCHES "^runtime/")
      list(FIND game_folders "${top}" at)
      list(FIND allowed_in_runtime "${inc}" ok)
      if(at GREATER -1 AND ok EQUAL -1)
        list(APPEND bad "src/${f}: ${inc} (the runtime stands below the game's subsystems)")
      endif()
    endif()
    if(top STREQUAL "program" AND NOT f MATCHES "^(program|app)/")
      list(APPEND bad "src/${f}: ${inc} (only the spine and the front end include the spine)")
    endif()
  endforeach()
endforeach()

list(LENGTH files count)
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "includes against the layers:\n  ${text}")
endif()
message(STATUS "layers: ${count} files, no include against the layers")
