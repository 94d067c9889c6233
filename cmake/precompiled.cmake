# Precompiled headers: the standard library's, the toolkit's and the test
# framework's headers are about half of each file's compile time. Only
# outside headers go in, so a file still sees no folder of a higher layer.
# -DQV_PCH=OFF builds without them, to check that each file includes what
# it uses.
option(QV_PCH "Precompile the standard, toolkit and test headers" ON)

set(QV_PCH_GROUND
  <algorithm> <atomic> <cmath> <cstdint> <cstdlib> <cstring> <functional>
  <map> <memory> <mutex> <string> <thread> <vector>
  <wx/string.h> <wx/utils.h> <wx/intl.h> <wx/filename.h> <wx/log.h>
  <wx/datetime.h>)
set(QV_PCH_GUI ${QV_PCH_GROUND} <wx/wx.h>)

# qv_precompile(target GROUND|GUI [TESTS])
function(qv_precompile target kind)
  if(NOT QV_PCH)
    return()
  endif()
  set(headers ${QV_PCH_${kind}})
  if("TESTS" IN_LIST ARGN)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
