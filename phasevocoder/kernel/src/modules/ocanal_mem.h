#pragma once
// Ocanal_Mem: the end of a channel's chain when the caller reads the samples from memory. Each
// instance stores its channel's samples into the handle's outputBuffer; the last channel's
// instance sizes the buffer, marks the end of the data and counts the delivered frames.

#include "modules/module.h"

class Ocanal_Mem : public Module {
public:
    Ocanal_Mem(Globals* g, std::int32_t channel);
    DataFrame* connect(DataFrame* in) override;
    // 0, or -1 at the end of the data.
    std::int32_t run(bool) override;
    void print() override;
    void reset() override;

private:
    bool isLastChannel() const;
};

Ocanal_Mem* new_ocanal_mem(Globals* g, std::int32_t channel);
const char* version_ocanalmem();
