# Helper programs for the process, mutex and module tests: a mutex holder that runs as a separate
# process, and a loadable module with known exports.
add_executable(platform_mutex_helper ${CMAKE_CURRENT_LIST_DIR}/mutex_helper.cpp)
target_link_libraries(platform_mutex_helper PRIVATE veliro_core veliro_warnings)

add_library(platform_test_module MODULE ${CMAKE_CURRENT_LIST_DIR}/test_module.cpp)
target_link_libraries(platform_test_module PRIVATE veliro_warnings)

add_dependencies(platform_tests platform_mutex_helper platform_test_module)
target_compile_definitions(platform_tests PRIVATE
  VELIRO_MUTEX_HELPER="$<TARGET_FILE:platform_mutex_helper>"
  VELIRO_TEST_MODULE="$<TARGET_FILE:platform_test_module>")
