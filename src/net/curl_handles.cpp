#include "net/curl_handles.h"

namespace veliro::net {

void EnsureCurlInitialised() {
  // A function-local static runs the set-up exactly once, even when threads race to it.
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)initialised;
}

}  // namespace veliro::net
