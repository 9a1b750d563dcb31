# A language module named as the Thai one, beside the suite, where the loader looks for it.
add_library(veliro_test_language_module MODULE ${CMAKE_CURRENT_LIST_DIR}/language_module_fixture.cpp)
set_target_properties(veliro_test_language_module PROPERTIES
  PREFIX "" SUFFIX "" OUTPUT_NAME "resTHI.dll"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(veliro_test_language_module PRIVATE veliro_warnings)
if(TARGET app_tests)
  add_dependencies(app_tests veliro_test_language_module)
endif()
