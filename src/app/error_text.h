#pragma once
// The launcher's three-digit error codes and the texts the user sees for them.

#include <string>

namespace veliro {

// The message number that explains an error code: 177-183 for 301-307, 184-198 for 400-414,
// 199-202 for 500-503, 203-214 for 600-611, 229 for 612, 215-217 for 700-702, 218-221 for 801-804,
// and 175 ("unknown error") for 800 and every code the table lacks.
int ErrorStringId(int code) noexcept;

// The text of an error box for a code: "(%d)\n%s" with the code and either the system's message
// for it (codes 101-198 are system error codes; "FormatMessage Native Error" when the system has
// none) or the localized text of ErrorStringId.
std::string GetErrorText(int code);

// How a failed run ended, for the console: the code and its text, one line for each line of the
// message ("The launcher stopped with error 305:" and the explanation below it). Code 0 is a run
// that ended without an error of its own (the user closed the window, a step ended silently).
std::string FailureReport(int code);

}  // namespace veliro
