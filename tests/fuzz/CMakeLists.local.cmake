# The fuzz targets (fuzz/*_fuzz.cpp) as plain functions registered by name,
# for the replay of their committed inputs. zlib is the inflate target's
# oracle; it is never linked into the system itself.
find_package(ZLIB REQUIRED)
file(GLOB VEXU_FUZZ_REPLAY_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp ${CMAKE_SOURCE_DIR}/fuzz/FuzzTarget.cpp ${CMAKE_SOURCE_DIR}/fuzz/FuzzTarget.h)
add_library(vexu_fuzz_replay OBJECT ${VEXU_FUZZ_REPLAY_SOURCES})
target_include_directories(vexu_fuzz_replay PUBLIC ${CMAKE_SOURCE_DIR}/fuzz)
target_link_libraries(vexu_fuzz_replay PUBLIC vexu_test_support ZLIB::ZLIB)
set(VEXU_TEST_LIBS_fuzz vexu_fuzz_replay)
