# A program built against the exported interface table and linked with the
# shared library alone (no internal access), run by the interface test.
add_executable(vexu_table_client ${CMAKE_CURRENT_LIST_DIR}/table_client/main.cpp)
target_link_libraries(vexu_table_client PRIVATE vexu)
set_target_properties(vexu_table_client PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
