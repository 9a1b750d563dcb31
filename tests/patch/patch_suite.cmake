# Helpers of the patch suite and the add-on modules it loads: the sample module, and a copy built
# without one export to show that such a module is refused.
target_sources(patch_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/patch_fixture.cpp)
target_link_libraries(patch_tests PRIVATE ZLIB::ZLIB)

veliro_add_sample_addon(veliro_patch_incomplete_addon ${CMAKE_CURRENT_BINARY_DIR}/incomplete_addon
  VELIRO_SAMPLE_ADDON_WITHOUT_IS_IGNORE_FILE)
add_dependencies(patch_tests veliro_sample_addon veliro_patch_incomplete_addon)
target_compile_definitions(patch_tests PRIVATE
  VELIRO_SAMPLE_ADDON_FOLDER="$<TARGET_FILE_DIR:veliro_sample_addon>"
  VELIRO_INCOMPLETE_ADDON_FOLDER="${CMAKE_CURRENT_BINARY_DIR}/incomplete_addon")
