# The program builder the archive suite wraps archives in.
target_link_libraries(archive_tests PRIVATE veliro_tools)
