#pragma once

// Start-up phases for the start-up benchmark: with MENSALO_REPORT_FIRST_FRAME=1 in the
// environment each call prints "mensalo: phase <name> <monotonic microseconds>" on stdout, so
// that the benchmark can tell where the time before the first frame goes. Otherwise it does
// nothing.
#ifdef __cplusplus
extern "C" {
#endif

__attribute__((visibility("default"))) void mensalo_report_startup_phase(const char* name);

#ifdef __cplusplus
}
#endif
