# The archive fixtures of the install suite, and the install program builder it packs them into.
target_sources(install_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/zip_fixture.cpp)
target_link_libraries(install_tests PRIVATE veliro_tools ZLIB::ZLIB)
# The install program test runs the command-line builder as the demo does.
add_dependencies(install_tests make_install_program)
