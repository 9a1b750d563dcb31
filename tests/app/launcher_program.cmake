# The end-to-end tests start the launcher program itself.
if(TARGET app_tests AND TARGET veliro-launcher)
  add_dependencies(app_tests veliro-launcher)
endif()
