/*
 * Composes the kernel's argument entries and appends them to a bounded vector. ArgWord builds one
 * entry on the stack and remembers an overflow instead of throwing; ArgVector::add turns that into
 * ArgVectorRefused when the entry is stored. The helpers below write option names as literals and
 * values as composed words, so the order of their calls is the order the kernel reads. Slot
 * numbers come from the vector's one counter, which makes that order decide the numbering too.
 */
#include "tmx/tmx_transform_interface.h"

#include <charconv>
#include <climits>
#include <cstring>

namespace tmx_2_99_122 {

// Appends all of s or nothing: at most 2047 characters fit beside the terminator. The overflow
// flag is never cleared, so a later piece that fits cannot make a truncated word acceptable.
ArgWord& ArgWord::text(const char* s) {
    const std::size_t n = std::strlen(s);
    if (len + n >= sizeof buf) {
        overflow = true;
        return *this;
    }
    std::memcpy(buf + len, s, n);
    len += n;
    buf[len] = '\0';
    return *this;
}

ArgWord& ArgWord::integer(int v) {
    // The end given to to_chars is one byte short of the buffer, which keeps room for the
    // terminator it does not write itself.
    const std::to_chars_result r = std::to_chars(buf + len, buf + sizeof buf - 1, v);
    if (r.ec != std::errc()) {
        overflow = true;
        return *this;
    }
    len = static_cast<std::size_t>(r.ptr - buf);
    buf[len] = '\0';
    return *this;
}

// A locale with a decimal comma would clash with the commas that separate values inside one entry;
// to_chars ignores the locale. For example, 2 becomes "2.000000".
ArgWord& ArgWord::real(double v) {
    // printf's "%f" in the C locale, including "nan" and "inf".
    const std::to_chars_result r = std::to_chars(buf + len, buf + sizeof buf - 1, v, std::chars_format::fixed, 6);
    if (r.ec != std::errc()) {
        overflow = true;
        return *this;
    }
    len = static_cast<std::size_t>(r.ptr - buf);
    buf[len] = '\0';
    return *this;
}

ArgVector::ArgVector(const char* where) : location(where) { add("tmx"); }

// Stores the pointer, not the characters, so the text must live as long as the vector. The
// hundredth entry is accepted and the next one throws.
void ArgVector::add(const char* literal) {
    if (count >= kCapacity) throw ArgVectorRefused(location, "argument vector exceeds its capacity of 100 entries\n");
    entries[static_cast<std::size_t>(count++)] = literal;
}

void ArgVector::add(const ArgWord& word) {
    if (word.overflowed() || storeUsed + word.size() + 1 > store.size())
        throw ArgVectorRefused(location, "argument text exceeds the argument vector's storage\n");
    char* text = store.data() + storeUsed;
    std::memcpy(text, word.c_str(), word.size() + 1);
    add(static_cast<const char*>(text));
    // The store advances only after the entry is in, so a refusal for lack of entries leaves the
    // used size as it was.
    storeUsed += word.size() + 1;
}

int ArgVector::addSlot() {
    const int n = nextSlot();
    add(ArgWord().slot(n));
    return n;
}

int ArgVector::addSlotPair() {
    const int n = nextSlot();
    // Reserves the second number. From a counter of 2 the entry is "@2@,@3@", 2 is returned and
    // the next slot is 4; without this call the next option would share slot 3.
    nextSlot();
    add(ArgWord().slot(n).text(",").slot(n + 1));
    return n;
}

std::vector<std::string> ArgVector::words() const {
    // Stops at count because the entries beyond it are null, and a string cannot be built from
    // null.
    return std::vector<std::string>(entries.begin(), entries.begin() + count);
}

// A window of 1000 with one oversampling step gives 1024, then 2048. Windows of 4 or less,
// negative ones included, start at 4.
int cfFftSize(int windowSize, int fftOversampling, const char* where) {
    long long n = 4;
    while (n < windowSize) n *= 2;
    // The 64-bit size can pass INT_MAX without wrapping, and the loop stops there, so a huge step
    // count cannot overflow it.
    for (int i = 0; i < fftOversampling && n <= INT_MAX; ++i) n *= 2;
    if (n > INT_MAX) throw ArgVectorRefused(where, "FFT size out of range\n");
    return static_cast<int>(n);
}

// Takes 28 of the vector's 100 entries, 29 with "-td_nosync", which has no value. extendedOutput
// is not written.
void addTransientArgs(const TransDetectParams& p, ArgVector& v) {
    if (p.nosync) v.add("-td_nosync");
    v.add("-td_hoff");
    v.addReal(p.hoff);
    v.add("-td_thresh");
    v.addReal(p.thresh);
    v.add("-td_G");
    v.addReal(p.G);
    v.add("-td_minren");
    v.addReal(p.minren);
    v.add("-td_minoff");
    v.addReal(p.minoff);
    v.add("-td_band");
    v.add(ArgWord().real(p.bandLow).text(",").real(p.bandHigh));
    v.add("-td_nument");
    v.addReal(p.nument);
    v.add("-td_mina");
    v.addReal(p.mina);
    v.add("-td_int");
    v.addInt(p.tdInt);
    v.add("-td_evstre");
    v.addInt(p.evstre);
    v.add("-td_his");
    v.addReal(p.his);
    v.add("-td_evexp");
    v.addReal(p.evexp);
    v.add("-td_durfac");
    v.addReal(p.durfac);
    v.add("-td_harmbd");
    // One entry with the integer first: the defaults give
    // "0,1.500000,-1.000000,1.000000,0.900000,0.000000".
    v.add(ArgWord()
              .integer(p.harmbd1)
              .text(",")
              .real(p.harmbd2)
              .text(",")
              .real(p.harmbd3)
              .text(",")
              .real(p.harmbd4)
              .text(",")
              .real(p.harmbd5)
              .text(",")
              .real(p.harmbd6));
}

void addVufArgs(const VufParams& p, ArgVector& v) {
    if (p.vuf < 0) {
        v.add("-Vuf");
        v.addReal(p.vuf);
    }
    v.add("-vu_nument");
    v.addReal(p.nument);
    v.add("-vu_rth");
    v.addReal(p.rth);
    v.add("-vu_fr");
    v.add(ArgWord().real(p.frLow).text(",").real(p.frHigh));
    v.add("-vu_fac");
    v.addReal(p.fac);
}

// Starting at slot 0 with f0max, scaling and Rd on, f0max gets 0, the rescale pair 1 and 2, the
// warp 3 and Rd 4. The envelope type and trueEnvParam are not written here.
void addEnvelopeArgs(const MA_EnvelopeParams& p, MeanEnv_Mode_E meanMode, bool useF0max, ArgVector& v,
                     int& f0maxSlot, int& lpcOrderSlot, int& rescaleSlot, int& rescaleSlot2, int& warpSlot,
                     int& rdSlot) {
    if (useF0max) {
        v.add("-envf0max");
        f0maxSlot = v.addSlot();
        lpcOrderSlot = -1;
        v.add("-envmo");
        v.addInt(p.envmo);
    } else {
        v.add("-lpcorder");
        lpcOrderSlot = v.addSlot();
        f0maxSlot = -1;
    }
    if (p.envp) {
        v.add("-envp");
        v.add("1");
    }
    if (p.envScaling) {
        // Any mode other than power and energy selects the maximum-likelihood option.
        v.add(meanMode == ME_POWER ? "-envscal-pw" : meanMode == ME_ENERGY ? "-envscal-en" : "-envscal-ml");
        rescaleSlot = v.addSlotPair();
        rescaleSlot2 = rescaleSlot + 1;
        v.add("-envwarp");
        warpSlot = v.addSlot();
    } else {
        rescaleSlot = rescaleSlot2 = warpSlot = -1;
    }
    if (p.envRd) {
        v.add("-envrd");
        rdSlot = v.addSlot();
    } else {
        rdSlot = -1;
    }
    if (p.glottalMarks) {
        v.add("-envglmrk");
        v.add("1");
        v.add("-envp");
        v.add("1");
    }
}

void addICPSArg(const ICPSParams& p, ArgVector& v, unsigned capacity, const char* errorWhere) {
    if (p.channelList.empty() || p.numChannels <= 1) return;
    ArgWord text;
    text.text("1500");
    for (int channel : p.channelList) {
        ArgWord item;
        item.text(",").integer(channel);
        // Checked before appending, with one byte for the terminator: channels 1 and 2 give
        // "1500,1,2", which needs a capacity of 9. A throw here leaves the vector untouched, since
        // "-icps" is added after the loop.
        if (text.size() + item.size() + 1 > capacity) {
            const std::string where = std::string(errorWhere) + "::";
            throw TMXError(where.c_str(), "interchannel string storage exhausted\n", eTMXError, -1);
        }
        text.text(item.c_str());
    }
    v.add("-icps");
    v.add(text);
}

}  // namespace tmx_2_99_122
