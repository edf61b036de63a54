// <windows.h> as every Windows file of the tool includes it: without the
// parts it never uses, and without the min and max macros, which would
// break std::min and std::max.
#ifndef BRIVALTO_PLATFORM_WINDOWS_PREAMBLE_WIN32_H_
#define BRIVALTO_PLATFORM_WINDOWS_PREAMBLE_WIN32_H_

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#endif  // BRIVALTO_PLATFORM_WINDOWS_PREAMBLE_WIN32_H_
