# The content the program ships beside it: the text sources of
# resources/content, and what tev4content makes with the program's own
# writers, both copied into the program folder. The making runs again only
# when the generator changes.
set(TEV_CONTENT_OUT ${CMAKE_BINARY_DIR}/content)
set(TEV_SHIPPED_CONTENT_FOLDER _Content) # kShippedContentFolder
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/content.stamp
                   COMMAND tev4content ${TEV_CONTENT_OUT}
                   COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/content.stamp
                   DEPENDS tev4content zqmpeg4
                   COMMENT "Making the shipped content")
# The loop collection, synthesized by a script of its own into a folder of
# its own: tev4content clears the content folder it writes.
set(TEV_LOOPS_OUT ${CMAKE_BINARY_DIR}/content-loops)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/loops.stamp
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${TEV_LOOPS_OUT}
                   COMMAND ${TEV_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/app/content/make_loops.py
                           ${TEV_LOOPS_OUT}/${TEV_SHIPPED_CONTENT_FOLDER}
                   COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/loops.stamp
                   DEPENDS ${PROJECT_SOURCE_DIR}/app/content/make_loops.py
                   COMMENT "Synthesizing the loop collection")
add_custom_target(tev_content_files DEPENDS ${CMAKE_BINARY_DIR}/content.stamp ${CMAKE_BINARY_DIR}/loops.stamp)

# tev_content_folder(<target>): the content beside the target's file.
function(tev_content_folder target)
  add_custom_target(${target}_content
                    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/resources/content
                            $<TARGET_FILE_DIR:${target}>
                    COMMAND ${CMAKE_COMMAND} -E copy_directory ${TEV_CONTENT_OUT} $<TARGET_FILE_DIR:${target}>
                    COMMAND ${CMAKE_COMMAND} -E copy_directory ${TEV_LOOPS_OUT} $<TARGET_FILE_DIR:${target}>
                    DEPENDS tev_content_files)
  # After the skin: the shipped catalogue replaces the skin's own settings file.
  if(TARGET ${target}_skin)
    add_dependencies(${target}_content ${target}_skin)
  endif()
  add_dependencies(${target} ${target}_content)
endfunction()
