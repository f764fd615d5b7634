# The program's picture resources: every resources/pictures/*.bmp becomes a
# byte table in a generated source, looked up by its file name.
file(GLOB TALLUX_PICTURE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/pictures/*.bmp)
set(TALLUX_PICTURES_CPP ${CMAKE_CURRENT_BINARY_DIR}/picture_resources_data.cpp)
add_custom_command(
  OUTPUT ${TALLUX_PICTURES_CPP}
  COMMAND ${CMAKE_COMMAND} -DOUT=${TALLUX_PICTURES_CPP} "-DFILES=${TALLUX_PICTURE_FILES}"
          -P ${CMAKE_CURRENT_LIST_DIR}/embed_pictures.cmake
  DEPENDS ${TALLUX_PICTURE_FILES} ${CMAKE_CURRENT_LIST_DIR}/embed_pictures.cmake
  COMMENT "Picture resources"
  VERBATIM)
