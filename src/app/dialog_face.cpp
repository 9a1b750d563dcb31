/*
 * Default console notice: one line on standard error, flushed at once.
 */
#include "app/dialog_face.h"

#include <cstdio>

namespace veliro {

void DialogFace::Tell(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

}  // namespace veliro
