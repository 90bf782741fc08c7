#pragma once
// P_handle: the handle of one running kernel instance as the library's callers hold it; the base
// of Globals. It keeps what is exchanged with the caller while the network runs.

#include <string>

class P_handle {
public:
    P_handle(int, const char*) {}
    P_handle(const P_handle&) = delete;
    P_handle& operator=(const P_handle&) = delete;
    ~P_handle() = default;

    int reserved = 0;
    double position = 0;        // progress as a fraction (library progress callback)
    bool statusFlag = false;    // progress reported since the last processing call
    std::string statusMessage;  // progress text for the library's caller
};
