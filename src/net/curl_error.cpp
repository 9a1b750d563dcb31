/*
 * Translates each libcurl result into the internet library's error number that the launcher logs
 * and sets as its last error. Several curl codes share one number, and any code not listed falls
 * back to the internal error.
 */
#include "net/curl_error.h"

#include "platform/last_error.h"

namespace veliro::net {

DWORD LastErrorFromCurl(CURLcode code) noexcept {
  switch (code) {
    case CURLE_OK:
      // Success maps to ERROR_SUCCESS, which the session's callers take to mean that no specific
      // cause is known.
      return host::ERROR_SUCCESS;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return host::ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
      return host::ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
      return host::ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
      return host::ERROR_INTERNET_TIMEOUT;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
      return host::ERROR_INTERNET_SEC_CERT_ERRORS;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
      return host::ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_SEND_ERROR:
      return host::ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_BAD_CONTENT_ENCODING:
      return host::ERROR_HTTP_INVALID_SERVER_RESPONSE;
    // HttpSession::DriveUntil records this result itself when the options' stop request ends a
    // transfer, so a stopped job shows as an aborted operation.
    case CURLE_ABORTED_BY_CALLBACK:
      return host::ERROR_OPERATION_ABORTED;
    // HttpSession::DriveUntil also records this result when curl_multi_perform fails.
    case CURLE_OUT_OF_MEMORY:
      return host::ERROR_NOT_ENOUGH_MEMORY;
    default:
      return host::ERROR_INTERNET_INTERNAL_ERROR;
  }
}

}  // namespace veliro::net
