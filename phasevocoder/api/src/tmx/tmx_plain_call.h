// The plain functions' guard: no exception leaves them; it becomes their failure result and the
// last-error text (tmx::getErrorMessage).
#pragma once

#include <exception>

#include "tmx/tmxlib.h"

namespace tmx_2_99_122 {

template <class R, class F>
R plainCall(R failure, F call) {
    try {
        return call();
    } catch (const std::exception& e) {
        setErrorMessage(e.what());
    } catch (...) {
        setErrorMessage("unknown exception in the phase-vocoder interface");
    }
    return failure;
}

template <class F>
void plainCallVoid(F call) {
    try {
        call();
    } catch (const std::exception& e) {
        setErrorMessage(e.what());
    } catch (...) {
        setErrorMessage("unknown exception in the phase-vocoder interface");
    }
}

}  // namespace tmx_2_99_122
