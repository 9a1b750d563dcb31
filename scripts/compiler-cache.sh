# Sourced by the build scripts: a compiler cache, where the machine has one, makes rebuilds of
# unchanged files free. CMake reads these variables when it configures a build folder first.
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
fi
