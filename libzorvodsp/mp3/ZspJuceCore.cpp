// JUCE's core module, on which its MP3 decoder stands (streams, arrays, memory helpers).
#include <juce_core/juce_core.cpp>
