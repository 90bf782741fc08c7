// Mixes numInputs input channels into numOutputs output channels through a matrix of linear
// gains, addressed over OSC as /row/i/col/j (rows are inputs, columns outputs, both from 1).
//
// Gain changes apply at once or ramp linearly. A ramp runs in fixed periods of rampLength
// samples: a change waits for the end of the running period (a change made while steady waits
// one period, since the steady matrix stands at the start of one), then the gains move from
// their previous to their new values over the next period and land on them at its last sample.
// A period cut by block boundaries runs as a line per piece between the gains at the piece's
// ends, so the last sample of one piece and the first of the next share a gain.
//
// In the steady state dense matrices (more than 75 % of the gains above 1e-4) are mixed by one
// matrix product per block, sparse ones cell by cell, skipping negligible gains. While gains
// ramp, the mix runs either output by output over its cells, or eight outputs side by side over
// the rows that reach them (dense gains, or ramps spread one or two per output), whichever its
// cells make cheaper; both give the same bits.
#pragma once

#include "common/ZspImmediateness.h"
#include "containers/ZspVector.h"
#include "containers/ZspVectorSpan.h"
#include "dsp/ZspAudioBuffer.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "osc/ZspOscAddress.h"

#include <chrono>
#include <cstdint>

namespace zsp
{

class SignalMatrix : public AudioProcessorWithOscInAudioInterrupt
{
public:
    using Milliseconds = std::chrono::duration<double, std::milli>;

    static constexpr double kDefaultRampTime = 30.0; // milliseconds
    // Two gains closer than this count as equal.
    static constexpr double kGainTolerance = 1e-6;

    // All gains 0, 30 ms ramps at the processor's sample rate.
    SignalMatrix(unsigned int numInputs, unsigned int numOutputs);
    ~SignalMatrix() override;

    // Nothing when both counts are unchanged. Otherwise every gain becomes 0, the ramp time
    // returns to 30 ms and the processor takes the new channel counts.
    void SetSize(unsigned int numInputs, unsigned int numOutputs);
    unsigned int GetNumRows() const noexcept { return GetNumInputs(); }
    unsigned int GetNumColumns() const noexcept { return GetNumOutputs(); }

    // Negative and NaN times count as 0, which makes every change immediate and lets the
    // pending gains take effect now. Restarts the period.
    void SetRampTime(Milliseconds const& time);
    Milliseconds GetRampTime() const noexcept { return Milliseconds(rampTime); }
    // truncate(ramp time × sample rate); 0 when changes are immediate.
    std::int32_t GetRampLength() const noexcept { return rampLength; }
    std::int32_t GetRampPosition() const noexcept { return rampPosition; }

    // ---- gains (rows are inputs, columns outputs, from 0; indices are not checked) ----
    // Immediate (or while the ramp length is 0): the cells written take effect now. Ramped: they
    // become current at the next period boundary.
    void SetGains(double gain, Immediateness const& immediateness);
    // Reads numOutputs values; the copy is skipped when `gains` is the pending row itself.
    void SetRowGains(unsigned int row, VectorSpan<double> gains, Immediateness const& immediateness);
    void SetGain(unsigned int row, unsigned int column, double gain, Immediateness const& immediateness);
    // The row's pending gains, to be filled in place and handed back to SetRowGains.
    VectorSpan<double> GetPendingGainsForRow(unsigned int row) noexcept;

    double GetPendingGain(unsigned int row, unsigned int column) const noexcept { return pendingGains[cell(row, column)]; }
    // The gains in force at the end of the running period (those reported in the state).
    double GetCurrentGain(unsigned int row, unsigned int column) const noexcept { return currentGains[cell(row, column)]; }
    double GetPreviousGain(unsigned int row, unsigned int column) const noexcept { return previousGains[cell(row, column)]; }
    // A change is still ramping or waiting for its period.
    bool HaveGainsChanged() const noexcept { return gainsChanged; }
    bool IsUsingMatrixProduct() const noexcept { return useMatrixProduct; }
    // The ramped mix runs eight outputs side by side (dense gains, or ramps spread over many
    // outputs) rather than output by output; decided when its cells were last gathered.
    bool IsRampingByLanes() const noexcept { return mixByLanes; }

    // ---- audio ----
    void Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) override;
    void ProcessAdding(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) override;
    // Inputs and outputs must be different buffers.
    bool SupportsInplaceProcessing() const override { return false; }

    // The cells of the mix gathered now, when gains set at once left them to be gathered by the
    // next block: a matrix set up off the audio thread does it before it is used there.
    void GatherCells() noexcept
    {
        if (activeCellsStale)
            updateActiveCells();
    }

    // ---- OSC ----
    // "/row/number" and "/col/number" (accepted when unchanged), "/ramp/time", "/clear" and the
    // cells /row/i/col/j and /col/j/row/i, optionally followed by "/value", "/db" or
    // "/value/db". Changes apply at once for the flag value 1 and ramp otherwise.
    bool ProcessMessage(OscMessage const& message, MessageFlag const& flag) override;
    MaxMspDocumentation GetMaxMspDocumentation() const override;

protected:
    void setSamplerate(double samplerate) override;
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    OscDocumentation getOscDocumentation() const override;
    OscBundle getCurrentStateAsOscBundle() const override;

    // Sizes the work buffer and the gain matrices; every gain 0.
    void resizeBuffers(unsigned int numInputs, unsigned int numOutputs);
    // The period boundary: the pending gains become current.
    void swapGains();
    // Gathers the cells of the ramped mix and picks its layout (lanes or columns).
    void updateActiveCells() noexcept;
    // The ramped mix, added to the outputs (which share no samples with the inputs).
    void processAdding(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs);
    // "/row/2/col/3" (rowFirst) or "/col/3/row/2" for row 1, column 2.
    String getOscPatternFor(unsigned int row, unsigned int column, bool rowFirst) const;

private:
    unsigned long cell(unsigned int row, unsigned int column) const noexcept
    {
        return static_cast<unsigned long>(row) * GetNumOutputs() + column;
    }
    void computeRampPeriod(double milliseconds);
    void updateColumnCells() noexcept;
    // The lanes' gains, steps and masks of the piece from its position to `after` (m frames).
    void startLanePiece(double position, double after, unsigned long m) noexcept;
    void mixColumns(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs, unsigned long offset,
                    unsigned long m, double position, double after);
    void mixLanes(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs, unsigned long offset,
                  unsigned long m);
    void commitCells(unsigned long first, unsigned long count, Immediateness const& immediateness) noexcept;
    void mixByProduct(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs, bool adding);
    // The steady mix (no ramp running): MatrixMixing::AddListedCells over the current gains.
    void addSteadyCells(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) noexcept;
    bool processNumberMessage(OscMessage const& message);
    bool processCellMessage(OscMessage const& message, Immediateness const& immediateness);

    Vector<double> previousGains;
    Vector<double> currentGains;
    Vector<double> pendingGains;
    std::int32_t rampPosition = 0;
    std::int32_t rampLength = 0;
    double rampIncrement = 1.0;
    double rampTime = kDefaultRampTime;
    Vector<float> floatGains;
    // The ramped mix's cells that ramp or hold a gain above the negligible one, column by column
    // (the rows of column j end at activeColumnEnds[j]), with the start and the slope (per
    // sample of the period; 0 for a held gain) of each: the others add nothing. Rebuilt, without
    // allocating, after those gains or the period change.
    Vector<std::uint32_t> activeCells;
    Vector<double> activeStarts;
    Vector<double> activeSlopes;
    // Their gains at the start of the piece of the period in hand, their steps, and whether they
    // add nothing in it.
    Vector<float> pieceGains;
    Vector<float> pieceSteps;
    Vector<std::uint8_t> pieceSilent;
    Vector<std::uint32_t> activeColumnEnds;
    // The active cells that ramp (the others hold their piece gain from one rebuild to the next).
    Vector<std::uint32_t> rampCells;
    std::uint32_t numRampCells = 0;
    bool activeCellsStale = true;
    // The current gains' cells above the negligible gain, row by row (input, output, gain as a
    // float): the steady mix adds these and tests no other cell. Rebuilt, without allocating,
    // after the current gains change.
    Vector<std::uint32_t> steadyInputs;
    Vector<std::uint32_t> steadyOutputs;
    Vector<float> steadyGains;
    unsigned long numSteadyCells = 0;
    bool steadyCellsStale = true;
    // The inputs at the piece's start, one output's terms in the ramped mix when some cells add
    // nothing (row, running gain, step), one place per input, and the ramps' gains over a
    // stretch of frames (64 per input).
    Vector<float const*> columnInputs;
    Vector<std::uint32_t> columnRows;
    Vector<float> columnGains;
    Vector<float> columnSteps;
    Vector<float> columnRampGains;
    // The layout by lanes: every cell row by row, the outputs padded to groups of eight (a cell
    // that adds nothing has start and slope 0 and its lane masked), the gains, steps and masks of
    // the piece in hand, per group of outputs the rows that reach it (in row order) and what each
    // adds (RampedLanes::Kind, [group][row]), the units (row × groups + group) that ramp, and
    // a place for the lanes past the outputs.
    Vector<double> laneStarts;
    Vector<double> laneSlopes;
    Vector<float> laneGains;
    Vector<float> laneSteps;
    Vector<std::uint32_t> laneMasks;
    Vector<std::uint8_t> laneKinds;
    Vector<std::uint32_t> laneRows;
    Vector<std::uint32_t> laneRowCounts;
    Vector<std::uint32_t> laneRampUnits;
    std::uint32_t numLaneRampUnits = 0;
    Vector<float> laneSink;
    bool mixByLanes = false;
    AudioBuffer<float> workBuffer;
    bool gainsChanged = true;
    bool useMatrixProduct = true;

    OscAddress const rowNumberAddress{"/row/number"};
    OscAddress const colNumberAddress{"/col/number"};
    OscAddress const rampTimeAddress{"/ramp/time"};
};

} // namespace zsp
