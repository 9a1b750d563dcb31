#pragma once
// The launcher's three-digit error codes: the one currency between steps, actions and jobs, and
// what the user sees (through the message table) when one of them fails. 300s configuration, 400s
// download, 500s install, 600s patch and start, 700s start and add-on, 800 a job that died,
// 801-805 file check. Codes 101-198 that reach the window are the system's own error numbers.

namespace veliro {

inline constexpr int ERROR_NONE = 0;

// Configuration and the steps around it.
inline constexpr int ERROR_CALLBACK_CREATE = 301;      // the job handler could not be made
inline constexpr int ERROR_THREAD_CREATE = 302;        // the worker thread could not be started
inline constexpr int ERROR_CONFIG_NO_URL = 303;        // the launch parameters name no configuration
inline constexpr int ERROR_CONFIG_FETCH = 304;         // the configuration did not arrive
inline constexpr int ERROR_CONFIG_NO_UI_URL = 305;     // the configuration names no page
inline constexpr int ERROR_CONFIG_UNEXPECTED = 306;    // unknown failure during configuration
inline constexpr int ERROR_SETTING = 306;              // the setting step failed
inline constexpr int ERROR_PACKAGE_LIST_FETCH = 307;   // the package list did not arrive

// Sizes, disk space and the package download.
inline constexpr int ERROR_SIZE_NO_SESSION = 400;      // no internet session for a size query
inline constexpr int ERROR_SIZE_NOT_OPENED = 401;      // the file's URL did not open
inline constexpr int ERROR_SIZE_STATUS = 402;          // the size query answered other than 200
inline constexpr int ERROR_SIZE_STATUS_QUERY = 403;    // the size query's status could not be read
inline constexpr int ERROR_TOTAL_SIZE_ZERO = 404;      // nothing could be sized, or all is empty
inline constexpr int ERROR_DISK_SPACE = 405;           // free space is not more than twice the total
inline constexpr int ERROR_DISK_SPACE_QUERY = 406;     // the install drive's free space is unknown
inline constexpr int ERROR_DOWNLOAD_FAILED = 407;      // a package download failed
inline constexpr int ERROR_NO_DOWNLOAD_QUEUE = 408;    // the download job has no queue
inline constexpr int ERROR_QUEUE_NO_TARGET = 409;      // the queue gave no target
inline constexpr int ERROR_LOCAL_FILE = 410;           // a local file cannot be created or opened
inline constexpr int ERROR_NO_FILE_SIZE = 411;         // the server gave no size for a file
inline constexpr int ERROR_RANGE_REQUEST = 412;        // a ranged request failed before its body
inline constexpr int ERROR_QUEUE_EMPTY = 413;          // the download queue is empty
inline constexpr int ERROR_RANGE_BODY = 414;           // a ranged request failed in its body

// Install.
inline constexpr int ERROR_INSTALL_UNKNOWN = 500;      // unknown failure during the install
inline constexpr int ERROR_CONFIG_FLAVOUR_FETCH = 501; // a flavour file of the configuration did not arrive
inline constexpr int ERROR_INSTALL_FOLDER = 501;       // the install folder is empty
inline constexpr int ERROR_PACKAGE_NAME = 502;         // a package name in the list is empty
inline constexpr int ERROR_INSTALL_PROGRAM = 503;      // the install program cannot be loaded

// Patch and game start.
inline constexpr int ERROR_INSTALL_PATH = 600;         // the client's install folder is unknown
inline constexpr int ERROR_GAME_START = 600;           // the game program could not be started
inline constexpr int ERROR_PATCH_NO_SESSION = 601;     // no internet session for the patch list
inline constexpr int ERROR_PATCH_COMMAND = 602;        // a patch command failed
inline constexpr int ERROR_PATCH_LIST_NOT_OPENED = 603;
inline constexpr int ERROR_PATCH_LIST_LOCAL_FILE = 604;
inline constexpr int ERROR_PATCH_LIST_STATUS = 605;
inline constexpr int ERROR_PATCH_LIST_INCOMPLETE = 606;
inline constexpr int ERROR_ADDON_INIT = 607;           // the add-on module did not initialise
inline constexpr int ERROR_VERSION_FILE = 608;         // the server's version file did not arrive
inline constexpr int ERROR_MERGE = 609;                // patching and merging failed
inline constexpr int ERROR_ADDON_LOAD = 610;           // the add-on module did not load
inline constexpr int ERROR_CLIENT_RUNNING = 611;       // the game client is running
inline constexpr int ERROR_PATCH_FAILED = 612;         // a file still needs an update after its command

// Game start and the add-on program.
inline constexpr int ERROR_GAME_RUN = 700;
inline constexpr int ERROR_ADDON_PROGRAM = 701;
inline constexpr int ERROR_NO_EXECUTE_PATH = 702;      // authentication information is missing

// Jobs and the file check.
inline constexpr int ERROR_JOB_FAULT = 800;            // a job died of a fault
inline constexpr int ERROR_CHECK_LIST_NOT_OPENED = 801;
inline constexpr int ERROR_CHECK_LIST_LOCAL_FILE = 802;
inline constexpr int ERROR_CHECK_LIST_STATUS = 803;
inline constexpr int ERROR_CHECK_LIST_STATUS_QUERY = 804;
inline constexpr int ERROR_CHECK_COMMAND = 805;        // a check command failed; shown with the file

// Result codes of the window status record that are not errors.
inline constexpr int RESULT_GAME_STARTED = 200;       // also the record's value until a result is set
inline constexpr int RESULT_DIALOG_NOT_READY = 300;   // the window was not initialised when skinned

}  // namespace veliro
