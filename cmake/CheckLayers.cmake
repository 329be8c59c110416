# Refuses an include that points up a layer. Layers from the bottom: runtime/ (the runtime library
# every layer uses), platform/ (the stand-ins of Windows, Outlook and the add-in pack), src/ (the
# add-in). tools/, tests/, bench/ and fuzz/ sit on top and may include any of them.
#
# cmake -DROOT=<source folder> [-DSTAMP=<file written when the tree keeps the rule>] -P CheckLayers.cmake
if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers.cmake: ROOT is required")
endif()

set(above_runtime platform src tools tests bench fuzz)
set(above_platform src tools tests bench fuzz)
set(above_src tools tests bench fuzz)

set(violations "")
foreach(layer runtime platform src)
  file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE "${ROOT}"
    "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.hpp" "${ROOT}/${layer}/*.cpp" "${ROOT}/${layer}/*.cc")
  foreach(source IN LISTS sources)
    file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" target "${line}")
      foreach(upper IN LISTS above_${layer})
        if(target MATCHES "^${upper}/")
          string(APPEND violations "\n  ${source} includes \"${target}\" (${layer}/ may not reach into ${upper}/)")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "An include points up a layer:${violations}")
endif()
if(STAMP)
  file(WRITE "${STAMP}" "layers kept\n")
endif()
