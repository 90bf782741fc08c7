#include "spectral/cross_mix.h"

#include "frames/connexion.h"
#include "tmx/messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tmx_internal
{
namespace
{

constexpr float kEps = 1.1920929e-7f;

// Codes and phases dropped: no input dominates.
void dropPhaseData(DataFrame* out, int psLength)
{
    out->mPhaseLock.resize(psLength);
    out->mPhaseLock.fill(0);
    for (int i = 0; i < out->mPha.size(); ++i)
        out->mPha[i] = 0.0f;
    out->mChanLock.clear();
}

// Copies the dominant input's region codes into out, keeping a share o of each flank.
void narrowRegions(const DataFrame* d, DataFrame* out, float o, double threshold)
{
    const auto& ps = d->mPhaseLock;
    auto& dst = out->mPhaseLock;
    auto& mask = out->mTransBins;
    int leftStart = -1, rightStart = -1;
    bool seen = false, afterCentre = false;

    auto flushLeft = [&](int end) {
        if (leftStart < 0)
            return;
        const float thr = std::nearbyint(static_cast<float>(ps[leftStart]) * o);
        int j = leftStart;
        for (; j < end && ps[j] > thr; ++j)
            dst[j] = 0;
        for (; j < end; ++j)
            dst[j] = ps[j];
        leftStart = -1;
    };
    auto flushRight = [&](int end) {
        if (rightStart < 0)
            return;
        const float thr = std::nearbyint(static_cast<float>(ps[end - 1]) * o);
        int j = rightStart;
        for (; j < end && ps[j] >= thr; ++j)
            dst[j] = ps[j];
        for (; j < end; ++j)
            dst[j] = 0;
        rightStart = -1;
    };

    const int len = ps.size();
    for (int i = 0; i < len; ++i)
    {
        if (!mask.empty() && i < mask.size() && mask[i] && i < d->mAmp.size() && d->mAmp[i] <= threshold)
            mask[i] = false;
        const int c = ps[i];
        if (c > 0)
        {
            flushRight(i);
            if (leftStart < 0)
                leftStart = i;
            afterCentre = false;
        }
        else if (c == 0)
        {
            flushRight(i);
            flushLeft(i);
            dst[i] = 0;
            afterCentre = true;
        }
        else
        {
            if (!seen || leftStart >= 0)
            {
                std::fprintf(stderr, "mixercross 2 : phase coding error center missing: %d end %d\n", i,
                             d->mPha.size() - 1);
                MessageDie("\n*** ERROR: %s\n", LookupMessage("mixer:mixercross2"));
            }
            if (afterCentre)
                rightStart = i;
            afterCentre = false;
        }
        seen = true;
    }
    flushRight(len);
}

} // namespace

void crossMix(const DataFrame* in1, const DataFrame* in2, DataFrame* out, float ampConst1, float ampConst2,
              float phaseConst1, float phaseConst2, float coFactor, float amp2Exp, float spsScale)
{
    // 1. Amplitudes.
    for (int i = 0; i < out->mAmp.size(); ++i)
    {
        const float a1 = in1->mAmp[i], a2 = in2->mAmp[i];
        const float k = std::fabs(amp2Exp - 1.0f) < 1.1920929e-6f ? a1 * a2 : std::pow(a1 * a2, amp2Exp);
        out->mAmp[i] = ampConst1 * a1 + ampConst2 * a2 + coFactor * k;
    }
    if (in2->mAmp.size() != 1)
        out->mAmp.setColumn(in2->mAmp.isColumn());

    // 2. Frequencies.
    out->mFre.resize(in2->mFre.size());
    out->mFre.setColumn(in2->mFre.isColumn());
    for (int i = 0; i < in2->mFre.size(); ++i)
        out->mFre[i] = phaseConst1 * in1->mFre[i] + phaseConst2 * in2->mFre[i];

    // 3. Phases and phase-synchronisation data.
    if ((in1->mCode & 0x1F00) == 0x800 && phaseConst1 + phaseConst2 > kEps)
    {
        const int psLength = std::max(in1->mPhaseLock.size(), in2->mPhaseLock.size());
        out->mPhaseLock.resize(psLength);
        float g = phaseConst1 / (phaseConst1 + phaseConst2);
        const float h = 1.0f - spsScale;
        const DataFrame* d = nullptr;
        if (g > h)
            d = in1;
        else if (spsScale > g)
        {
            d = in2;
            g = 1.0f - g;
        }
        if (!d)
        {
            dropPhaseData(out, psLength);
        }
        else
        {
            for (int i = 0; i < out->mPha.size() && i < d->mPha.size(); ++i)
                out->mPha[i] = d->mPha[i];
            out->mPha.setColumn(d->mPha.isColumn());
            out->mPha.setCharFlag(d->mPha.charFlag());
            out->mTransBins = d->mTransBins;

            double aMax = 0, aMin = 0;
            bool any = false;
            for (int i = 0; i < d->mTransBins.size() && i < d->mAmp.size(); ++i)
            {
                if (!d->mTransBins[i])
                    continue;
                const double a = d->mAmp[i];
                aMax = any ? std::max(aMax, a) : a;
                aMin = any ? std::min(aMin, a) : a;
                any = true;
            }
            const float o = (g - h) / spsScale;
            double threshold = 0;
            if (aMax > 0 && aMin < aMax)
            {
                const double lmax = std::log(std::max(aMax, double(kEps)));
                const double lmin = std::log(std::max(aMin, double(kEps)));
                threshold = std::exp((1.0 - o) * (lmax - lmin) + lmin);
            }
            narrowRegions(d, out, o, threshold);
            out->mChanLock = d->mChanLock;
        }
    }
    else
    {
        dropPhaseData(out, out->mPhaseLock.size());
    }

    // 4. The first phase, in every case.
    if (out->mPha.size() > 0 && in1->mPha.size() > 0 && in2->mPha.size() > 0)
        out->mPha[0] = phaseConst1 * in1->mPha[0] + phaseConst2 * in2->mPha[0];
}

} // namespace tmx_internal
