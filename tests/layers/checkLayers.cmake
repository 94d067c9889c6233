# Checks that every source file includes only headers of its own library or
# one below: base (the ground) < core (model and devices) < gui. The folder
# under the source root is the library, and each library's folder is its own
# include root. Ground and model files may include only wxWidgets' base
# headers. Inside the model, the devices include nothing of data, document or
# files. The compiler refuses an upward include between the libraries too;
# this check names every one at once and also watches the wxWidgets headers.
# It reads quoted and angled includes alike: a project header is one that a
# library root holds, whichever way it is named.
# Run as: cmake -DQV_SRC=<src folder> -P checkLayers.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT QV_SRC)
  message(FATAL_ERROR "QV_SRC is not set")
endif()
get_filename_component(QV_SRC "${QV_SRC}" ABSOLUTE)

# wxWidgets headers of the base library (no window, no GDI).
set(QV_WX_BASE_HEADERS
  any.h app.h apptrait.h arrstr.h base64.h buffer.h chartype.h cmdline.h config.h
  confbase.h crt.h datetime.h debug.h defs.h dir.h dynarray.h dynlib.h event.h
  evtloop.h ffile.h file.h fileconf.h filefn.h filename.h hashmap.h hashset.h
  init.h intl.h list.h log.h longlong.h math.h mimetype.h module.h mstream.h
  object.h platform.h platinfo.h process.h regex.h scopedptr.h sharedptr.h
  snglinst.h sstream.h stdpaths.h stopwatch.h strconv.h stream.h string.h
  textbuf.h textfile.h thread.h time.h timer.h tokenzr.h translation.h
  txtstrm.h uri.h utils.h variant.h vector.h weakref.h wfstream.h wxcrt.h
  xlocale.h zipstrm.h zstream.h)

set(libraries base core gui)
set(names ground model GUI)
set(faults 0)
set(count 0)
foreach(layer RANGE 2)
  list(GET libraries ${layer} library)
  list(GET names ${layer} layer_name)
  file(GLOB_RECURSE files RELATIVE ${QV_SRC}/${library} ${QV_SRC}/${library}/*.cpp ${QV_SRC}/${library}/*.h)
  foreach(rel ${files})
    math(EXPR count "${count} + 1")
    file(STRINGS ${QV_SRC}/${library}/${rel} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
      # Both forms of include: with the library roots on the include path a
      # project header named in angle brackets resolves just as a quoted one.
      if(NOT line MATCHES "#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
        continue()
      endif()
      set(inc ${CMAKE_MATCH_1})
      set(own FALSE)
      # The lowest library whose root holds the header is where it resolves;
      # a header no root holds (the system's, wxWidgets') is none of ours.
      foreach(inc_layer RANGE 2)
        list(GET libraries ${inc_layer} inc_library)
        if(EXISTS ${QV_SRC}/${inc_library}/${inc})
          if(inc_layer GREATER layer)
            list(GET names ${inc_layer} inc_name)
            message(NOTICE "${library}/${rel} (${layer_name}) includes ${inc} (${inc_name})")
            math(EXPR faults "${faults} + 1")
          elseif(library STREQUAL "core" AND inc_layer EQUAL layer AND rel MATCHES "^devices/"
                 AND inc MATCHES "^(data|document|files)/")
            # The devices stand beneath the rest of the model.
            message(NOTICE "${library}/${rel} (devices) includes ${inc} (above the devices)")
            math(EXPR faults "${faults} + 1")
          endif()
          set(own TRUE)
          break()
        endif()
      endforeach()
      if(NOT own AND layer LESS 2 AND inc MATCHES "^wx/(.+)$")
        if(NOT CMAKE_MATCH_1 IN_LIST QV_WX_BASE_HEADERS)
          message(NOTICE "${library}/${rel} (${layer_name}) includes <wx/${CMAKE_MATCH_1}>, not a wxWidgets base header")
          math(EXPR faults "${faults} + 1")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) cross the layers")
endif()
message(STATUS "Layers hold in ${count} files")
