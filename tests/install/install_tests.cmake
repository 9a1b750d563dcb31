# The install program builder that the install suite packs archives into.
target_link_libraries(install_tests PRIVATE veliro_tools)
# The install program test runs the command-line builder as the demo does.
add_dependencies(install_tests make_install_program)
