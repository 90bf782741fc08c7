// Text form of binary OSC 1.0 packets, for printing "FullPacket" messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace maxhost {

// Appends one line per message of the packet (bundles are walked in order, nested ones too):
// the address, then each argument's text, separated by spaces. False with `error` set when the
// packet is malformed; the lines decoded before the fault are kept.
bool oscPacketToText(const std::uint8_t* data, std::size_t size, std::vector<std::string>& lines,
                     std::string& error);

// Argument texts: integers in decimal; floats with at most 6 significant digits, or with six
// decimals when that would need an exponent; strings in double quotes (inner double quotes
// become spaces, line feeds \n); true and false; other types (blobs...) empty.
std::string oscFloatText(double value);

} // namespace maxhost
