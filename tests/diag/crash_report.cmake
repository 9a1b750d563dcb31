# The program the crash report tests crash. Its symbols are exported so that the dump's backtrace
# names its functions, and the runtime's argument checks are on, as in a release build.
add_executable(crashing_program ${CMAKE_CURRENT_LIST_DIR}/crashing_program.cpp)
target_link_libraries(crashing_program PRIVATE veliro_core veliro_test_support veliro_warnings)
target_compile_options(crashing_program PRIVATE -O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fno-inline
  -fno-optimize-sibling-calls -fno-reorder-blocks-and-partition)
set_target_properties(crashing_program PROPERTIES ENABLE_EXPORTS ON)
add_dependencies(diag_tests crashing_program)
target_compile_definitions(diag_tests PRIVATE CRASHING_PROGRAM="$<TARGET_FILE:crashing_program>")
