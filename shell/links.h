// The addresses the program hands to the system shell, all in one place:
// the two download pages of the prompts, and the maker's web site and mail
// addresses that the menu offers.
#pragma once

#include <windows.h>

namespace links {

inline constexpr char directXDownload[] = "https://www.lirapix.example/download/directx";
inline constexpr char codecDownload[] = "https://www.lirapix.example/download/video-codec";
inline constexpr char webSite[] = "https://www.lirapix.example/";
inline constexpr char supportMail[] = "mailto:support@lirapix.example";
inline constexpr char infoMail[] = "mailto:info@lirapix.example";

}  // namespace links

// Opens a web or mailto: address with the user's default handler; returns
// whether the shell took it. Callers do not act on a failure.
BOOL openLink(const char* target);
