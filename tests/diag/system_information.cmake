# The version-value tests build Windows programs with version resources.
target_link_libraries(diag_tests PRIVATE veliro_tools)
