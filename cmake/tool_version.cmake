# tool_version(VAR PROGRAM): the version PROGRAM --version prints (its first
# dotted number), or empty when PROGRAM is not installed. Used at configure
# time and by install scripts alike.
function(tool_version var program)
  find_program(tool_${program} ${program})
  set(version "")
  if(tool_${program})
    execute_process(COMMAND ${tool_${program}} --version OUTPUT_VARIABLE out ERROR_QUIET)
    if(out MATCHES "([0-9]+(\\.[0-9]+)*)")
      set(version ${CMAKE_MATCH_1})
    endif()
  endif()
  set(${var} ${version} PARENT_SCOPE)
endfunction()
