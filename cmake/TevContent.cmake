# The content the program ships beside it: the text sources of
# resources/content, and what tev4content makes with the program's own
# writers, both copied into the program folder. The making runs again only
# when the generator changes.
set(TEV_CONTENT_OUT ${CMAKE_BINARY_DIR}/content)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/content.stamp
                   COMMAND tev4content ${TEV_CONTENT_OUT}
                   COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/content.stamp
                   DEPENDS tev4content
                   COMMENT "Making the shipped content")
add_custom_target(tev_content_files DEPENDS ${CMAKE_BINARY_DIR}/content.stamp)

# tev_content_folder(<target>): the content beside the target's file.
function(tev_content_folder target)
  add_custom_target(${target}_content
                    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/resources/content
                            $<TARGET_FILE_DIR:${target}>
                    COMMAND ${CMAKE_COMMAND} -E copy_directory ${TEV_CONTENT_OUT} $<TARGET_FILE_DIR:${target}>
                    DEPENDS tev_content_files)
  # After the skin: the shipped catalogue replaces the skin's own settings file.
  if(TARGET ${target}_skin)
    add_dependencies(${target}_content ${target}_skin)
  endif()
  add_dependencies(${target} ${target}_content)
endfunction()
