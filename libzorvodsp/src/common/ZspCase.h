// Exact or ASCII-folded matching, taken by the searching and comparing operations of texts.
#pragma once

#include <cstdint>

namespace zsp
{

enum class Case : std::int32_t
{
    Sensitive = 0,   // bytes compare exactly
    Insensitive = 1, // bytes compare after ASCII case folding (any value other than 0 acts so)
};

} // namespace zsp
