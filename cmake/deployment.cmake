# Deployment data of the launcher: the built-in launch parameters, the portal pages and the P2P
# helper's endpoints. Packagers set these cache variables; the defaults have the right form and
# point nowhere real. For demos and tests the whole launch parameter string can be replaced at run
# time with the host option --launch-params=<string> or VELIRO_LAUNCH_PARAMS.

set(VELIRO_LAUNCH_TOKEN
  [[/i:"0123456789abcdef0123456789abcdef01234567" /r:1234567 /O /u:7654321 /m:"P"]]
  CACHE STRING "Launch-argument token: /i:\"<40 characters>\" /r:<7 digits> /O /u:<7 digits> /m:\"P\"")
set(VELIRO_GAME_CODE "401107" CACHE STRING "Game code of the built-in launch parameters")
set(VELIRO_CONFIG_URL "https://content.zantor-games.example/launcherdata/live/config_live.ini"
  CACHE STRING "Launcher configuration URL (HTTPS, path /launcherdata/live/config_live.ini)")
set(VELIRO_PORTAL_URL_KORU "http://veliro.zantor-games.example/main"
  CACHE STRING "The publisher's game page (HTTP, path /main), opened on a start without the portal marker")
set(VELIRO_PORTAL_URL_LINEPOD "https://game.linepod.example/veliro"
  CACHE STRING "The game's page on the partner channel (HTTPS), opened for LinePOD launchers")
set(VELIRO_P2P_DOMAIN_MAKER "orlune.example" CACHE STRING "Code-base maker's domain for the P2P helper")
set(VELIRO_P2P_DOMAIN_PARTNER "zantor-games.example" CACHE STRING "Partner portal's domain for the P2P helper")
set(VELIRO_P2P_URL_MAKER "https://img.orlune.example/weblauncher/P2PClient/orlune"
  CACHE STRING "P2P configuration URL for the maker's domain")
set(VELIRO_P2P_URL_PARTNER "https://img.orlune.example/weblauncher/P2PClient/zantor"
  CACHE STRING "P2P configuration URL for the partner's domain")

# The program's file and product version "a.b.c.d", from the project's version.
set(VELIRO_FILE_VERSION_TWEAK ${PROJECT_VERSION_TWEAK})
if(NOT VELIRO_FILE_VERSION_TWEAK)
  set(VELIRO_FILE_VERSION_TWEAK 0)
endif()
set(VELIRO_FILE_VERSION
  "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${VELIRO_FILE_VERSION_TWEAK}"
  CACHE INTERNAL "File and product version of the launcher program")

# Raw string literals keep the quotes of the token as they are.
configure_file(${CMAKE_CURRENT_LIST_DIR}/deployment_values.h.in
  ${CMAKE_BINARY_DIR}/generated/base/deployment_values.h @ONLY)

# The diagnostics FTP server that receives crash reports.
# The default keeps an unconfigured build from sending reports anywhere but this machine.
set(VELIRO_DIAG_FTP_SERVER "127.0.0.1" CACHE STRING "Diagnostics FTP server, IPv4 address in dotted decimal form")
set(VELIRO_DIAG_FTP_PORT "6010" CACHE STRING "Diagnostics FTP server port")
set(VELIRO_DIAG_FTP_USER "crashreporter" CACHE STRING "FTP user name for crash reports")
set(VELIRO_DIAG_FTP_PASSWORD "change-me-now" CACHE STRING "FTP password for crash reports")
configure_file(${CMAKE_CURRENT_LIST_DIR}/crash_upload_values.h.in
  ${CMAKE_BINARY_DIR}/generated/diag/crash_upload_values.h @ONLY)
