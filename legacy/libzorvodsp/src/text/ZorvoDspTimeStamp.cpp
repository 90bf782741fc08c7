/*
 * Turns a millisecond count into a local date and time text and splits character buffers into
 * tokens. TimeStamp rounds down to whole seconds, converts them with localtime_r and appends the
 * parts its flags ask for; CurrentTimeStamp feeds it the system clock. The platform name is a
 * fixed text, whatever the code runs on.
 */
#include "text/ZorvoDspTimeStamp.h"

#include <chrono>
#include <cstring>
#include <ctime>

namespace legacy {
namespace zorvodsp {

String TimeStamp(int64_t millisecondsSinceEpoch, bool date, bool time, bool letters, bool weekday,
                 bool underscores) {
    static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // Floor division so that times before 1970 still land on their own second.
    int64_t seconds = millisecondsSinceEpoch / 1000;
    // For -500 the division gives 0 with remainder -500, so this steps to -1, which is 23:59:59
    // UTC on the last day of 1969.
    if (millisecondsSinceEpoch % 1000 < 0) --seconds;
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) return String();
    const char* dateSeparator = underscores ? "_" : "/";
    const char* separator = underscores ? "_" : " - ";
    String stamp;
    if (date) {
        if (weekday && local.tm_wday >= 0 && local.tm_wday < 7) {
            stamp += kDays[local.tm_wday];
            stamp += separator;
        }
        stamp += String(local.tm_mday, "%02d");
        stamp += dateSeparator;
        // tm_mon counts from 0 and tm_year from 1900, hence the additions.
        stamp += String(local.tm_mon + 1, "%02d");
        stamp += dateSeparator;
        stamp += String(local.tm_year + 1900);
        if (time) stamp += separator;
    }
    if (time) {
        stamp += String(local.tm_hour, "%02d");
        stamp += letters ? "h" : ":";
        stamp += String(local.tm_min, "%02d");
        // Seconds appear only in the lettered form: "13h05m09s" against "13:05".
        if (letters) {
            stamp += "m";
            stamp += String(local.tm_sec, "%02d");
            stamp += "s";
        }
    }
    return stamp;
}

String CurrentTimeStamp(bool date, bool time, bool letters, bool weekday, bool underscores) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return TimeStamp(std::chrono::duration_cast<std::chrono::milliseconds>(now).count(), date, time, letters,
                     weekday, underscores);
}

String GetPlatformName() { return String("Windows"); }

void Tokenize(std::vector<String>& tokens, char* buffer, const char* delimiters) {
    tokens.clear();
    if (buffer == nullptr || delimiters == nullptr) return;
    char* state = nullptr;
    // strtok_r gets the buffer once, then null to go on from state. It writes a NUL after each
    // token and skips runs of delimiters, so no empty token appears.
    for (char* token = strtok_r(buffer, delimiters, &state); token != nullptr;
         token = strtok_r(nullptr, delimiters, &state))
        tokens.emplace_back(token);
}

}  // namespace zorvodsp
}  // namespace legacy
