// The core's names live in an inline namespace named after the arithmetic it
// is built on, so that one program can hold two cores side by side: the
// benchmarks build the same sources a second time over the x87 unit, as a
// reference, with PIRWEN_PATH=x87. Callers write pirwen::ParseNumber either way.
#pragma once

#if !defined(PIRWEN_PATH)
#define PIRWEN_PATH integer
#endif
