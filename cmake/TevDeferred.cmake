# tev_defer_libraries(<target> <library names...>): the target loads these
# shared libraries at the first call of one of their functions instead of at
# start-up. Each library's exported functions get a stub in the target
# (cmake/DeferredStubs.py); the linker then finds every call of the target
# satisfied without the library and leaves it out of the target's needs. A
# library other libraries of the target need is loaded at start-up anyway.
# The libraries the program and its modules defer.
set(TEV_DEFERRED_LIBRARIES avformat avcodec avfilter avutil swscale swresample fluidsynth curl lilv-0 cdio_paranoia
    cdio_cdda cdio zip openjp2 fftw3f vorbisfile)
enable_language(ASM)
function(tev_defer_libraries target)
  set(files)
  foreach(name ${ARGN})
    find_library(TEV_DEFERRED_${name} NAMES ${name} REQUIRED)
    list(APPEND files ${TEV_DEFERRED_${name}})
  endforeach()
  set(stubs ${CMAKE_CURRENT_BINARY_DIR}/${target}_deferred.S)
  add_custom_command(OUTPUT ${stubs}
                     COMMAND python3 ${PROJECT_SOURCE_DIR}/cmake/DeferredStubs.py ${stubs} ${files}
                     DEPENDS ${PROJECT_SOURCE_DIR}/cmake/DeferredStubs.py ${files}
                     COMMENT "Stubs of the libraries ${target} loads when first called")
  target_sources(${target} PRIVATE ${stubs} ${PROJECT_SOURCE_DIR}/cmake/DeferredLibraries.cpp)
  target_link_options(${target} PRIVATE -Wl,--as-needed)
endfunction()
