# The language modules are built beside the launcher program, where their suite loads them.
if(TARGET app_tests)
  add_dependencies(app_tests veliro_language_modules)
endif()
