# A real second build of the launcher, one version newer, that the self-update tests serve.
set(next_tweak ${VELIRO_FILE_VERSION_TWEAK})
math(EXPR next_tweak "${next_tweak} + 1")
set(next_version
  "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${next_tweak}")
add_executable(veliro-launcher-next ${PROJECT_SOURCE_DIR}/src/main/main.cpp)
target_link_libraries(veliro-launcher-next PRIVATE veliro_core veliro_warnings)
set_target_properties(veliro-launcher-next PROPERTIES ENABLE_EXPORTS ON
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
veliro_add_version_resource(veliro-launcher-next ${next_version})
if(TARGET app_tests)
  add_dependencies(app_tests veliro-launcher-next)
  target_compile_definitions(app_tests PRIVATE
    VELIRO_NEXT_LAUNCHER="$<TARGET_FILE:veliro-launcher-next>"
    VELIRO_LAUNCHER="$<TARGET_FILE:veliro-launcher>"
    VELIRO_NEXT_VERSION="${next_version}" VELIRO_THIS_VERSION="${VELIRO_FILE_VERSION}")
endif()
