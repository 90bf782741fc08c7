#pragma once
// Module chains: one per channel, a source module first, then every module that reads the
// previous module's output frame. Chains share modules through refcnt_ptr, so a second input's
// chain can be joined into a main chain; a module lives as long as some chain holds it.
// Chains are built by the start-up thread and never change once the thread parts exist.

#include <deque>

#include "modules/module.h"

class Module_Patch {
public:
    Module_Patch() = default;
    Module_Patch(const Module_Patch&) = delete;
    Module_Patch& operator=(const Module_Patch&) = delete;
    ~Module_Patch();

    // Appends m; connects it to the last module's output when the chain is not empty.
    void push_back(Module* m);
    // Appends every module of o (o keeps its references); connects o's first module to this
    // chain's last output when both have modules.
    void push_back(const Module_Patch& o);

    std::deque<refcnt_ptr<Module>> modules;
    std::int32_t count = 0;
    bool connectOnPush = true;  // the thread parts refuse a chain without it
    bool trace = false;
};

Module_Patch* new_patch(Module* source);
// Pushes m with a trace message; a source module (role 2) is refused with a warning.
Module_Patch* push_module(Module_Patch* p, Module* m);
Module_Patch* pop_module(Module_Patch* p);
// Joins the second-input chain s into the main chain m through the mixer x. With
// alreadyJoined, s's modules already stand in an earlier channel's chain: only x is pushed.
Module_Patch* add_patch(Module* x, Module_Patch* s, Module_Patch* m, bool alreadyJoined);
void print_patch(Module_Patch* p);
void set_trace(Module_Patch* p);
void unset_trace(Module_Patch* p);
const char* version_patch();
