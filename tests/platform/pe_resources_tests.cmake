# The program resource and version suites read programs written by the install program builder.
target_link_libraries(platform_tests PRIVATE veliro_tools)
