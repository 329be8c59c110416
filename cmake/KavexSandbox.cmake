# Makes a test's own sandbox afresh: registry, desktop, temp, data and config folders, closed to others.
# Run as: cmake -DSANDBOX=<folder> -P KavexSandbox.cmake
if(NOT SANDBOX)
  message(FATAL_ERROR "KavexSandbox.cmake: SANDBOX is not set")
endif()
file(REMOVE_RECURSE ${SANDBOX})
foreach(sub registry desktop tmp data config)
  file(MAKE_DIRECTORY ${SANDBOX}/${sub})
  file(CHMOD ${SANDBOX}/${sub} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endforeach()
