/*
 * Runs FTP requests for the crash-report upload over a single libcurl easy handle. Connect stores
 * the server, user, password and port, and Reconnect logs in with them. Every public operation
 * first calls EnsureConnected, which logs in again whenever the handle has been dropped. Each
 * request starts with PrepareRequest, which resets the handle and reapplies the shared options.
 * Perform drops the handle after the failures listed in LosesConnection. Upload builds the remote
 * folder tree, reads the remote size from a listing when resuming, and then stores the file with
 * SendFile. The m_stop flag is shared with the progress callback, so Cancel or Disconnect can
 * abort a running transfer.
 */
#include "diag/ftp_client.h"

#include <algorithm>
#include <memory>

#include "base/launcher_folder.h"
#include "diag/ftp_path.h"
#include "platform/files.h"

namespace veliro {
namespace {

// libcurl write callback that collects a listing into a std::string. It returns the full byte
// count because libcurl aborts the transfer on any other value.
size_t AppendToString(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// libcurl read callback for uploads. A negative read from the file becomes CURL_READFUNC_ABORT,
// and a read of 0 tells libcurl the upload has ended.
size_t ReadFromFile(char* buffer, size_t size, size_t count, void* source) {
  const std::int64_t read = static_cast<host::File*>(source)->Read(buffer, size * count);
  return read < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(read);
}

// A nonzero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, which LosesConnection
// counts as a lost connection, so a cancelled client reconnects on its next operation.
int AbortWhenStopped(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

// Failures after which the control connection cannot be trusted: the client goes back to "not
// connected" and the next operation logs in afresh.
bool LosesConnection(CURLcode result) {
  // Any code not listed here, such as a refused quote command, keeps the handle and its control
  // connection for the next request.
  switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_UPLOAD_FAILED:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_LOGIN_DENIED:
    case CURLE_ABORTED_BY_CALLBACK:
      return true;
    default:
      return false;
  }
}

// Replies by which a server says it does not know a command, as opposed to refusing the folder.
bool IsUnknownCommand(long reply) { return reply == 500 || reply == 502 || reply == 504; }

}  // namespace

CFtpClient::CFtpClient() { net::EnsureCurlInitialised(); }

CFtpClient::~CFtpClient() { Disconnect(); }

bool CFtpClient::Connect(std::string_view server, std::string_view user, std::string_view password,
                         std::uint32_t port, bool utf8Names, bool passive) {
  Disconnect();
  // Disconnect has just set m_stop, so it is cleared before the stored parameters are replaced.
  m_stop = false;
  m_server = server;
  m_user = user;
  m_password = password;
  m_port = port;
  m_utf8Names = utf8Names;
  m_passive = passive;
  return Reconnect();
}

void CFtpClient::Disconnect() {
  m_stop = true;
  m_connection.reset();
}

bool CFtpClient::Reconnect() {
  m_connection.reset();
  // A missing parameter (empty server, user or password, or port 0) leaves the handle null, so
  // IsConnected stays false and every operation fails.
  if (m_server.empty() || m_user.empty() || m_password.empty() || m_port == 0) return false;
  m_connection.reset(curl_easy_init());
  if (!m_connection) return false;
  m_stop = false;
  PrepareRequest();
  // A body-less request for the root folder makes libcurl connect, log in and enter "/" without
  // listing it, which proves the login worked.
  curl_easy_setopt(m_connection.get(), CURLOPT_URL, Url("/", true).c_str());
  curl_easy_setopt(m_connection.get(), CURLOPT_NOBODY, 1L);
  if (curl_easy_perform(m_connection.get()) != CURLE_OK) {
    m_connection.reset();
    return false;
  }
  return true;
}

std::string CFtpClient::Url(std::string_view normalisedPath, bool folder) const {
  std::string url = "ftp://" + m_server + ":" + std::to_string(m_port);
  std::string_view rest = normalisedPath;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
    if (segment.empty()) continue;
    std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_easy_escape(m_connection.get(), segment.data(), static_cast<int>(segment.size())), &curl_free);
    url += '/';
    url += escaped ? escaped.get() : "";
  }
  if (folder) url += '/';
  return url;
}

void CFtpClient::PrepareRequest() {
  CURL* easy = m_connection.get();
  curl_easy_reset(easy);
  // Some timeouts take whole seconds, so the value is rounded up with a minimum of 1: 30000 ms
  // gives 30, 1500 ms gives 2 and 0 ms gives 1.
  const long seconds = std::max<long>(1, static_cast<long>((m_timeout.count() + 999) / 1000));
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
  // No signals are used for timeouts, because signal-based timeouts do not work reliably with
  // several threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_USERNAME, m_user.c_str());
  curl_easy_setopt(easy, CURLOPT_PASSWORD, m_password.c_str());
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_timeout.count()));
  curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
  curl_easy_setopt(easy, CURLOPT_ACCEPTTIMEOUT_MS, static_cast<long>(m_timeout.count()));
  // A transfer that moves fewer than 1 byte per second for `seconds` seconds fails with a timeout.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, seconds);
  if (!m_passive) curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");
  // Progress must be switched on; otherwise the callback that watches m_stop is never called.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &AbortWhenStopped);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &m_stop);
}

CURLcode CFtpClient::Perform() {
  const CURLcode result = curl_easy_perform(m_connection.get());
  if (LosesConnection(result)) m_connection.reset();
  return result;
}

bool CFtpClient::SendCommand(const std::string& command) {
  PrepareRequest();
  // CurlList owns the command list and keeps it alive until Perform has returned.
  net::CurlList commands(curl_slist_append(nullptr, command.c_str()));
  curl_easy_setopt(m_connection.get(), CURLOPT_URL, Url("/", true).c_str());
  curl_easy_setopt(m_connection.get(), CURLOPT_NOBODY, 1L);
  // Quote commands run after login. Because NOBODY suppresses the transfer, the command is the
  // request's only effect. A refused command gives CURLE_QUOTE_ERROR, which keeps the connection.
  curl_easy_setopt(m_connection.get(), CURLOPT_QUOTE, commands.get());
  return Perform() == CURLE_OK;
}

bool CFtpClient::ListDirectory(std::string_view directory, FtpListing& listing) {
  listing.clear();
  if (!EnsureConnected()) return false;
  const std::string normalised = NormaliseFtpPath(directory);
  // MLSD is tried first. LIST is tried only when the server replies that it does not know MLSD.
  for (const char* command : {"MLSD", "LIST"}) {
    // The failed MLSD attempt may have dropped the handle, so the connection is checked again
    // before LIST.
    if (!EnsureConnected() || m_stop) return false;
    std::string text;
    PrepareRequest();
    curl_easy_setopt(m_connection.get(), CURLOPT_URL, Url(normalised, true).c_str());
    curl_easy_setopt(m_connection.get(), CURLOPT_CUSTOMREQUEST, command);
    curl_easy_setopt(m_connection.get(), CURLOPT_WRITEFUNCTION, &AppendToString);
    curl_easy_setopt(m_connection.get(), CURLOPT_WRITEDATA, &text);
    const CURLcode result = Perform();
    if (result == CURLE_OK) {
      listing = command == std::string_view("MLSD") ? ParseMlsdListing(text) : ParseUnixListing(text);
      return true;
    }
    long reply = 0;
    // If Perform dropped the handle, the reply stays 0, which is not an unknown-command reply, so
    // the loop ends with false.
    if (m_connection) curl_easy_getinfo(m_connection.get(), CURLINFO_RESPONSE_CODE, &reply);
    if (!IsUnknownCommand(reply)) return false;
  }
  return false;
}

int CFtpClient::DirectoryExists(std::string_view directory) {
  const std::string normalised = NormaliseFtpPath(directory);
  if (normalised == "/") return 1;
  if (normalised.empty()) return -1;
  if (!EnsureConnected()) return 0;
  FtpListing listing;
  // For "/a/b", the folder "/a" is listed and "b" is looked up in it. A failed listing gives -1
  // because existence cannot be decided.
  if (!ListDirectory(FtpParentDirectory(normalised), listing)) return -1;
  const auto entry = listing.find(FtpFileName(normalised));
  return entry != listing.end() && entry->second.isDirectory ? 1 : 0;
}

int CFtpClient::CreateDirectoryTree(std::string_view directory) {
  if (!EnsureConnected()) return -1;
  const std::string normalised = NormaliseFtpPath(directory);
  if (normalised.empty() || normalised.find('/') == std::string::npos) return -1;
  if (DirectoryExists(normalised) == 1) return 1;
  for (std::size_t slash = normalised.find('/'); slash != std::string::npos;
       slash = normalised.find('/', slash + 1)) {
    const std::string prefix = normalised.substr(0, slash);
    // For "/a/b/c", the prefixes tried are "", "/a" and "/a/b"; the empty prefix returns -1 and is
    // never created. Only a prefix reported missing (0) gets an MKD, and a failed lookup (-1) goes
    // on without one.
    if (DirectoryExists(prefix) == 0 && !SendCommand("MKD " + prefix)) return 0;
    if (m_stop) return 0;
  }
  // The last folder is always created here, so the result of this MKD is the result of the whole
  // call.
  return SendCommand("MKD " + normalised) ? 1 : 0;
}

bool CFtpClient::GetRemoteFileSize(std::string_view remotePath, std::uint64_t& size) {
  size = 0;
  const std::string normalised = NormaliseFtpPath(remotePath);
  FtpListing listing;
  if (!ListDirectory(FtpParentDirectory(normalised), listing)) return false;
  const auto entry = listing.find(FtpFileName(normalised));
  if (entry == listing.end() || entry->second.isDirectory) return false;
  size = entry->second.size;
  return true;
}

bool CFtpClient::Upload(std::string_view localPath, std::string_view remotePath, bool resume) {
  if (!EnsureConnected()) return false;
  // A path containing a backslash is used as given; any other path is resolved through
  // LauncherFilePath.
  const std::string local = localPath.find('\\') == std::string_view::npos
                                ? LauncherFilePath(localPath)
                                : std::string(localPath);
  const std::string remote = NormaliseFtpPath(remotePath);
  // The remote parent folder must exist before storing. A failure to create it ends the upload.
  if (remote != "/" && CreateDirectoryTree(FtpParentDirectory(remote)) != 1) return false;

  std::uint64_t offset = 0;
  // If the size cannot be read, offset stays 0 and the whole file is uploaded.
  if (resume) GetRemoteFileSize(remote, offset);

  auto file = host::File::Open(local, host::File::Mode::Read);
  if (!file) return false;
  const auto length = file->Size();
  // An empty optional means the local size could not be read, so nothing is sent.
  if (!length) return false;
  // A remote copy at least as long as ours was finished by an earlier attempt.
  if (offset > 0 && offset >= *length) return true;

  const std::string url = Url(remote, false);
  if (offset > 0) {
    // The seek makes the read callback continue from where the remote copy ends.
    if (!EnsureConnected() || !file->Seek(offset)) return false;
    const CURLcode resumed = SendFile(url, *file, offset, *length);
    if (resumed == CURLE_OK) return true;
    // Only a refused restart falls back to the whole file; a dropped connection leaves the part
    // on the server for the next attempt.
    if (resumed != CURLE_QUOTE_ERROR) return false;
  }
  // The fallback rereads the file from its start and stores it whole, over a fresh connection if
  // the last one was dropped.
  return EnsureConnected() && file->Seek(0) && SendFile(url, *file, 0, *length) == CURLE_OK;
}

CURLcode CFtpClient::SendFile(const std::string& url, host::File& file, std::uint64_t offset,
                              std::uint64_t length) {
  PrepareRequest();
  CURL* easy = m_connection.get();
  net::CurlList restart;
  if (offset > 0) {
    // Sent right before the store command, after the binary type is set.
    restart.reset(curl_slist_append(nullptr, ("REST " + std::to_string(offset)).c_str()));
    curl_easy_setopt(easy, CURLOPT_PREQUOTE, restart.get());
  }
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, static_cast<long>(kUploadChunk));
  // Only the remaining part is announced: a 1000-byte file resumed at offset 400 announces 600
  // bytes.
  curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(length - offset));
  curl_easy_setopt(easy, CURLOPT_READFUNCTION, &ReadFromFile);
  // The file is passed by address. This is valid because Perform finishes the transfer before
  // SendFile returns.
  curl_easy_setopt(easy, CURLOPT_READDATA, &file);
  return Perform();
}

}  // namespace veliro
