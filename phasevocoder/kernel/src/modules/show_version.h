#pragma once
// The version banner and the identification texts of the kernel's units (nothing calls the
// latter; they identify a built product).

#define TMX_VERSION "2.99.122"

void show_version();
// "Mmm dd yyyy hh:mm:ss" of the build.
const char* get_compile_date_time();

const char* version_show_version();
const char* version_langmessages();
const char* version_brkpoint();
const char* version_horloge();
const char* version_util();
const char* window_version();
const char* bpf_get_version();
