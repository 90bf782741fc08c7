// Tests only: forgets the binding and binds to the container class of another name from then on
// (so that one test process can see the binding without a container, with an incomplete one and
// bound). Main thread, with no forwarder running.
#pragma once

namespace pvmax {

void teskBindingResetForTesting(const char* containerClass);

} // namespace pvmax
