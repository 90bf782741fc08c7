/*
 * Compares MultiplyTransposed with a scalar reference loop over many matrix sizes and block
 * lengths, without any tolerance.
 */
#include "dsp/ZspMatrixMixing.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

// The matrix product gives, whatever the tile width the processor allows, the bits of the plain
// loop: each product rounded to float, the sum over the inputs in increasing order.
TEST(MatrixMixing, ProductGivesThePlainLoopBits)
{
    // A fixed seed gives the same samples and gains on every run, so a failure can be repeated.
    std::mt19937 generator(5);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (unsigned int outputs : {1u, 3u, 4u, 5u, 9u, 16u})
        for (unsigned int inputs : {1u, 2u, 5u, 17u})
            for (unsigned long frames : {1ul, 7ul, 15ul, 16ul, 17ul, 64ul, 100ul})
            {
                // Starts the product 12 bytes into each channel, so the offsets are exercised
                // along with the vector loads. The sizes reach each path: 5 outputs are one tile
                // of four and a single, 7 frames run only in the scalar tail, and 17 leave one
                // frame after the vector loop.
                unsigned long const offset = 3;
                zsp::AudioBuffer<float> in(inputs, frames + offset), out(outputs, frames + offset);
                for (unsigned int k = 0; k < inputs; ++k)
                    for (unsigned long t = 0; t < frames + offset; ++t)
                        in.GetChannel(k)[t] = uniform(generator);
                std::vector<float> gains(static_cast<std::size_t>(inputs) * outputs);
                for (float& g : gains)
                    g = uniform(generator);
                zsp::MatrixMixing::MultiplyTransposed(out, offset, in, offset, gains.data(), outputs, inputs, frames);
                for (unsigned int m = 0; m < outputs; ++m)
                    for (unsigned long t = 0; t < frames; ++t)
                    {
                        // Starts from the first product, as the tiles do.
                        float sum = in.GetChannel(0)[offset + t] * gains[m];
                        for (unsigned int k = 1; k < inputs; ++k)
                            sum = sum + in.GetChannel(k)[offset + t] * gains[k * outputs + m];
                        ASSERT_EQ(out.GetChannel(m)[offset + t], sum)
                            << outputs << " outputs, " << inputs << " inputs, " << frames << " frames, m " << m
                            << " t " << t;
                    }
            }
}

} // namespace
