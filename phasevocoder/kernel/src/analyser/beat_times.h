#pragma once
// Beat positions for the transient detection ("-td_beatpos"): a text of times in seconds, separated
// by white space, '#' starting a comment that runs to the end of the line.

#include <istream>
#include <vector>

enum class BeatTimesStatus { kOk, kNotANumber, kNotIncreasing };

// Reads every time of the text into times (emptied first); stops at the first fault: a word that
// is not a number, or a time that is not finite or not later than the one before.
BeatTimesStatus parseBeatTimes(std::istream& in, std::vector<double>& times);
