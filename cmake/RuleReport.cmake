# How a rule of the source tree run as a CTest script reports: each violation on a line of
# its own as "`lead`: violation" (an error, so the test fails), or `clean` when there is
# none.
function(kcam_rule_report violations lead clean)
  if(violations)
    foreach(violation IN LISTS violations)
      # Preformatted (the leading blank), so that each stays on one line.
      message(SEND_ERROR " ${lead}: ${violation}")
    endforeach()
  else()
    message(STATUS "${clean}")
  endif()
endfunction()
