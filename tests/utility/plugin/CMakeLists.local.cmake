# The plug-in's preload and move tests set up suites as the install's tests
# do: they share that directory's sample suites, policy and tree snapshots.
add_library(vexu_test_install_scenario OBJECT
  ${CMAKE_CURRENT_SOURCE_DIR}/utility/install/InstallScenario.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/utility/install/InstallScenario.h
  ${CMAKE_CURRENT_SOURCE_DIR}/utility/install/ManagerFixture.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/utility/install/ManagerFixture.h)
target_include_directories(vexu_test_install_scenario PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/utility/install)
target_link_libraries(vexu_test_install_scenario PUBLIC vexu_test_support)
set(VEXU_TEST_LIBS_utility_plugin vexu_test_install_scenario)
