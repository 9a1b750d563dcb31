# A writer program for the INI and registry suites: the lock and the atomic replace are only
# tested for real with writers in other processes, which the tests start, race and kill.
add_executable(ini_registry_writer ${CMAKE_CURRENT_LIST_DIR}/ini_registry_writer_main.cpp)
target_link_libraries(ini_registry_writer PRIVATE veliro_core veliro_warnings)
if(TARGET platform_tests)
  target_sources(platform_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ini_registry_writer_process.cpp)
  add_dependencies(platform_tests ini_registry_writer)
  target_compile_definitions(platform_tests PRIVATE
    VELIRO_INI_REGISTRY_WRITER="$<TARGET_FILE:ini_registry_writer>")
endif()
