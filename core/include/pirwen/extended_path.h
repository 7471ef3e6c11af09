// Which of the two paths of the extended arithmetic this build uses. The
// core's names live in an inline namespace named after the path, so that one
// program can hold both cores side by side (the benchmarks compare them);
// callers write pirwen::ParseNumber either way.
#pragma once

#if !defined(PIRWEN_PORTABLE_EXTENDED) && (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define PIRWEN_X87_EXTENDED 1
#define PIRWEN_PATH x87
#else
#define PIRWEN_PATH portable
#endif
