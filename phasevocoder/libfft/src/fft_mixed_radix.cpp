// Plan entries of the sizes that are not powers of two, over the mixed-radix drivers. The plan
// arrays double as scratch, so every work record carries its own copy of both plans (real and
// complex), prepared on its first acquisition.
#include "fft_global.h"
#include "netlib_fft.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace libfft_implementation
{

template <typename T, typename Base>
NetLibInfo<T, Base>::~NetLibInfo()
{
    for (Info* info : infos)
    {
        delete[] info->real_wsave;
        delete[] info->real_ifac;
        delete[] info->complex_wsave;
        delete[] info->complex_ifac;
        delete info;
    }
}

template <typename T, typename Base>
typename NetLibInfo<T, Base>::Info* NetLibInfo<T, Base>::acquire()
{
    for (Info* info : infos)
        if (!info->in_use)
        {
            info->in_use = true;
            return info;
        }
    infos.reserve(infos.size() + 1);
    auto info = std::make_unique<Info>();
    info->owner = this;
    struct Arrays
    {
        T* rw = nullptr;
        int* rf = nullptr;
        T* cw = nullptr;
        int* cf = nullptr;
        ~Arrays()
        {
            delete[] rw;
            delete[] rf;
            delete[] cw;
            delete[] cf;
        }
    } arrays;
    netlib::dffti<T>(this->size, arrays.rw, arrays.rf);
    netlib::zffti<T>(this->size, arrays.cw, arrays.cf);
    ++gPlansPrepared;
    info->real_wsave = std::exchange(arrays.rw, nullptr);
    info->real_ifac = std::exchange(arrays.rf, nullptr);
    info->complex_wsave = std::exchange(arrays.cw, nullptr);
    info->complex_ifac = std::exchange(arrays.cf, nullptr);
    info->in_use = true;
    infos.push_back(info.get());
    return info.release();
}

template <typename T, typename Base>
bool NetLibInfo<T, Base>::realdft(T* time, T* freq, int dir, Info* work)
{
    const int n = this->size;
    if (dir == 1)
    {
        if (freq != time)
            std::copy(time, time + n, freq);
        netlib::dfftf<T>(n, freq, work->real_wsave, work->real_ifac);
        return true;
    }
    if (dir == -1)
    {
        if (time != freq)
            std::copy(freq, freq + n, time);
        netlib::dfftb<T>(n, time, work->real_wsave, work->real_ifac);
        return true;
    }
    return false;
}

template <typename T, typename Base>
bool NetLibInfo<T, Base>::complexdft(T* time, T* freq, int dir, Info* work)
{
    const int n = this->size;
    if (dir == 1)
    {
        if (freq != time)
            std::copy(time, time + 2 * n, freq);
        netlib::zfftf<T>(n, freq, work->complex_wsave, work->complex_ifac);
        return true;
    }
    if (dir == -1)
    {
        if (time != freq)
            std::copy(freq, freq + 2 * n, time);
        netlib::zfftb<T>(n, time, work->complex_wsave, work->complex_ifac);
        return true;
    }
    return false;
}

template struct NetLibInfo<float, GlobalBase>;
template struct NetLibInfo<double, GlobalBase>;
template struct NetLibInfo<float, LocalBase>;
template struct NetLibInfo<double, LocalBase>;

} // namespace libfft_implementation
